// The line window while a long answer runs: the next edit stops it and is
// answered at once, the answers show that they are at work, and a value far
// outside the usual is pointed out beside its field and in the answers. A
// job's flag is set by the job that supersedes it, not after it.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/BackgroundJob.h"
#include "ui/line/LineAnswersPanel.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineZoneModel.h"

namespace {

// The steel rod at 8 m marches for 20 s or more on one core; its 8 mm answer
// takes well under a second. The watchdog lies far above the one and below
// the other.
constexpr int AnswerTimeoutMs = 10000;
// Long enough for the busy bar to show on a loaded machine.
constexpr int BusyTimeoutMs = 5000;

} // namespace

class LineWindowCancelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aNewEditIsAnsweredWhileALongRunWouldStillRun();
    void anUnusualValueIsPointedOutBesideItsFieldAndInTheAnswers();
    void aStartedJobSetsTheRunningJobsFlag();

private:
    void WaitForAnswers() { QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs); }
    QLineEdit* Diameter() const { return window->Part(LinePart::Field("wire.diameter")); }
    void TypeDiameter(const QString& text);

    std::unique_ptr<QTemporaryDir> settings;
    std::unique_ptr<TModalWatchdog> watchdog;
    std::unique_ptr<TLineWindow> window;
};

void LineWindowCancelTest::initTestCase()
{
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineWindowCancelTest::init()
{
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Open(QString::fromStdString(ExampleLinePath("steel-rod").string())));
    WaitForAnswers();
}

void LineWindowCancelTest::cleanup()
{
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    window.reset();
    watchdog.reset();
}

// Over the diameter's text, as a user selects it and types.
void LineWindowCancelTest::TypeDiameter(const QString& text)
{
    Diameter()->setFocus();
    Diameter()->selectAll();
    QTest::keyClicks(Diameter(), text);
}

void LineWindowCancelTest::aNewEditIsAnsweredWhileALongRunWouldStillRun()
{
    const QString before = window->AnswersShown();
    TypeDiameter(QStringLiteral("8"));
    QCOMPARE(window->Line().Wire.Diameter.Si, 8.0);
    // The 8 m rod is under way, and long enough to show the busy bar.
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::AnswersBusy)->isVisible(), BusyTimeoutMs);
    QVERIFY(window->AnswersPending());
    QVERIFY2(window->Part(LinePart::Status)->text().startsWith(QStringLiteral("Working")),
             qPrintable(window->Part(LinePart::Status)->text()));

    QTest::keyClicks(Diameter(), QStringLiteral(" mm"));
    QCOMPARE(window->Line().Wire.Diameter.Si, 0.008);
    WaitForAnswers();
    QVERIFY(!window->AnswersStale());
    QVERIFY(!window->Part(LinePart::AnswersBusy)->isVisible());
    QCOMPARE(window->Part(LinePart::Status)->text(), QStringLiteral("Up to date"));
    // The 8 mm rod's own answers, as before the edits.
    QCOMPARE(window->AnswersShown(), before);
}

void LineWindowCancelTest::anUnusualValueIsPointedOutBesideItsFieldAndInTheAnswers()
{
    const QLabel* sign = window->Part(LinePart::Problem("wire.diameter"));
    QVERIFY(sign->isHidden());
    TypeDiameter(QStringLiteral("1.5"));
    QVERIFY(sign->isVisible());
    QCOMPARE(sign->toolTip(), QStringLiteral("1.5 m: an unusual diameter (above 1 m); a bare number is read in m"));
    TypeDiameter(QStringLiteral("150 cm"));
    QCOMPARE(sign->toolTip(), QStringLiteral("150 cm: an unusual diameter (above 1 m)"));
    // At most the usual bound: no warning. The long runs these started
    // are superseded, unanswered.
    TypeDiameter(QStringLiteral("1"));
    QVERIFY(sign->isHidden());
    TypeDiameter(QStringLiteral("8 mm"));
    QVERIFY(sign->isHidden());

    // A zone of 20 km: in the answers, with its zone.
    TLineZoneModel* zones = window->Part(LinePart::ZoneModel);
    QVERIFY(zones->setData(zones->index(2, ZoneColumnOf("length")), QStringLiteral("20000"), Qt::EditRole));
    WaitForAnswers();
    QVERIFY2(window->AnswersShown().startsWith(QStringLiteral(
                 "warning: zone 3 \"cooling bed\": 20000 m: an unusual zone length (above 10000 m); a bare "
                 "number is read in m\n")),
             qPrintable(window->AnswersShown()));
}

// The first job runs until its flag is set; the second, started while it
// runs, must set that flag and deliver.
void LineWindowCancelTest::aStartedJobSetsTheRunningJobsFlag()
{
    TBackgroundJob job([](const QString&) {}, nullptr);
    std::atomic<bool> firstRunning{false}, firstStopped{false};
    job.Start([&](const TJobRun& run) {
        firstRunning = true;
        const auto give = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerTimeoutMs);
        while (!run.StopFlag().load() && std::chrono::steady_clock::now() < give)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        firstStopped = run.StopFlag().load();
    });
    QTRY_VERIFY_WITH_TIMEOUT(firstRunning.load(), BusyTimeoutMs);
    bool delivered = false;
    job.Start([&](const TJobRun& run) { run.Deliver([&] { delivered = true; }); });
    QTRY_VERIFY_WITH_TIMEOUT(delivered, AnswerTimeoutMs);
    QVERIFY(firstStopped.load());
}

QTEST_MAIN(LineWindowCancelTest)
#include "LineWindowCancelTest.moc"
