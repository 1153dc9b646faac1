// The line window on a hollow section, with its real widgets, offscreen:
// the solve offers the line's own named temperatures and solves for the one
// chosen as the tool does, and the answers say where the outer wall
// re-heats. No modal box is expected: the watchdog fails a test that opens
// one.

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "report/LineFile.h"
#include "run/LineAnswerText.h"
#include "run/ReheatPeaks.h"
#include "ui/line/LineWindow.h"

namespace {

// Used both for the first answers after opening and for the solve.
constexpr int AnswerTimeoutMs = 20000;

// A quenched pipe's wall, bore insulated: 300 s in a tank, then air.
const char* const PipeText = R"([wire]
diameter = "110 mm"
bore = "80 mm"
initial_temperature = "200 °C"
speed = "1 m/s"

[material]
density = 950
specific_heat = 2000
conductivity = 0.4

[[zone]]
name = "tank"
length = "300 m"
heat_transfer_coefficient = 1000
ambient_temperature = 20

[[zone]]
name = "air"
length = "600 m"
heat_transfer_coefficient = 10
ambient_temperature = 30

[solver]
tolerance = 0.05
)";

} // namespace

class LineNamedTemperaturesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol('.'); }
    void init();
    void cleanup();

    void theSolveOffersTheLinesNamesAndSolvesForTheOneChosen();
    void theAnswersSayWhereTheOuterWallReheats();

private:
    std::unique_ptr<TScratchFolder> scratch;
    std::unique_ptr<QTemporaryDir> settings;
    std::unique_ptr<TModalWatchdog> watchdog;
    std::unique_ptr<TLineWindow> window;
    // Path of the pipe's line file, written afresh in the scratch folder by init for each test.
    QString pipe;
};

// Each test gets new settings, a new file and a new window; the wait for answers matters because
// the re-heat test reads the window's answers straight away.
void LineNamedTemperaturesTest::init()
{
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    pipe = scratch->FilePath(QStringLiteral("pipe.toml"));
    QFile file(pipe);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PipeText);
    file.close();
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Open(pipe));
    QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs);
}

void LineNamedTemperaturesTest::cleanup()
{
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    window.reset();
    // The window goes before the scratch folder and the settings, while its file and settings path
    // still exist.
    watchdog.reset();
    scratch.reset();
    settings.reset();
}

void LineNamedTemperaturesTest::theSolveOffersTheLinesNamesAndSolvesForTheOneChosen()
{
    QComboBox* quantity = window->Part(LinePart::SolveQuantity);
    QStringList offered;
    for (int k = 0; k < quantity->count(); ++k)
        offered << quantity->itemText(k);
    // After the mean come the line's named temperatures, bore and surface, which a hollow section
    // has.
    QCOMPARE(offered, (QStringList{"for the mean", "for the bore", "for the surface"}));
    // Index 1 is "for the bore".
    quantity->setCurrentIndex(1);
    window->Part(LinePart::Target)->setText(QStringLiteral("90"));
    // The reference request below takes this choice to be zone 0's length, the tank's.
    window->Part(LinePart::SolveUnknown)->setCurrentIndex(1);
    // Copied before the solve so the reference solve works on the same line as the window.
    const TLine line = window->Line();
    QTest::mouseClick(window->Part(LinePart::Solve), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->SolveRunning() && window->Part(LinePart::Solve)->isEnabled(), AnswerTimeoutMs);
    // Built with Mean, then given the named bore temperature, so it asks what the window was
    // asked; its text must equal the window's exactly.
    TLineSolveRequest request{TLineUnknown::ZoneLength, 0, TLineQuantity::Mean, 90.0, 0.001};
    request.Named = *FindNamedTemperature(line, "bore");
    const TLineSolveReply solve = SolveLineQuestion(line, request, '.');
    QCOMPARE(solve.Solve.Outcome, TLineSolveOutcome::Found);
    QCOMPARE(window->Part(LinePart::SolveText)->text(), QString::fromStdString(solve.Text));
    QVERIFY(window->Part(LinePart::SolveText)->text().contains(QStringLiteral("for the bore to reach 90")));
}

void LineNamedTemperaturesTest::theAnswersSayWhereTheOuterWallReheats()
{
    // The wall cools hard in the tank (h 1000) then slowly in air (h 10), so heat from inside
    // re-heats the surface, once.
    const std::vector<TReheatPeak> peaks = AnsweredReheats(window->Line(), window->Answers()->Result);
    QCOMPARE(peaks.size(), std::size_t{1});
    const QString shown = window->Part(LinePart::AnswersText)->toPlainText();
    QVERIFY2(shown.contains(QString::fromStdString(ReheatText(window->Line(), peaks[0], '.'))), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("surface re-heats from ")));
}

QTEST_MAIN(LineNamedTemperaturesTest)
#include "LineNamedTemperaturesTest.moc"
