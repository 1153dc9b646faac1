// The line window with its real widgets, offscreen: the example line read
// and answered, edits that change the answers and undo back to the very
// answers before, the line file written and read back, the refusals in
// place (an unreadable file, a value that does not read, a save that fails)
// with nothing lost, the solve and its Apply, the sweep with its progress
// and cancel, the units that change what is shown only, and "Open as line"
// from the results viewer. No modal box is expected: the watchdog fails a
// test that opens one.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "GuiTestSupport.h"
#include "tests/support/ExampleLines.h"
#include "calc/InputConditions.h"
#include "line/LineAnswers.h"
#include "platform/DecimalSymbol.h"
#include "plot/LineChart.h"
#include "report/FixedNotation.h"
#include "report/LineFile.h"
#include "report/ResultFileReader.h"
#include "run/RunSequence.h"
#include "run/LineAnswerText.h"
#include "calc/InputFields.h"
#include "ui/line/BackgroundJob.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineWindowFields.h"
#include "ui/line/LineZoneModel.h"
#include "line/Correlations.h"
#include "ui/viewer/ResultsViewer.h"

namespace {

// The fibre example's path as a QString, shared by every test that opens it.
const QString Fibre = QString::fromStdString(FibreLinePath().string());

// Well above the few milliseconds a three-zone line takes, for a loaded machine.
constexpr int AnswerTimeoutMs = 10000;

// Zone columns are found by key, so the tests name a column by its key rather than by its
// position.
int Column(const char* key) { return ZoneColumnOf(key); }

// The window's model behind the zone table; setData on it is an edit as the table would make it.
TLineZoneModel* Zones(const TLineWindow& window) { return window.Part(LinePart::ZoneModel); }

// A zone's cell given a text, as the table gives it what is typed into it.
bool SetCell(const TLineWindow& window, int zone, const char* column, const QString& text)
{
    // Returns the model's own answer. Every caller checks it, so a refused cell fails there and
    // then.
    return Zones(window)->setData(Zones(window)->index(zone, Column(column)), text, Qt::EditRole);
}

// Two results alike bit for bit: every row's nodes, mean and estimates, and the path.
bool SameResult(const TLineResult& a, const TLineResult& b)
{
    // memcmp compares bytes, so the test is bit for bit: -0.0 and 0.0 differ, while two NaNs with
    // the same bits match. Empty vectors skip memcmp, since data() may then be null.
    auto same = [](const std::vector<double>& x, const std::vector<double>& y) {
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
    };
    // Counts and the march's step, layer and outcome values are compared first, so the row loop
    // never reads past either vector.
    if (a.Rows.size() != b.Rows.size() || a.Steps != b.Steps || a.Layers != b.Layers || a.Outcome != b.Outcome)
        return false;
    for (std::size_t r = 0; r < a.Rows.size(); ++r)
        if (!same(a.Rows[r].Nodes, b.Rows[r].Nodes) ||
            std::memcmp(&a.Rows[r].Mean, &b.Rows[r].Mean, sizeof(double)) != 0 ||
            std::memcmp(a.Rows[r].Error.data(), b.Rows[r].Error.data(), sizeof a.Rows[r].Error) != 0)
            return false;
    return same(a.Path.Z, b.Path.Z) && same(a.Path.Mean, b.Path.Mean) && same(a.Path.Axis, b.Path.Axis) &&
           same(a.Path.Surface, b.Path.Surface);
}

QString FileText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A QVERIFY failure here returns from this helper only; the test then shows as failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The line written out as file text; two lines alike in every field the file holds give the same
// text.
std::string Text(const TLine& line) { return WriteLineText(line); }

// A text put into a field at once, as a paste puts it: one edit.
void Paste(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    // The whole text arrives in one insert, unlike keyClicks, which passes through every prefix of
    // it.
    edit->insert(text);
}

// The sweep page's first key and its range, as a user types them.
void SetSweep(const TLineWindow& window, const QString& key, const QString& from, const QString& to, int count)
{
    // setCurrentText picks the key as the drop-down offers it; the range texts are then read as
    // typed.
    window.Part(LinePart::SweepKey)->setCurrentText(key);
    window.Part(LinePart::SweepFrom)->setText(from);
    window.Part(LinePart::SweepTo)->setText(to);
    window.Part(LinePart::SweepCount)->setValue(count);
}

// The mean where zone (from 0) ends.
double MeanAtEnd(const TLineWindow& window, int zone)
{
    // Zone ends are indexed without a check, so the zone must exist in the current answers.
    return ZoneEndsOf(window.Answers()->Line, window.Answers()->Result)[static_cast<std::size_t>(zone)].Row->Mean;
}

// The main window's defaults, writing to file.
TInputConditions DefaultRun(const QString& file)
{
    TInputConditions conditions;
    // Each real field from density to increment gets its default text read as a number through the
    // member pointer the field table gives.
    for (int field = DensityField; field <= IncrementField; ++field)
        conditions.*InputField(field).Real = QString::fromLatin1(InputField(field).DefaultText).toDouble();
    conditions.Layers = QString::fromLatin1(InputField(LayersField).DefaultText).toInt();
    // The run writes its results to the file given, which the viewer test then opens.
    conditions.SaveFileName = file.toStdString();
    return conditions;
}

} // namespace

class LineWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void init();
    void cleanup();

    void theExampleIsReadAndAnswered();
    void aZoneEditChangesTheChartAndUndoGivesBackTheAnswersBitForBit();
    void keystrokesInOneFieldAreOneUndoStep();
    void aCorrelationShowsByNameAndANumberReplacesIt();
    void zoneCommandsUndoAndRedo_data();
    void zoneCommandsUndoAndRedo();
    void aSavedLineReadsBackTheSame();
    void anOpenedLineForgetsTheSweepOfTheLineBefore();
    void saveAsByItsKeysAsksForANameAndKeepsTheOpenFile();
    void anUnreadableFileSaysWhereAndTheLineStays_data();
    void anUnreadableFileSaysWhereAndTheLineStays();
    void aValueThatDoesNotReadIsMarkedInPlace_data();
    void aValueThatDoesNotReadIsMarkedInPlace();
    void aLineProblemMarksTheZoneCellItConcerns();
    void aFailedSaveSaysWhyAndKeepsTheOldFileAndTheChanges_data();
    void aFailedSaveSaysWhyAndKeepsTheOldFileAndTheChanges();
    void unitsChangeWhatIsShownOnly_data();
    void unitsChangeWhatIsShownOnly();
    void solveGivesTheToolsAnswerAndApplyIsUndoable_data();
    void solveGivesTheToolsAnswerAndApplyIsUndoable();
    void aSweepRunsWithProgressAndExports();
    void aSweepCancelsWithThePointsDone();
    void aTwoKeySweepFillsTheMap();
    void aFaultInAJobIsThatTasksFailureAndTheWindowGoesOn_data();
    void aFaultInAJobIsThatTasksFailureAndTheWindowGoesOn();
    void aSweepStartedBeforeTheLastOnesPointsArriveShowsOnlyItsOwn();
    void aLibraryMaterialReplacesTheValuesAndUndoes();
    void theTabKeyGoesThroughTheWindowInItsOrder();
    void resultsViewerOpensTheRunAsAOneZoneLine();

private:
    // Polls until the window has no answers pending, up to AnswerTimeoutMs.
    void WaitForAnswers();
    // A fresh folder for each test's files, made in init and removed in cleanup.
    std::unique_ptr<TScratchFolder> scratch;
    // The settings folder for the whole run, so recent files never touch the user's own.
    std::unique_ptr<QTemporaryDir> settings;
    // Collects the messages the program reports; most tests require it to stay empty.
    std::unique_ptr<RecordingSink> sink;
    // Records modal boxes opened during a test; cleanup requires none.
    std::unique_ptr<TModalWatchdog> watchdog;
    // The window under test, made anew for each test in init.
    std::unique_ptr<TLineWindow> window;
};

void LineWindowTest::initTestCase()
{
    // A point as the decimal symbol, so texts such as "0.142 mm" compare alike on every locale.
    SetDecimalSymbol('.');
    // Recent files go to a folder of the test's, not the user's settings.
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineWindowTest::init()
{
    // Made in the order the cleanup undoes: scratch, sink, watchdog, then window, so the watchdog
    // and sink exist before the window does anything.
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    sink = std::make_unique<RecordingSink>();
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    // No dialog: a test that needs a file name sets its own.
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Cancel; };
    window->ChooseSaveFile = [](const QString&, const QString&, const QString&) { return QString(); };
    window->ChooseOpenFile = [](const QString&, const QString&) { return QString(); };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void LineWindowTest::cleanup()
{
    // The titles of any modal boxes that opened are joined into the failure text.
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    // Switched from init's Cancel, so any question about unsaved changes asked while the window
    // goes away is answered Discard.
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window.reset();
    // Deleting one window may delete others with it: each is looked at once it is sure to be there.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        windows.append(widget);
    // Only line windows and results viewers are deleted; any other top-level widget is left alone.
    for (const QPointer<QWidget>& widget : windows)
        if (widget && (qobject_cast<TLineWindow*>(widget.data()) || qobject_cast<TResultsViewer*>(widget.data())))
            delete widget.data();
    // Runs pending deleteLater calls now, while the watchdog and sink still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Torn down in the reverse of the order init made them.
    watchdog.reset();
    sink.reset();
    scratch.reset();
}

// A QTRY failure returns from this helper only; the test is marked failed and goes on, so its
// later checks may fail too.
void LineWindowTest::WaitForAnswers() { QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs); }

void LineWindowTest::theExampleIsReadAndAnswered()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    QVERIFY(!window->AnswersStale());
    QVERIFY(!window->Modified());
    // The title starts with the file's name.
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("fibre.toml")));
    // The example has three zones, the second named trough.
    QCOMPARE(Zones(*window)->rowCount(), 3);
    QCOMPARE(Zones(*window)->index(1, Column("name")).data().toString(), QStringLiteral("trough"));
    // Shown as the file writes it, with its own unit.
    QCOMPARE(window->Part(LinePart::Field("wire.diameter"))->text(), QStringLiteral("0.142 mm"));
    // The line's own march, and the tool's answers for the example as it
    // printed them when recorded (the accuracy and each zone's end), nothing
    // reworded.
    const TLineFileReading reading = ReadLineFile(Fibre.toStdString());
    QVERIFY(reading.Line);
    const TLineResult marched = MarchLine(*reading.Line);
    QVERIFY(SameResult(window->Answers()->Result, marched));
    QStringList expected;
    // The command-line tool's recorded output for the example. It has one accuracy line and one
    // end line for each of the three zones, four in all.
    for (const QString& line :
         FileText(QStringLiteral(VORELDA_SOURCE "/tests/cli/recorded/expected/fibre/stdout")).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("accurate scheme")) || line.startsWith(QStringLiteral("end of zone")))
            expected << line;
    QCOMPARE(expected.size(), 4);
    // The window shows exactly those four lines, in order, joined by newlines.
    QCOMPARE(window->AnswersShown(), expected.join(QLatin1Char('\n')));
    // The chart must equal one built straight from the same line, result and extras with a '.'
    // decimal symbol.
    QVERIFY(window->Part(LinePart::LineChart)->CurrentChart() ==
            LineChart(*reading.Line, marched, window->Answers()->Extras, QLatin1Char('.')));
    // The exact series applies to the example: it is drawn.
    QVERIFY(!window->Answers()->NoExact);
    QVERIFY(window->Answers()->Extras.ExactMean.size() > 100);

    // A target: its crossings in the answers, its line and marks in the chart.
    QTest::keyClicks(window->Part(LinePart::Target), QStringLiteral("60"));
    WaitForAnswers();
    // The crossing of 60 for the mean, worked out apart from the window, and its text as the tool
    // words it.
    const TLineCrossing mean = LineCrossing(*reading.Line, marched, TLineQuantity::Mean, 60.0);
    QVERIFY(mean.Reached);
    QVERIFY(window->AnswersShown().contains(
        QString::fromStdString(LineCrossingText(*reading.Line, TLineQuantity::Mean, 60.0, mean, '.'))));
    // The target adds one line and three marks to the chart.
    QCOMPARE(window->Part(LinePart::LineChart)->CurrentChart().lines.size(), std::size_t{1});
    QCOMPARE(window->Part(LinePart::LineChart)->CurrentChart().marks.size(), std::size_t{3});
    QVERIFY(sink->messages.empty());
}

void LineWindowTest::aZoneEditChangesTheChartAndUndoGivesBackTheAnswersBitForBit()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const Chart before = window->Part(LinePart::LineChart)->CurrentChart();
    const QString answersBefore = window->AnswersShown();
    const TLineResult resultBefore = window->Answers()->Result;

    // The trough's (zone 1's) coefficient, 800 in the file.
    const QModelIndex h = Zones(*window)->index(1, Column("heat_transfer_coefficient"));
    // A bare number takes the cell's unit, so 400 is 400 in SI as well.
    QVERIFY(Zones(*window)->setData(h, QStringLiteral("400"), Qt::EditRole));
    QCOMPARE(window->Line().Zones[1].HeatTransferCoefficient.Si, 400.0);
    QVERIFY(window->Modified());
    WaitForAnswers();
    QVERIFY(!window->AnswersStale());
    const Chart after = window->Part(LinePart::LineChart)->CurrentChart();
    QVERIFY(after.series.front().points != before.series.front().points);
    QVERIFY(window->AnswersShown() != answersBefore);
    // Half the trough's coefficient: the wire leaves it warmer.
    const double troughEndBefore = ZoneEndsOf(window->Line(), resultBefore)[1].Row->Mean;
    QVERIFY(MeanAtEnd(*window, 1) > troughEndBefore);

    window->Part(LinePart::Undo)->trigger();
    // Undo restores 800, and the window is unmodified again because the stack is back at the state
    // it was opened in.
    QCOMPARE(window->Line().Zones[1].HeatTransferCoefficient.Si, 800.0);
    QVERIFY(!window->Modified());
    WaitForAnswers();
    // Not just close: the answers after undo are the first answers bit for bit, and so are the
    // text and chart.
    QVERIFY(SameResult(window->Answers()->Result, resultBefore));
    QCOMPARE(window->AnswersShown(), answersBefore);
    QVERIFY(window->Part(LinePart::LineChart)->CurrentChart() == before);

    // Redo gives back the chart that the edit made.
    window->Part(LinePart::Redo)->trigger();
    WaitForAnswers();
    QVERIFY(window->Part(LinePart::LineChart)->CurrentChart() == after);
}

// The steel rod's air zones take h from a correlation: the cell names it
// (not the unused constant 0), and a number typed over it makes the zone's
// coefficient that constant, undoably.
void LineWindowTest::aCorrelationShowsByNameAndANumberReplacesIt()
{
    QVERIFY(window->Open(QString::fromStdString(ExampleLinePath("steel-rod").string())));
    WaitForAnswers();
    const QModelIndex h = Zones(*window)->index(0, Column("heat_transfer_coefficient"));
    // The cell shows the correlation's name, as the library names it.
    QCOMPARE(Zones(*window)->data(h, Qt::DisplayRole).toString(),
             QString::fromUtf8(CoefficientModelName(TCoefficientModel::NaturalConvection)));
    // A number typed over the name changes both the model and the value in one edit.
    QVERIFY(Zones(*window)->setData(h, QStringLiteral("20"), Qt::EditRole));
    QCOMPARE(window->Line().Zones[0].CoefficientModel, TCoefficientModel::Constant);
    QCOMPARE(window->Line().Zones[0].HeatTransferCoefficient.Si, 20.0);
    // One undo restores the correlation and its name in the cell.
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(window->Line().Zones[0].CoefficientModel, TCoefficientModel::NaturalConvection);
    QCOMPARE(Zones(*window)->data(h, Qt::DisplayRole).toString(),
             QString::fromUtf8(CoefficientModelName(TCoefficientModel::NaturalConvection)));
}

void LineWindowTest::keystrokesInOneFieldAreOneUndoStep()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const double gapEndBefore = MeanAtEnd(*window, 0);
    QLineEdit* speed = window->Part(LinePart::Field("wire.speed"));
    speed->setFocus();
    speed->selectAll();
    // Typed key by key over the selected file value, then Return ends the run of keystrokes.
    QTest::keyClicks(speed, QStringLiteral("120 m/min"));
    QTest::keyClick(speed, Qt::Key_Return);
    // "1", "12", "120" read as bare numbers, "120 m" does not: one command all the same.
    QCOMPARE(window->UndoStack()->count(), 1);
    // The number and unit are kept as typed, in m/min.
    QCOMPARE(window->Line().Wire.Speed.Number, 120.0);
    QCOMPARE(QString::fromUtf8(window->Line().Wire.Speed.Unit->Spelling), QStringLiteral("m/min"));
    QCOMPARE(speed->text(), QStringLiteral("120 m/min"));
    WaitForAnswers();
    // Faster: less time in the air gap, warmer at its end.
    QVERIFY(MeanAtEnd(*window, 0) > gapEndBefore);
    // A new run of keystrokes is a new command.
    speed->selectAll();
    // No Return this time: the new run of keystrokes alone starts the second command.
    QTest::keyClicks(speed, QStringLiteral("90 m/min"));
    QCOMPARE(window->UndoStack()->count(), 2);
    // The first undo goes back to the first run's text, the second to the file's 66 m/min.
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(speed->text(), QStringLiteral("120 m/min"));
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(speed->text(), QStringLiteral("66 m/min"));
    // Two undos reach the state as opened, so the window counts as unmodified.
    QVERIFY(!window->Modified());
}

void LineWindowTest::zoneCommandsUndoAndRedo_data()
{
    // Each row: the zone selected, the command, the zone names after it in line order, and the row
    // selected after it.
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("selected");
    const QString gap = QStringLiteral("air gap"), trough = QStringLiteral("trough"), air = QStringLiteral("air");
    // The fibre line's zones are air gap, trough and air; a zone added after the trough comes
    // third.
    QTest::newRow("add after the current")
        << 1 << QStringLiteral("add") << QStringList{gap, trough, QStringLiteral("zone 2"), air} << 2;
    QTest::newRow("duplicate") << 1 << QStringLiteral("duplicate")
                               << QStringList{gap, trough, QStringLiteral("trough 2"), air} << 2;
    // Removing the trough leaves row 1 selected, now the air; removing the last zone selects the
    // row before it.
    QTest::newRow("remove") << 1 << QStringLiteral("remove") << QStringList{gap, air} << 1;
    QTest::newRow("remove the last") << 2 << QStringLiteral("remove") << QStringList{gap, trough} << 1;
    // A zone moved keeps the selection, so it ends on the row the zone went to.
    QTest::newRow("move up") << 1 << QStringLiteral("up") << QStringList{trough, gap, air} << 0;
    QTest::newRow("move down") << 1 << QStringLiteral("down") << QStringList{gap, air, trough} << 2;
}

void LineWindowTest::zoneCommandsUndoAndRedo()
{
    QFETCH(int, current);
    QFETCH(QString, action);
    QFETCH(QStringList, names);
    QFETCH(int, selected);
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    // The line's text and result before the command, for the bit-for-bit check after undo.
    const std::string before = Text(window->Line());
    const TLineResult resultBefore = window->Answers()->Result;
    auto shown = [this] {
        QStringList zones;
        for (const TZone& zone : window->Line().Zones)
            zones << QString::fromStdString(zone.Name);
        return zones;
    };
    // The current row is the zone each command acts on.
    window->Part(LinePart::ZoneTable)->setCurrentIndex(Zones(*window)->index(current, 0));
    QAction* command = action == "add"         ? window->Part(LinePart::AddZone)
                       : action == "duplicate" ? window->Part(LinePart::DuplicateZone)
                       : action == "remove"    ? window->Part(LinePart::RemoveZone)
                       : action == "up"        ? window->Part(LinePart::MoveZoneUp)
                                               : window->Part(LinePart::MoveZoneDown);
    command->trigger();
    QCOMPARE(shown(), names);
    QCOMPARE(Zones(*window)->rowCount(), static_cast<int>(names.size()));
    // The selection must follow the command, as each data row says.
    QCOMPARE(window->Part(LinePart::ZoneTable)->currentIndex().row(), selected);
    WaitForAnswers();
    QVERIFY(!window->AnswersStale());
    // Every zone of the chart's bands, in the new order.
    QCOMPARE(window->Part(LinePart::LineChart)->CurrentChart().bands.size(), static_cast<std::size_t>(names.size()));
    QCOMPARE(window->Part(LinePart::LineChart)->CurrentChart().bands.front().name, names.front());

    window->Part(LinePart::Undo)->trigger();
    // Undo restores the line text and selects again the row that was current.
    QCOMPARE(Text(window->Line()), before);
    QCOMPARE(window->Part(LinePart::ZoneTable)->currentIndex().row(), current);
    WaitForAnswers();
    QVERIFY(SameResult(window->Answers()->Result, resultBefore));
    window->Part(LinePart::Redo)->trigger();
    QCOMPARE(shown(), names);
}

// Ctrl+Shift+S asks for a new name on every platform: where the platform
// gives Save As no keys of its own, the press must not fall through to
// Save and write over the file that is open.
void LineWindowTest::saveAsByItsKeysAsksForANameAndKeepsTheOpenFile()
{
    const QString open = scratch->FilePath(QStringLiteral("open.toml"));
    // A copy in the scratch folder, so the test can write beside it without touching the example.
    QVERIFY(QFile::copy(FibreLinePath().c_str(), open));
    QVERIFY(window->Open(open));
    const QString before = FileText(open);
    // An unsaved edit, so a Save would write it over the open file.
    QVERIFY(SetCell(*window, 1, "length", QStringLiteral("1.2 m")));
    QVERIFY(window->Modified());
    const QString other = scratch->FilePath(QStringLiteral("other.toml"));
    int asked = 0;
    // Counts the asks and answers with the other name.
    window->ChooseSaveFile = [&](const QString&, const QString&, const QString&) {
        ++asked;
        return other;
    };
    // Activated so the shortcut goes to this window.
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(asked, 1);
    QCOMPARE(window->Path(), other);
    // The open file is untouched: the press did not fall through to Save.
    QCOMPARE(FileText(open), before);
    // The line saved under the new name is no longer modified, and that name is now its path.
    QVERIFY(!window->Modified());
}

void LineWindowTest::aSavedLineReadsBackTheSame()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    QVERIFY(SetCell(*window, 2, "emissivity", QStringLiteral("0.85")));
    // A surroundings temperature written in kelvin must keep its unit through the save.
    QVERIFY(SetCell(*window, 2, "surroundings_temperature", QStringLiteral("300 K")));
    WaitForAnswers();
    // Radiation: no exact series, and the answers say why.
    QVERIFY(window->Answers()->NoExact);
    QVERIFY(window->Answers()->Extras.ExactMean.empty());
    const QString path = scratch->FilePath(QStringLiteral("saved.toml"));
    window->ChooseSaveFile = [&](const QString&, const QString&, const QString&) { return path; };
    // SaveAs takes its name from ChooseSaveFile, set just above.
    QVERIFY(window->SaveAs());
    QVERIFY(!window->Modified());
    QCOMPARE(window->Path(), path);
    // The opened file edited in place: it reads back as the line.
    const TLineFileReading saved = ReadLineFile(path.toStdString());
    QVERIFY(saved.Line);
    QCOMPARE(Text(*saved.Line), Text(window->Line()));

    // A second window on the stack, opened from the saved file; it goes at the end of this test.
    TLineWindow reopened;
    QVERIFY(reopened.Open(path));
    QCOMPARE(Text(reopened.Line()), Text(window->Line()));
    // Its answers are read at once after AnswerNow, with no wait, and must match the first
    // window's bit for bit.
    reopened.AnswerNow();
    QVERIFY(SameResult(reopened.Answers()->Result, window->Answers()->Result));
    QCOMPARE(Zones(reopened)->index(2, Column("surroundings_temperature")).data().toString(), QStringLiteral("300 K"));
    // Both in the recent files, newest first.
    const QStringList recent = QSettings(QStringLiteral("Vorelda"), QStringLiteral("vorelda-line"))
                                   .value(QStringLiteral("recentFiles"))
                                   .toStringList();
    QVERIFY(recent.size() >= 2);
    // The path saved last stands first in the list.
    QCOMPARE(recent.front(), path);
    QVERIFY(sink->messages.empty());
}

void LineWindowTest::anUnreadableFileSaysWhereAndTheLineStays_data()
{
    QTest::addColumn<QByteArray>("contents");
    // Four ways a file fails: a unit of the wrong quantity, broken TOML, a key misspelt in an
    // otherwise good file, and a path where no file is.
    QTest::newRow("a unit of another quantity") << QByteArray("[wire]\ndiameter = \"0.142 kg\"\n");
    QTest::newRow("not TOML") << QByteArray("[wire\n");
    QTest::newRow("a misspelt key")
        << FileText(Fibre).replace(QStringLiteral("speed ="), QStringLiteral("sped =")).toUtf8();
    QTest::newRow("no such file") << QByteArray();
}

void LineWindowTest::anUnreadableFileSaysWhereAndTheLineStays()
{
    QFETCH(QByteArray, contents);
    QVERIFY(window->Open(Fibre));
    // An unsaved edit first, so the test shows that a failed Open loses none of it.
    QVERIFY(SetCell(*window, 0, "length", QStringLiteral("0.6 m")));
    WaitForAnswers();
    const std::string before = Text(window->Line());
    const QString answersBefore = window->AnswersShown();
    const QString path = scratch->FilePath(QStringLiteral("bad.toml"));
    // Empty contents mean no file is written, which is the "no such file" case.
    if (!contents.isEmpty())
        WriteFile(path, contents);
    QVERIFY(!window->Open(path));
    // The file read again apart from the window, to get the problem the window should report.
    const TLineFileReading reading = ReadLineFile(path.toStdString());
    QVERIFY(!reading.Line);
    // The one message must be the library's wording of that problem for that path.
    QCOMPARE(QString::fromStdString(sink->Texts().at(0)),
             QString::fromStdString(LineProblemText(path.toStdString(), reading.Problem)));
    QCOMPARE(sink->messages.size(), std::size_t{1});
    // The message names the place when there is one.
    if (reading.Problem.Line > 0)
        QVERIFY(QString::fromStdString(sink->Texts().at(0))
                    .startsWith(path + QStringLiteral(":%1:").arg(reading.Problem.Line)));
    // After the refusal, the line, path, modified flag, undo step and answers are all as they
    // were.
    QCOMPARE(Text(window->Line()), before);
    QCOMPARE(window->Path(), QFileInfo(Fibre).absoluteFilePath());
    QVERIFY(window->Modified());
    QCOMPARE(window->UndoStack()->count(), 1);
    WaitForAnswers();
    QCOMPARE(window->AnswersShown(), answersBefore);
}

void LineWindowTest::aValueThatDoesNotReadIsMarkedInPlace_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    // Each reason comes from the field reader on the same text and quantity kind, so the window
    // must show the reader's own words.
    const auto why = [](const char* text, TQuantityKind kind) {
        return QString::fromStdString(ReadQuantityField(QString::fromUtf8(text), kind).Error);
    };
    const struct {
        const char* name;
        const char* key;
        const char* typed;
        TQuantityKind kind;
    } cases[] = {{"unit of a mass", "wire.speed", "66 kg", TQuantityKind::Speed},
                 {"no number", "wire.diameter", "thin", TQuantityKind::Length},
                 {"negative diameter", "wire.diameter", "-0.1 mm", TQuantityKind::Length},
                 {"below absolute zero", "wire.initial_temperature", "-300", TQuantityKind::Temperature},
                 {"zero density", "material.density", "0", TQuantityKind::Density},
                 {"zone length", "zone.length", "far", TQuantityKind::Length},
                 {"emissivity above one", "zone.emissivity", "1.5", TQuantityKind::Emissivity}};
    // Each case becomes a row named by its first member.
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromLatin1(c.key) << QString::fromLatin1(c.typed) << why(c.typed, c.kind);
}

void LineWindowTest::aValueThatDoesNotReadIsMarkedInPlace()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    // An empty reason would mean the text actually reads, and the row would test nothing.
    QVERIFY(!reason.isEmpty());
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const std::string before = Text(window->Line());
    const QString answersBefore = window->AnswersShown();
    const Chart chartBefore = window->Part(LinePart::LineChart)->CurrentChart();
    // Keys starting with "zone." are cells of the trough's row; the rest are fields above the
    // table.
    const bool zone = key.startsWith(QStringLiteral("zone."));
    // mid(5) drops "zone.": "zone.length" gives the column "length".
    const QModelIndex cell = Zones(*window)->index(1, Column(key.mid(5).toLatin1().constData()));
    QLineEdit* edit = zone ? nullptr : window->Part(LinePart::Field(key.toStdString()));
    // The text shown before the edit, typed back at the end.
    const QString shownBefore = zone ? cell.data(Qt::EditRole).toString() : edit->text();
    if (zone) {
        // The model takes the text even though it does not read: the cell keeps it, with the
        // reason as a tooltip and a background mark.
        QVERIFY(Zones(*window)->setData(cell, typed, Qt::EditRole));
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), typed);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), reason);
        QVERIFY(cell.data(Qt::BackgroundRole).isValid());
    } else {
        QVERIFY(edit);
        // Pasted in one edit; a sign beside the field shows and carries the reason as its tooltip.
        Paste(edit, typed);
        QLabel* sign = window->Part(LinePart::Problem(key.toStdString()));
        QVERIFY(sign->isVisible());
        QCOMPARE(sign->toolTip(), reason);
        QCOMPARE(edit->text(), typed);
    }
    WaitForAnswers();
    // The last good answers stay, marked stale with the reason; the line is as it was.
    QVERIFY(window->AnswersStale());
    const QLabel* status = window->Part(LinePart::Status);
    QVERIFY2(status->text().contains(reason), qPrintable(status->text()));
    // The answers and chart stay those of the last good line.
    QCOMPARE(window->AnswersShown(), answersBefore);
    QVERIFY(window->Part(LinePart::LineChart)->CurrentChart() == chartBefore);
    // Nothing is reported as a message: the mark in place is the only report.
    QVERIFY(sink->messages.empty());
    // An edit elsewhere keeps the text typed and its mark.
    QVERIFY(SetCell(*window, 0, "ambient_temperature", QStringLiteral("30")));
    WaitForAnswers();
    QVERIFY(window->AnswersStale());
    if (zone)
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), typed);
    else
        QCOMPARE(edit->text(), typed);
    // Undo of that edit, then of nothing more: the line as it was read.
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(Text(window->Line()), before);
    // The text shown before, typed again: the mark goes and the answers are current.
    if (zone) {
        // Typing the old text back clears the mark with no change to the line.
        QVERIFY(Zones(*window)->setData(cell, shownBefore, Qt::EditRole));
        QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
    } else {
        Paste(edit, shownBefore);
        QVERIFY(!window->Part(LinePart::Problem(key.toStdString()))->isVisible());
    }
    QCOMPARE(Text(window->Line()), before);
    WaitForAnswers();
    QVERIFY2(!window->AnswersStale(), qPrintable(window->Part(LinePart::Status)->text()));
    QCOMPARE(window->AnswersShown(), answersBefore);
}

void LineWindowTest::aLineProblemMarksTheZoneCellItConcerns()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const QString answersBefore = window->AnswersShown();
    // The later of two zones of one name is the one refused.
    const QModelIndex name = Zones(*window)->index(2, Column("name"));
    QVERIFY(Zones(*window)->setData(name, QStringLiteral("trough"), Qt::EditRole));
    WaitForAnswers();
    const std::optional<TLineProblem> problem = CheckLine(window->Line());
    QVERIFY(problem);
    // Zone index 2 is the third zone, hence the 3 in the key.
    QCOMPARE(problem->Key, std::string("zone.3.name"));
    // The cell the key names carries the message as its tooltip.
    QCOMPARE(name.data(Qt::ToolTipRole).toString(), QString::fromStdString(problem->Message));
    QVERIFY(window->AnswersStale());
    // The message names its zone itself: the key is not put before it.
    QVERIFY(window->Part(LinePart::Status)->text().contains(QString::fromStdString(problem->Message)));
    QVERIFY(!window->Part(LinePart::Status)->text().contains(QString::fromStdString(problem->Key)));
    QCOMPARE(window->AnswersShown(), answersBefore);
    // Undoing the rename makes the answers current and takes the message off the cell.
    window->Part(LinePart::Undo)->trigger();
    WaitForAnswers();
    QVERIFY(!window->AnswersStale());
    QVERIFY(name.data(Qt::ToolTipRole).toString() != QString::fromStdString(problem->Message));
}

void LineWindowTest::aFailedSaveSaysWhyAndKeepsTheOldFileAndTheChanges_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("in a folder that does not exist") << QStringLiteral("missing folder");
    QTest::newRow("onto a folder") << QStringLiteral("folder");
    QTest::newRow("a write that fails midway") << QStringLiteral("file size limit");
}

void LineWindowTest::aFailedSaveSaysWhyAndKeepsTheOldFileAndTheChanges()
{
    QFETCH(QString, how);
    QVERIFY(window->Open(Fibre));
    const QString old = scratch->FilePath(QStringLiteral("line.toml"));
    // A first save, so there is an old file whose text must survive the failed save.
    QVERIFY(window->SaveTo(old));
    const QString oldText = FileText(old);
    QVERIFY(SetCell(*window, 0, "length", QStringLiteral("0.75 m")));
    const std::string edited = Text(window->Line());
    QString target = old;
    // The limit and handler in force, kept so they can be restored.
    rlimit previousLimit{};
    void (*previousHandler)(int) = SIG_DFL;
    if (how == "missing folder") {
        target = scratch->FilePath(QStringLiteral("no such folder/line.toml"));
    } else if (how == "folder") {
        target = scratch->FilePath(QStringLiteral("folder.toml"));
        QVERIFY(QDir(scratch->Path()).mkdir(QStringLiteral("folder.toml")));
    } else {
        // Writes beyond a few bytes fail (even as root), after the file is open.
        QVERIFY(getrlimit(RLIMIT_FSIZE, &previousLimit) == 0);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previousLimit;
        // 64 bytes: fewer than the line's text takes, so the write fails partway.
        small.rlim_cur = 64;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    const bool saved = window->SaveTo(target);
    if (how == "file size limit") {
        // Restored right after the save and before any check, so a failing QVERIFY cannot leave
        // the limit in place for later tests.
        setrlimit(RLIMIT_FSIZE, &previousLimit);
        std::signal(SIGXFSZ, previousHandler);
    }
    QVERIFY(!saved);
    QCOMPARE(sink->messages.size(), std::size_t{1});
    const QString message = QString::fromStdString(sink->Texts().front());
    // The message starts with the target in quotes and must go on to give a reason.
    QVERIFY2(message.startsWith(QStringLiteral("Cannot save the line to \"%1\": ").arg(target)), qPrintable(message));
    QVERIFY2(message.size() > QStringLiteral("Cannot save the line to \"%1\": ").arg(target).size(),
             qPrintable(message));
    // The old file, the edited line, the modified flag and the path all remain as before the
    // attempt.
    QCOMPARE(FileText(old), oldText);
    QCOMPARE(Text(window->Line()), edited);
    QVERIFY(window->Modified());
    QCOMPARE(window->Path(), old);
    // No temporary file is left behind.
    QCOMPARE(QDir(scratch->Path()).entryList(QDir::Files), QStringList{QStringLiteral("line.toml")});
}

void LineWindowTest::unitsChangeWhatIsShownOnly_data()
{
    // The unit system's index in the drop-down.
    QTest::addColumn<int>("system");
    QTest::addColumn<QStringList>("fields"); // diameter, speed, density, conductivity
    QTest::addColumn<QStringList>("trough"); // length, h, ambient
    QTest::newRow("as written") << 0 << QStringList{"0.142 mm", "66 m/min", "1050 kg/m\u00B3", "0.1465 W/(m\u00B7K)"}
                                << QStringList{"1.5 m", "800 W/(m\u00B2\u00B7K)", "20 \u00B0C"};
    // In SI, 0.142 mm is 0.000142 m and 66 m/min is 66/60 = 1.1 m/s.
    QTest::newRow("SI") << 1 << QStringList{"0.000142 m", "1.1 m/s", "1050 kg/m\u00B3", "0.1465 W/(m\u00B7K)"}
                        << QStringList{"1.5 m", "800 W/(m\u00B2\u00B7K)", "20 \u00B0C"};
    // In the calorie system lengths are in centimetres, so the 1.5 m trough shows as 150 cm.
    QTest::newRow("calories") << 2
                              << QStringList{"0.0142 cm", "66 m/min", "1.05 g/cm\u00B3",
                                             "0.000349909 cal/(s\u00B7cm\u00B7\u00B0C)"}
                              << QStringList{"150 cm", "0.0191077 cal/(cm\u00B2\u00B7s\u00B7\u00B0C)", "20 \u00B0C"};
}

void LineWindowTest::unitsChangeWhatIsShownOnly()
{
    QFETCH(int, system);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, trough);
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const std::string before = Text(window->Line());
    const QString answersBefore = window->AnswersShown();
    // Choosing units is not an edit: no undo step, no change to the line.
    window->Part(LinePart::Units)->setCurrentIndex(system);
    const char* keys[] = {"wire.diameter", "wire.speed", "material.density", "material.conductivity"};
    for (int k = 0; k < 4; ++k)
        QCOMPARE(window->Part(LinePart::Field(keys[k]))->text(), fields[k]);
    const char* columns[] = {"length", "heat_transfer_coefficient", "ambient_temperature"};
    for (int k = 0; k < 3; ++k)
        QCOMPARE(Zones(*window)->index(1, Column(columns[k])).data().toString(), trough[k]);
    QCOMPARE(Text(window->Line()), before);
    QCOMPARE(window->UndoStack()->count(), 0);
    QVERIFY(!window->Modified());
    // Each text shown reads back to its quantity within the digits shown.
    for (int k = 0; k < 4; ++k) {
        // A copy of the line to search, so the window's own line is not touched.
        TLine probe = window->Line();
        TQuantityKind kind{};
        const TQuantity* quantity = FindQuantity(probe, keys[k], &kind);
        const TFieldReading reading = ReadQuantityField(fields[k], kind);
        QVERIFY(reading.Quantity);
        // The reading must be within a relative 1e-5 of the quantity. For 0.1465 W/(m·K), that
        // allows 1.465e-6.
        QVERIFY(std::fabs(reading.Quantity->Si - quantity->Si) <= 1e-5 * std::fabs(quantity->Si));
    }
    WaitForAnswers();
    QCOMPARE(window->AnswersShown(), answersBefore);
}

void LineWindowTest::solveGivesTheToolsAnswerAndApplyIsUndoable_data()
{
    // Index 2 is 1 + 1, the trough's length.
    QTest::addColumn<int>("unknown"); // 0 the speed, 1 + n zone n's length
    QTest::newRow("fastest speed") << 0;
    QTest::newRow("length of the trough") << 2;
}

void LineWindowTest::solveGivesTheToolsAnswerAndApplyIsUndoable()
{
    QFETCH(int, unknown);
    QVERIFY(window->Open(Fibre));
    window->Part(LinePart::Target)->setText(QStringLiteral("40"));
    window->Part(LinePart::SolveUnknown)->setCurrentIndex(unknown);
    // The line as the solve saw it, to rebuild its request and answer.
    const TLine line = window->Line();
    QTest::mouseClick(window->Part(LinePart::Solve), Qt::LeftButton);
    // Done when the job has stopped and the Solve button is enabled again.
    QTRY_VERIFY_WITH_TIMEOUT(!window->SolveRunning() && window->Part(LinePart::Solve)->isEnabled(), AnswerTimeoutMs);
    TLineSolveRequest request;
    request.Unknown = unknown == 0 ? TLineUnknown::Speed : TLineUnknown::ZoneLength;
    // The speed ignores the zone and gets 0; for index 2 the zone is 1, the trough.
    request.Zone = std::max(0, unknown - 1);
    request.Target = 40.0;
    // The same solve worked out apart from the window, whose answer text must match to the
    // character.
    const TLineSolve solve = SolveLine(line, request);
    QCOMPARE(solve.Outcome, TLineSolveOutcome::Found);
    QCOMPARE(window->Part(LinePart::SolveText)->text(),
             QString::fromStdString(LineSolveText(line, request, solve, '.')));
    QVERIFY(window->Part(LinePart::Apply)->isEnabled());
    // Applying is one undoable command that changes the unknown's value.
    QTest::mouseClick(window->Part(LinePart::Apply), Qt::LeftButton);
    QCOMPARE(window->UndoStack()->count(), 1);
    if (unknown == 0)
        QVERIFY(window->Line().Wire.Speed.Si != line.Wire.Speed.Si);
    else
        QVERIFY(window->Line().Zones[1].Length.Si != line.Zones[1].Length.Si);
    // The value applied is the one the answer shows, and it still reaches the target.
    WaitForAnswers();
    // With the value applied, the mean still crosses 40.
    const TLineCrossing crossing = LineCrossing(window->Line(), window->Answers()->Result, TLineQuantity::Mean, 40.0);
    QVERIFY(crossing.Reached);
    // Undo restores the line as it was before the solve.
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(Text(window->Line()), Text(line));
}

void LineWindowTest::aSweepRunsWithProgressAndExports()
{
    QVERIFY(window->Open(Fibre));
    window->Part(LinePart::Tabs)->setCurrentWidget(window->Part(LinePart::SweepPage));
    window->Part(LinePart::SweepKey)->setCurrentText(QStringLiteral("zone.trough.heat_transfer_coefficient"));
    window->Part(LinePart::SweepFrom)->setText(QStringLiteral("200"));
    window->Part(LinePart::SweepTo)->setText(QStringLiteral("1000"));
    // Nine points from 200 to 1000 are 100 apart.
    window->Part(LinePart::SweepCount)->setValue(9);
    QVERIFY(window->StartSweep());
    // A fast machine may end the sweep before this check, so some progress counts too.
    QVERIFY(window->SweepRunning() || window->Part(LinePart::SweepProgress)->value() > 0);
    // The Run button is enabled again only once the sweep has ended.
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    // Progress ends at all nine points, out of nine.
    QCOMPARE(window->Part(LinePart::SweepProgress)->value(), 9);
    QCOMPARE(window->Part(LinePart::SweepProgress)->maximum(), 9);
    const TLineSweepOutcome& outcome = window->SweepOutcome();
    QCOMPARE(outcome.Points.size(), std::size_t{9});
    for (const auto& point : outcome.Points)
        QVERIFY(point && !point->Refused);
    // The exit mean against h, falling as h rises.
    const Chart& chart = window->Part(LinePart::SweepChart)->CurrentChart();
    // The third series is the exit mean, one point for each value of h.
    const ChartSeries& mean = chart.series.at(2);
    QCOMPARE(mean.points.size(), std::size_t{9});
    QCOMPARE(mean.points.front().x(), 200.0);
    QCOMPARE(mean.points.back().x(), 1000.0);
    QVERIFY(mean.points.back().y() < mean.points.front().y());
    const QString csv = scratch->FilePath(QStringLiteral("sweep.csv"));
    // The export's file name, given where the dialog would be.
    window->ChooseSaveFile = [&](const QString&, const QString&, const QString&) { return csv; };
    QVERIFY(window->Part(LinePart::SweepExport)->isEnabled());
    QTest::mouseClick(window->Part(LinePart::SweepExport), Qt::LeftButton);
    const QStringList lines = ReadLines(csv);
    // A header and nine rows.
    QCOMPARE(lines.size(), 10);
    // The header names the key with its unit.
    QVERIFY(lines.front().startsWith(QStringLiteral("zone.trough.heat_transfer_coefficient (W/(m2 K)),axis")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("200,")));
    QVERIFY(sink->messages.empty());
}

// A sweep belongs to the line it was run on: after Open, neither its points
// nor its export may stand under the new line's title, and a sweep still
// running delivers nothing more.
void LineWindowTest::anOpenedLineForgetsTheSweepOfTheLineBefore()
{
    QVERIFY(window->Open(Fibre));
    window->Part(LinePart::Tabs)->setCurrentWidget(window->Part(LinePart::SweepPage));
    window->Part(LinePart::SweepKey)->setCurrentText(QStringLiteral("zone.trough.heat_transfer_coefficient"));
    window->Part(LinePart::SweepFrom)->setText(QStringLiteral("200"));
    window->Part(LinePart::SweepTo)->setText(QStringLiteral("1000"));
    // Five points, so the first sweep ends quickly.
    window->Part(LinePart::SweepCount)->setValue(5);
    QVERIFY(window->StartSweep());
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    QVERIFY(window->Part(LinePart::SweepExport)->isEnabled());
    QCOMPARE(window->Part(LinePart::SweepChart)->CurrentChart().series.at(2).points.size(), std::size_t{5});

    // Opened while a second sweep (of the steel rod's slow marches) runs.
    QVERIFY(window->Open(QString::fromStdString(ExampleLinePath("steel-rod").string())));
    // Twenty of the steel rod's slower marches, so the sweep is still running when the next Open
    // comes.
    window->Part(LinePart::SweepCount)->setValue(20);
    QVERIFY(window->StartSweep());
    QVERIFY(window->Open(Fibre));
    // Right after Open, the old sweep's points, export, chart and progress are all cleared, and
    // Run is enabled.
    QVERIFY(window->SweepOutcome().Points.empty());
    QVERIFY(!window->Part(LinePart::SweepExport)->isEnabled());
    QVERIFY(window->Part(LinePart::SweepRun)->isEnabled());
    QVERIFY(window->Part(LinePart::SweepChart)->CurrentChart().series.empty());
    QCOMPARE(window->Part(LinePart::SweepProgress)->value(), 0);
    // The abandoned sweep's points never arrive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits up to 5 seconds for the abandoned sweep to stop, letting events through meanwhile.
    while (window->SweepRunning() && std::chrono::steady_clock::now() < deadline)
        QTest::qWait(20);
    // A little longer, so any points still queued have their chance to arrive and be dropped.
    QTest::qWait(50);
    QVERIFY(window->SweepOutcome().Points.empty());
    QVERIFY(!window->Part(LinePart::SweepExport)->isEnabled());
    // And a new sweep runs on the line now open.
    window->Part(LinePart::SweepCount)->setValue(3);
    // The new sweep runs with the window's present settings and three points.
    QVERIFY(window->StartSweep());
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    QCOMPARE(window->SweepOutcome().Points.size(), std::size_t{3});
}

void LineWindowTest::aSweepCancelsWithThePointsDone()
{
    // The steel rod's nonlinear marches, so that the sweep is surely still
    // running when the first point has come in, however fast the machine.
    QVERIFY(window->Open(QString::fromStdString(ExampleLinePath("steel-rod").string())));
    WaitForAnswers();
    window->Part(LinePart::SweepKey)->setCurrentText(QStringLiteral("wire.speed"));
    window->Part(LinePart::SweepFrom)->setText(QStringLiteral("30 m/min"));
    window->Part(LinePart::SweepTo)->setText(QStringLiteral("60 m/min"));
    // 1000 points, so the sweep cannot end before the cancel.
    window->Part(LinePart::SweepCount)->setValue(1000);
    QVERIFY(window->StartSweep());
    // While it runs, Run is disabled and Cancel is enabled.
    QVERIFY(!window->Part(LinePart::SweepRun)->isEnabled());
    QVERIFY(window->Part(LinePart::SweepCancel)->isEnabled());
    // The cancel comes only after at least one point is in.
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepProgress)->value() > 0, AnswerTimeoutMs);
    QTest::mouseClick(window->Part(LinePart::SweepCancel), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    QVERIFY(!window->SweepRunning());
    const TLineSweepOutcome& outcome = window->SweepOutcome();
    // Points are optionals, one for each requested point; only those filled were delivered.
    const auto delivered = static_cast<std::size_t>(std::count_if(outcome.Points.begin(), outcome.Points.end(),
                                                                  [](const auto& point) { return point.has_value(); }));
    QVERIFY(delivered > 0);
    QVERIFY(delivered < 1000);
    // Delivered in order: no gap before the last one delivered.
    QVERIFY(std::all_of(outcome.Points.begin(), outcome.Points.begin() + static_cast<std::ptrdiff_t>(delivered),
                        [](const auto& point) { return point.has_value(); }));
    const QLabel* status = window->Part(LinePart::SweepStatus);
    QVERIFY2(status->text().startsWith(QStringLiteral("Cancelled")), qPrintable(status->text()));
    // The chart shows exactly the points delivered.
    QCOMPARE(window->Part(LinePart::SweepChart)->CurrentChart().series.at(2).points.size(), delivered);
    // The window answered edits all along.
    QVERIFY(SetCell(*window, 0, "length", QStringLiteral("0.4 m")));
    WaitForAnswers();
    QVERIFY(!window->AnswersStale());
}

void LineWindowTest::aTwoKeySweepFillsTheMap()
{
    QVERIFY(window->Open(Fibre));
    window->Part(LinePart::SweepKey)->setCurrentText(QStringLiteral("wire.speed"));
    window->Part(LinePart::SweepFrom)->setText(QStringLiteral("40 m/min"));
    window->Part(LinePart::SweepTo)->setText(QStringLiteral("80 m/min"));
    // Speeds of 40, 60 and 80 m/min across the map.
    window->Part(LinePart::SweepCount)->setValue(3);
    window->Part(LinePart::SweepSecond)->setChecked(true);
    window->Part(LinePart::SweepSecondKey)->setCurrentText(QStringLiteral("zone.air gap.length"));
    window->Part(LinePart::SweepSecondFrom)->setText(QStringLiteral("0.25 m"));
    window->Part(LinePart::SweepSecondTo)->setText(QStringLiteral("1 m"));
    // Air-gap lengths of 0.25, 0.5, 0.75 and 1 m along the map; 3 x 4 gives 12 values.
    window->Part(LinePart::SweepSecondCount)->setValue(4);
    QVERIFY(window->StartSweep());
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    const TColourMap& map = window->Part(LinePart::SweepMap)->CurrentMap();
    QCOMPARE(map.X, (std::vector<double>{40, 60, 80}));
    QCOMPARE(map.Y, (std::vector<double>{0.25, 0.5, 0.75, 1}));
    QCOMPARE(map.Values.size(), std::size_t{12});
    for (const double value : map.Values)
        QVERIFY(std::isfinite(value));
    // The first key across: faster, less time in the last zone's warmer air, a cooler exit.
    QVERIFY(map.Values[2 * 4 + 0] < map.Values[0 * 4 + 0]);
    QVERIFY(map.Values[2 * 4 + 3] < map.Values[0 * 4 + 3]);

    // A range that does not read says why beside the sweep, and nothing runs.
    window->Part(LinePart::SweepSecondTo)->setText(QStringLiteral("1 kg"));
    QVERIFY(!window->StartSweep());
    const QLabel* status = window->Part(LinePart::SweepStatus);
    QVERIFY2(status->text().startsWith(QStringLiteral("zone.air gap.length: expected a length")),
             qPrintable(status->text()));
    // A refused range is not reported as a message.
    QVERIFY(sink->messages.empty());
}

// A fault thrown inside the work of a job (the tests' probe throws where
// the work would) is that task's failure, with the reason, and not the end
// of the program: the window goes on, and the task works again.
void LineWindowTest::aFaultInAJobIsThatTasksFailureAndTheWindowGoesOn_data()
{
    // Each row gives the task and the exact text its failure must show.
    QTest::addColumn<int>("task"); // 0 the answers, 1 the solve, 2 the sweep
    QTest::addColumn<QString>("failure");
    const QString reason = QStringLiteral("a fault of the tests");
    QTest::newRow("answers") << 0 << QStringLiteral("Stale: The answers could not be worked out: ") + reason;
    QTest::newRow("solve") << 1 << QStringLiteral("The solve could not be worked out: ") + reason;
    QTest::newRow("sweep")
        << 2 << QStringLiteral("The sweep could not be worked out: %1 (0 of 9 marches shown)").arg(reason);
}

void LineWindowTest::aFaultInAJobIsThatTasksFailureAndTheWindowGoesOn()
{
    QFETCH(int, task);
    QFETCH(QString, failure);
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const QString answersBefore = window->AnswersShown();
    window->Part(LinePart::Target)->setText(QStringLiteral("40"));
    SetSweep(*window, QStringLiteral("zone.trough.heat_transfer_coefficient"), QStringLiteral("200"),
             QStringLiteral("1000"), 9);
    // Each task as a user sets it going, how its end shows, and what it shows.
    const double lengths[] = {0.6, 0.7};
    int edits = 0;
    // The three arrays are indexed by task: how it starts, when it has ended, and where its text
    // shows.
    const std::function<void()> start[] = {
        [&] { QVERIFY(SetCell(*window, 0, "length", QStringLiteral("%1 m").arg(lengths[edits++]))); },
        [&] { QTest::mouseClick(window->Part(LinePart::Solve), Qt::LeftButton); },
        [&] { QVERIFY(window->StartSweep()); }};
    const std::function<bool()> ended[] = {
        [&] { return !window->AnswersPending(); },
        [&] { return !window->SolveRunning() && window->Part(LinePart::Solve)->isEnabled(); },
        [&] { return window->Part(LinePart::SweepRun)->isEnabled(); }};
    const std::function<QString()> shown[] = {[&] { return window->Part(LinePart::Status)->text(); },
                                              [&] { return window->Part(LinePart::SolveText)->text(); },
                                              [&] { return window->Part(LinePart::SweepStatus)->text(); }};
    // The three job parts, so the test can reach the chosen task's job.
    const TLinePart<TBackgroundJob>* jobs[] = {&LinePart::AnswersJob, &LinePart::SolveJob, &LinePart::SweepJob};
    TBackgroundJob* job = window->Part(*jobs[task]);
    QVERIFY(job);

    // The probe runs where the job's work would and throws instead.
    job->SetProbe([] { throw std::runtime_error("a fault of the tests"); });
    start[task]();
    QTRY_VERIFY_WITH_TIMEOUT(ended[task](), AnswerTimeoutMs);
    QCOMPARE(shown[task](), failure);
    // The answers keep what they showed, marked stale; a solve has nothing to apply.
    QCOMPARE(window->AnswersShown(), answersBefore);
    // Only a failed answers job marks the answers stale.
    QCOMPARE(window->AnswersStale(), task == 0);
    QVERIFY(!window->Part(LinePart::Apply)->isEnabled());

    // An empty function clears the probe, so the same task runs as normal.
    job->SetProbe({});
    start[task]();
    QTRY_VERIFY_WITH_TIMEOUT(ended[task](), AnswerTimeoutMs);
    QVERIFY2(!shown[task]().contains(QStringLiteral("could not be worked out")), qPrintable(shown[task]()));
    if (task == 1)
        QVERIFY(window->Part(LinePart::Apply)->isEnabled());
    if (task == 2)
        QCOMPARE(shown[task](), QStringLiteral("9 marches"));
    WaitForAnswers();
    QVERIFY2(!window->AnswersStale(), qPrintable(window->Part(LinePart::Status)->text()));
    QVERIFY(sink->messages.empty());
}

// A sweep started while the points of the one before still wait in the
// window's queue (its marches done, the window's loop not yet run) shows
// its own points only: the earlier sweep's, and its end, are dropped.
void LineWindowTest::aSweepStartedBeforeTheLastOnesPointsArriveShowsOnlyItsOwn()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const QString key = QStringLiteral("zone.trough.heat_transfer_coefficient");
    // Nine points of h from 200 to 1000.
    SetSweep(*window, key, QStringLiteral("200"), QStringLiteral("1000"), 9);
    QVERIFY(window->StartSweep());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerTimeoutMs);
    // Sleeping runs no event loop, so the sweep's points pile up in the window's queue without
    // being shown.
    while (window->SweepRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(!window->SweepRunning());

    // The second sweep's work waits until the first's queue has been let through.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Sets the flag on any exit, even a failed check, so the job's work is never left waiting for
    // ever.
    const auto releaseAtEnd = qScopeGuard([release] { *release = true; });
    window->Part(LinePart::SweepJob)->SetProbe([release] {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Four points: 300, 400, 500 and 600.
    SetSweep(*window, key, QStringLiteral("300"), QStringLiteral("600"), 4);
    QVERIFY(window->StartSweep());
    // Lets the first sweep's queued points and its end through; the window must drop them.
    QCoreApplication::processEvents();
    const TLineSweepOutcome& outcome = window->SweepOutcome();
    // Four slots, none filled: nothing of the first sweep got in.
    QCOMPARE(outcome.Points.size(), std::size_t{4});
    QVERIFY(std::none_of(outcome.Points.begin(), outcome.Points.end(),
                         [](const auto& point) { return point.has_value(); }));
    QVERIFY(!window->Part(LinePart::SweepRun)->isEnabled());
    QCOMPARE(window->Part(LinePart::SweepProgress)->value(), 0);
    QCOMPARE(window->Part(LinePart::SweepStatus)->text(), QStringLiteral("Running 4 marches on every core\u2026"));

    *release = true;
    QTRY_VERIFY_WITH_TIMEOUT(window->Part(LinePart::SweepRun)->isEnabled(), AnswerTimeoutMs);
    QCOMPARE(window->Part(LinePart::SweepStatus)->text(), QStringLiteral("4 marches"));
    QCOMPARE(window->Part(LinePart::SweepProgress)->value(), 4);
    const ChartSeries& mean = window->Part(LinePart::SweepChart)->CurrentChart().series.at(2);
    QCOMPARE(mean.points.size(), std::size_t{4});
    // Every point is the second sweep's own, 300 + 100k for k from 0 to 3.
    for (std::size_t k = 0; k < 4; ++k)
        QCOMPARE(mean.points[k].x(), 300.0 + 100.0 * static_cast<double>(k));
}

void LineWindowTest::aLibraryMaterialReplacesTheValuesAndUndoes()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const std::string before = Text(window->Line());
    QCOMPARE(window->Part(LinePart::Material)->currentText(), QStringLiteral("custom"));
    // MatchFixedString matches regardless of case; an index above 0 means copper is not the first
    // entry.
    const int copper = window->Part(LinePart::Material)->findText(QStringLiteral("copper"), Qt::MatchFixedString);
    QVERIFY(copper > 0);
    window->Part(LinePart::Material)->setCurrentIndex(copper);
    // The line records the library material; its case is not compared.
    QCOMPARE(QString::fromStdString(window->Line().Material.Library).toLower(), QStringLiteral("copper"));
    WaitForAnswers();
    // Copper's tables: its properties change with temperature, so no exact series.
    QVERIFY(window->Answers()->NoExact);
    // A value typed replaces that property's table.
    QLineEdit* density = window->Part(LinePart::Field("material.density"));
    density->selectAll();
    QTest::keyClicks(density, QStringLiteral("8900"));
    // Typing a density empties that property's table and sets the value.
    QVERIFY(window->Line().Material.DensityTable.Empty());
    QCOMPARE(window->Line().Material.Density.Si, 8900.0);
    // Two undos: one for the density typed, one for the material chosen.
    window->Part(LinePart::Undo)->trigger();
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(Text(window->Line()), before);
    QCOMPARE(window->Part(LinePart::Material)->currentText(), QStringLiteral("custom"));
}

// Tab goes from the target through the answers and the solve, the inputs
// from the top, into the zone table (where it moves from cell to cell),
// and from the zone commands (those that can be used) through the charts'
// tabs back to the target.
void LineWindowTest::theTabKeyGoesThroughTheWindowInItsOrder()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    // A widget's name for the tab order: a tab bar by its owner's name, otherwise the object name,
    // a button's text without its &s, or the class.
    auto name = [](const QWidget* widget) {
        if (!widget)
            return QStringLiteral("nothing");
        if (qobject_cast<const QTabBar*>(widget))
            return widget->parentWidget()->objectName() + QStringLiteral(" tabs");
        if (!widget->objectName().isEmpty())
            return widget->objectName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            return button->text().remove(QLatin1Char('&'));
        return QString::fromLatin1(widget->metaObject()->className());
    };
    // The names Tab reaches from first until last, both included.
    auto walk = [&](QWidget* first, const QWidget* last) {
        first->setFocus();
        QStringList order{name(first)};
        // At most 30 presses, so a cycle that never reaches the last widget still ends; the
        // seventeen expected names fit well within that.
        for (int step = 0; step < 30 && QApplication::focusWidget() != last; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << name(QApplication::focusWidget());
        }
        return order;
    };
    QLineEdit* target = window->Part(LinePart::Target);
    QCOMPARE(
        walk(target, window->Part(LinePart::ZoneTable)),
        (QStringList{QStringLiteral("answers.target"), QStringLiteral("answers.text"), QStringLiteral("solve.unknown"),
                     QStringLiteral("solve.quantity"), QStringLiteral("solve.start"), QStringLiteral("inputs.units"),
                     QStringLiteral("wire.diameter"), QStringLiteral("wire.initial_temperature"),
                     QStringLiteral("wire.speed"), QStringLiteral("section.kind"), QStringLiteral("inputs.material"),
                     QStringLiteral("material.density"), QStringLiteral("material.specific_heat"),
                     QStringLiteral("material.conductivity"), QStringLiteral("inputs.scheme"),
                     QStringLiteral("solver.tolerance"), QStringLiteral("zones.table")}));
    // The zone commands' buttons are their actions' in the panel.
    QAbstractButton* add = nullptr;
    // The buttons an action is shown on; the last button found is taken.
    for (QObject* shown : window->Part(LinePart::AddZone)->associatedObjects())
        if (auto* button = qobject_cast<QAbstractButton*>(shown))
            add = button;
    QVERIFY(add);
    // From Add zone back round to the target, through the commands that can be used and the
    // charts' tab bar.
    QCOMPARE(walk(add, target),
             (QStringList{QStringLiteral("Add zone"), QStringLiteral("Duplicate zone"), QStringLiteral("Remove zone"),
                          QStringLiteral("Move zone down"), QStringLiteral("Coefficient\u2026"),
                          QStringLiteral("charts tabs"), QStringLiteral("answers.target")}));
}

void LineWindowTest::resultsViewerOpensTheRunAsAOneZoneLine()
{
    // A run with the main window's defaults, written to the scratch folder.
    const TInputConditions conditions = DefaultRun(scratch->FilePath(QStringLiteral("result.txt")));
    QCOMPARE(RunCheckedCalculation(conditions).Outcome, RunOutcome::Completed);
    TResultsViewer* viewer = OpenResultsViewer(scratch->FilePath(QStringLiteral("result.txt")), nullptr);
    QVERIFY(viewer);
    // Top-level widgets before the click, so the new line window is the one not among them.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    QTest::mouseClick(viewer->OpenAsLineButton, Qt::LeftButton);
    TLineWindow* opened = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* line = qobject_cast<TLineWindow*>(widget); line && !before.contains(widget))
            opened = line;
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QVERIFY(opened->windowTitle().contains(QStringLiteral("result.txt")));
    const TLine& line = opened->Line();
    // A line made from a run: the classic scheme, one zone, the run's layers and speed.
    QCOMPARE(line.Solver.Scheme, TScheme::Classic);
    QCOMPARE(line.Zones.size(), std::size_t{1});
    QCOMPARE(line.Solver.Layers, conditions.Layers);
    QCOMPARE(ValueIn(line.Wire.Speed, *FindUnit(TQuantityKind::Speed, "m/min")), conditions.Speed);
    // The coefficient keeps the results file's calorie unit.
    QCOMPARE(QString::fromUtf8(line.Zones[0].HeatTransferCoefficient.Unit->Spelling),
             QStringLiteral("cal/(cm2 s \u00B0C)"));
    QVERIFY(!opened->Modified());
    // Waits on the opened window, not the test's own.
    QTRY_VERIFY_WITH_TIMEOUT(!opened->AnswersPending(), AnswerTimeoutMs);
    // The line's table is the file's, to the file's digits.
    const TResultFileContents& contents = viewer->Contents();
    const std::vector<TLineRow>& rows = opened->Answers()->Result.Rows;
    QCOMPARE(rows.size(), contents.Rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Rows compared as formatted to the file's digits with its decimal separator; the file's Z
        // is 100 times the line's, so 0.05 gives 5.0.
        QCOMPARE(FormatFixed(5, 1, rows[r].Mean, contents.DecimalSeparator),
                 FormatFixed(5, 1, contents.Rows[r].TAV, contents.DecimalSeparator));
        QCOMPARE(FormatFixed(5, 1, rows[r].Z * 100.0, contents.DecimalSeparator),
                 FormatFixed(5, 1, contents.Rows[r].Z, contents.DecimalSeparator));
    }
    // Both closed here; cleanup then deletes them.
    opened->close();
    viewer->close();
    QVERIFY(sink->messages.empty());
}

QTEST_MAIN(LineWindowTest)
#include "LineWindowTest.moc"
