// The line window's answers show the heat left at each zone's end and the
// section still molten, the same lines as the tool printed for the example
// when recorded, after the zones' ends; a line without them shows none.

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/LineWindow.h"

namespace {

// The QTRY wait in Open fails if the answers are still pending after this many milliseconds.
constexpr int AnswerTimeoutMs = 20000;

// Reads the tool's recorded standard output for the named example from the source tree. A missing
// file gives an empty list, and splitting at '\n' leaves a final empty string after a trailing
// newline.
QStringList RecordedLines(const QString& name)
{
    QFile file(QStringLiteral(VORELDA_SOURCE "/tests/cli/recorded/expected/") + name + QStringLiteral("/stdout"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// A heat line is one starting with any of these four prefixes. The same filter is applied to the
// recorded and the shown text, so both are selected alike.
bool HeatLine(const QString& line)
{
    return line.startsWith(QStringLiteral("heat left at the end of ")) ||
           line.startsWith(QStringLiteral("still above the solidus ")) ||
           line.startsWith(QStringLiteral("the whole section ")) || line.startsWith(QStringLiteral("the section is "));
}

} // namespace

class LineAnswersHeatTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theMonofilamentShowsTheToolsLinesAfterTheZoneEnds();
    void aPlainSolidShowsNone();

private:
    void Open(const char* example)
    {
        // The window computes its answers after opening, so the test waits until none are pending
        // before reading them.
        QVERIFY(window->Open(QString::fromStdString(ExampleLinePath(example).string())));
        QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs);
    }

    std::unique_ptr<QTemporaryDir> settings;
    std::unique_ptr<TModalWatchdog> watchdog;
    std::unique_ptr<TLineWindow> window;
};

void LineAnswersHeatTest::initTestCase()
{
    // A '.' decimal symbol makes shown numbers match the recorded output. QSettings is pointed at
    // a temporary folder so the window's settings go there rather than to the user's.
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineAnswersHeatTest::init()
{
    // A watchdog without a handler treats every modal window as unexpected. AskUnsaved answers
    // Discard so no unsaved-changes prompt needs one.
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void LineAnswersHeatTest::cleanup()
{
    // The check runs before the window is destroyed, while its modal windows are still recorded.
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    window.reset();
    watchdog.reset();
}

void LineAnswersHeatTest::theMonofilamentShowsTheToolsLinesAfterTheZoneEnds()
{
    Open("pe-monofilament");
    QStringList recorded;
    for (const QString& line : RecordedLines(QStringLiteral("pe-monofilament")))
        if (HeatLine(line))
            recorded << line;
    // Expecting exactly five lines keeps an empty recording from letting an empty display pass.
    QCOMPARE(recorded.size(), 5);
    const QStringList shown = window->AnswersShown().split(QLatin1Char('\n'));
    QStringList heat;
    qsizetype first = -1, lastZoneEnd = -1;
    for (qsizetype k = 0; k < shown.size(); ++k) {
        if (shown[k].startsWith(QStringLiteral("end of zone ")))
            lastZoneEnd = k;
        if (HeatLine(shown[k])) {
            heat << shown[k];
            if (first < 0)
                first = k;
        }
    }
    QCOMPARE(heat, recorded);
    // Besides matching the recording in order, the heat lines must begin right after the last "end
    // of zone" line. For example, if that line has index 7, the first heat line must have index 8.
    QCOMPARE(first, lastZoneEnd + 1);
}

void LineAnswersHeatTest::aPlainSolidShowsNone()
{
    Open("fibre");
    // Each offending line is printed as the failure message.
    for (const QString& line : window->AnswersShown().split(QLatin1Char('\n')))
        QVERIFY2(!HeatLine(line), qPrintable(line));
}

QTEST_MAIN(LineAnswersHeatTest)
#include "LineAnswersHeatTest.moc"
