// The line window's new line and its sweep's answers, with the real widgets
// offscreen: File › New in SI units, the map of the answer chosen, the bar
// and the CSV of a cancelled sweep.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "GuiTestSupport.h"
#include "line/LineKeys.h"
#include "platform/DecimalSymbol.h"
#include "plot/ColourMap.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineSweepView.h"
#include "ui/line/LineWindow.h"

namespace {

// Path of the fibre line. aNewLineIsInSiUnits and theMapShowsTheAnswerChosen open it, and so does
// aSolveAtEachPointNeedsATarget.
const QString Fibre = QString::fromStdString(FibreLinePath().string());

// Bound on each wait for a sweep to end, which the test detects when the Run button is enabled
// again.
constexpr int AnswerTimeoutMs = 30000;

// Counts the outcome's points that hold an answer; empty optionals are not counted, so after a
// cancel this is fewer than the points asked for.
std::size_t Delivered(const TLineSweepOutcome& outcome)
{
    return static_cast<std::size_t>(std::count_if(outcome.Points.begin(), outcome.Points.end(),
                                                  [](const auto& point) { return point.has_value(); }));
}

} // namespace

// init gives each test slot a fresh, shown window, and cleanup fails the test if the watchdog saw
// anything unexpected.
class LineSweepAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aNewLineIsInSiUnits();
    void theMapShowsTheAnswerChosen();
    void aSolveAtEachPointNeedsATarget();
    void aCancelledSweepEndsItsBarAndItsCsvAtThePointsShown();

private:
    // The combo box that picks which answer the sweep map shows, found by its object name; it is
    // null if the window has none, which theMapShowsTheAnswerChosen checks before its first use.
    QComboBox* Answers() const { return window->findChild<QComboBox*>(QStringLiteral("sweep.answer")); }
    void SetTwoKeys(int firstCount);
    // Temporary folder that QSettings is pointed at for the whole run.
    std::unique_ptr<QTemporaryDir> settings;
    // Records unexpected modal dialogs; cleanup fails with their names joined.
    std::unique_ptr<TModalWatchdog> watchdog;
    std::unique_ptr<TLineWindow> window;
};

void LineSweepAnswersTest::initTestCase()
{
    // A dot as the decimal symbol, so texts such as "0.5 m" and "1.1" read the same on every
    // machine.
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    // User-scope settings go to the temporary folder, so the tests neither read nor change the
    // real ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineSweepAnswersTest::init()
{
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    // Answers any unsaved-changes question with Discard, so Open and File › New over an edited
    // line never wait on a dialog.
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void LineSweepAnswersTest::cleanup()
{
    // The watchdog is checked while the window still exists, then the window is destroyed before
    // the watchdog.
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    window.reset();
    watchdog.reset();
}

// Every quantity of the new line in its SI unit (temperatures in °C), at
// start-up and after File › New from a line in other units.
void LineSweepAnswersTest::aNewLineIsInSiUnits()
{
    // First pass checks the line at start-up; second opens the fibre, whose units differ, and
    // triggers File › New.
    for (const bool afterOpen : {false, true}) {
        if (afterOpen) {
            QVERIFY(window->Open(Fibre));
            window->Part(LinePart::New)->trigger();
        }
        const TLine& line = window->Line();
        for (const TLineKey& key : LineKeys()) {
            // A zone key is checked once per zone of the line, any other key once.
            const std::size_t parts = key.Table == TLineTable::Zone ? line.Zones.size() : 1;
            // Quantities without a unit are skipped, as are keys for which QuantityOf finds
            // nothing.
            for (std::size_t zone = 0; zone < parts; ++zone)
                if (const TQuantity* quantity = QuantityOf(key, line, zone); quantity && quantity->Unit)
                    QVERIFY2(quantity->Unit == &SystemUnit(key.Kind, TUnitSystem::Si), key.Name);
        }
        // The main window's 66 m/min is 1.1 m/s.
        QCOMPARE(line.Wire.Speed.Number, 1.1);
    }
}

void LineSweepAnswersTest::SetTwoKeys(int firstCount)
{
    window->Part(LinePart::SweepKey)->setCurrentText(QStringLiteral("wire.speed"));
    window->Part(LinePart::SweepFrom)->setText(QStringLiteral("40 m/min"));
    window->Part(LinePart::SweepTo)->setText(QStringLiteral("80 m/min"));
    window->Part(LinePart::SweepCount)->setValue(firstCount);
    window->Part(LinePart::SweepSecond)->setChecked(true);
    window->Part(LinePart::SweepSecondKey)->setCurrentText(QStringLiteral("zone.trough.length"));
    window->Part(LinePart::SweepSecondFrom)->setText(QStringLiteral("0.5 m"));
    window->Part(LinePart::SweepSecondTo)->setText(QStringLiteral("1.5 m"));
    window->Part(LinePart::SweepSecondCount)->setValue(2);
}

// Each answer against the point's own: the trough's end mean differs from
// the exit mean, which the last air evens out.
void LineSweepAnswersTest::theMapShowsTheAnswerChosen()
{
    QVERIFY(window->Open(Fibre));
    // The target of 30 is what the crossing answer and the solve answers are worked against.
    window->Part(LinePart::Target)->setText(QStringLiteral("30"));
    SetTwoKeys(3);
    QVERIFY(Answers());
    // StartSweep returns at once; the sweep has ended when the Run button is enabled again.
    QVERIFY(window->StartSweep());
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    const TLineSweepOutcome& outcome = window->SweepOutcome();
    // All 3 × 2 points delivered.
    QCOMPARE(Delivered(outcome), std::size_t{6});
    // Before any choice the map shows the exit mean, so its first value is point 0's Mean.
    const TColourMap& exit = window->Part(LinePart::SweepMap)->CurrentMap();
    QCOMPARE(exit.Values[0], outcome.Points[0]->Mean);

    // The trough is zone 2, so its end mean sits at index 1 of ZoneEndMeans.
    Answers()->setCurrentText(QStringLiteral("mean at the end of zone 2 \"trough\""));
    const TColourMap& trough = window->Part(LinePart::SweepMap)->CurrentMap();
    QVERIFY2(trough.Title.contains(QStringLiteral("trough")), qPrintable(trough.Title));
    for (std::size_t index = 0; index < 6; ++index)
        QCOMPARE(trough.Values[index], outcome.Points[index]->ZoneEndMeans.at(1));

    Answers()->setCurrentText(QStringLiteral("where the mean reaches the target"));
    const TColourMap& position = window->Part(LinePart::SweepMap)->CurrentMap();
    for (std::size_t index = 0; index < 6; ++index)
        QCOMPARE(position.Values[index], outcome.Points[index]->Crossing.Z);

    // A solve the sweep did not make: the map says to run it again.
    Answers()->setCurrentText(QStringLiteral("the fastest speed for the target"));
    // The first sweep made no solve, so the map has no values until the sweep runs again with this
    // answer chosen.
    QVERIFY(window->Part(LinePart::SweepMap)->CurrentMap().Values.empty());
    QVERIFY(window->StartSweep());
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    const TColourMap& speed = window->Part(LinePart::SweepMap)->CurrentMap();
    QVERIFY2(speed.ValueTitle.contains(QStringLiteral("m/min")), qPrintable(speed.ValueTitle));
    // Every solved speed must be a finite, positive number.
    for (const double value : speed.Values)
        QVERIFY(std::isfinite(value) && value > 0);
}

void LineSweepAnswersTest::aSolveAtEachPointNeedsATarget()
{
    QVERIFY(window->Open(Fibre));
    SetTwoKeys(3);
    Answers()->setCurrentText(QStringLiteral("the shortest zone 2 \"trough\" for the target"));
    // With no target set, StartSweep refuses, and the status line ends by saying so.
    QVERIFY(!window->StartSweep());
    QVERIFY2(window->Part(LinePart::SweepStatus)->text().endsWith(QStringLiteral("needs a target")),
             qPrintable(window->Part(LinePart::SweepStatus)->text()));
}

// After a cancel the bar stands at the points shown, not at the runs that
// had completed, and the CSV's last row says the sweep was cancelled.
void LineSweepAnswersTest::aCancelledSweepEndsItsBarAndItsCsvAtThePointsShown()
{
    // The steel rod with 1000 speeds keeps the sweep running long enough to cancel it partway.
    QVERIFY(window->Open(QString::fromStdString(ExampleLinePath("steel-rod").string())));
    window->Part(LinePart::SweepKey)->setCurrentText(QStringLiteral("wire.speed"));
    window->Part(LinePart::SweepFrom)->setText(QStringLiteral("30 m/min"));
    window->Part(LinePart::SweepTo)->setText(QStringLiteral("60 m/min"));
    window->Part(LinePart::SweepCount)->setValue(1000);
    QVERIFY(window->StartSweep());
    // Cancel only after the bar has moved, so at least one point is delivered.
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepProgress)->value() > 0, AnswerTimeoutMs);
    QTest::mouseClick(window->Part(LinePart::SweepCancel), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    const std::size_t delivered = Delivered(window->SweepOutcome());
    QVERIFY(delivered > 0 && delivered < 1000);
    // The bar's value equals the points delivered, while its maximum stays at the 1000 asked for.
    QCOMPARE(window->Part(LinePart::SweepProgress)->value(), static_cast<int>(delivered));
    QCOMPARE(window->Part(LinePart::SweepProgress)->maximum(), 1000);
    const std::vector<std::string> csv = LineSweepCsv(window->SweepOutcome());
    // Two rows beyond the delivered points; the last of them is the cancel note checked next.
    QCOMPARE(csv.size(), delivered + 2);
    // The note follows five empty fields, e.g. ",,,,,cancelled: 37 of 1000 points" when 37 points
    // were delivered.
    QCOMPARE(QString::fromStdString(csv.back()), QStringLiteral(",,,,,cancelled: %1 of 1000 points").arg(delivered));
}

QTEST_MAIN(LineSweepAnswersTest)
#include "LineSweepAnswersTest.moc"
