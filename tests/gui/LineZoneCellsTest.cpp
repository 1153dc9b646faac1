// The zone table's cells as a user types into them, offscreen with the real
// widgets: Tab from a renamed zone goes on along its row; a coefficient
// typed as its cell shows it reads as its model (a correlation, the cross
// flow with its air speed, the table the zone holds); a refusal leaves
// the cell's own text and Undo to get out of it; and the coefficient's
// editor gives every model, each one undoable step. No modal box is
// expected: the watchdog fails a test that opens one.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "line/Correlations.h"
#include "platform/DecimalSymbol.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/CoefficientEditor.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineWindowFields.h"
#include "ui/line/LineZoneModel.h"
#include "ui/line/LineZonesPanel.h"

namespace {

// Upper bound for WaitForAnswers: the QTRY macro turns the event loop and polls AnswersPending
// until it is false, recording a failure if 10 000 ms pass first.
constexpr int AnswerTimeoutMs = 10000;

// Both paths are turned into QString once, at static initialisation; Fibre is the line most tests
// open, SteelRod is used only by the refusal test.
const QString Fibre = QString::fromStdString(FibreLinePath().string());
const QString SteelRod = QString::fromStdString(ExampleLinePath("steel-rod").string());

// Column indices are looked up by key through ZoneColumnOf rather than written as numbers, so each
// test names the column it types into.
const int NameColumn = ZoneColumnOf("name");
const int CoefficientColumn = ZoneColumnOf("heat_transfer_coefficient");

// The model behind the window's zone table; every cell read and write in these tests goes through
// it.
TLineZoneModel* Zones(const TLineWindow& window) { return window.Part(LinePart::ZoneModel); }

// Rows are zones counted from zero, so zone 1 is the second zone, the one the tests call the
// trough.
QModelIndex Cell(const TLineWindow& window, int zone, int column) { return Zones(window)->index(zone, column); }

// The DisplayRole text, which is what the cell shows and not necessarily what was typed into it.
QString Shown(const TLineWindow& window, int zone, int column)
{
    return Cell(window, zone, column).data(Qt::DisplayRole).toString();
}

// Goes straight to setData with EditRole, bypassing keyboard and delegate; true does not mean the
// line changed, since a refused text also returns true and is reported through CellProblem
// instead.
bool Type(const TLineWindow& window, int zone, int column, const QString& text)
{
    return Zones(window)->setData(Cell(window, zone, column), text, Qt::EditRole);
}

// The fibre's line with the trough's coefficient a table against the surface temperature.
TLine TableLine()
{
    // The line is read from the fibre's file on disk each time, so every caller gets its own copy
    // to change.
    const TLineFileReading fibre = ReadLineFile(FibreLinePath().string());
    TLine line = *fibre.Line;
    // Zone 1 is switched to a surface table and its constant coefficient is zeroed, so only the
    // table carries a value.
    line.Zones[1].CoefficientModel = TCoefficientModel::SurfaceTable;
    line.Zones[1].HeatTransferCoefficient = QuantityFromSi(0.0, TQuantityKind::HeatTransferCoefficient);
    // The first vector is temperatures in kelvin, the second coefficients in W/(m²·K); the editor
    // test shows 300 K as 300 − 273.15 = 26.85 °C.
    line.Zones[1].CoefficientTable = {{300.0, 373.15}, {900.0, 2400.0}};
    return line;
}

// The warnings Qt gives while a test runs.
QStringList warnings;
// Only warnings are collected; while this handler is installed, every other message type is
// dropped rather than passed on. It is a plain function writing a global because
// qInstallMessageHandler takes a function pointer, which cannot capture.
void KeepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

} // namespace

// QtTest runs each private slot as a test, calling init before and cleanup after each one; a slot
// with a _data partner runs once per row that partner adds.
class LineZoneCellsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Releases the decimal symbol pinned to '.' in initTestCase, once, after the last test.
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void init();
    void cleanup();

    void tabFromARenamedZoneTypesIntoTheNextCellsOfItsRow();
    void aCoefficientTypedAsTheCellShowsItReadsAsItsModel_data();
    void aCoefficientTypedAsTheCellShowsItReadsAsItsModel();
    void aTableTypedByItsNameKeepsTheZonesTable();
    void afterARefusalTheCellsOwnTextReadsAndUndoTakesTheRefusalBack();
    void theCoefficientsEditorGivesEveryModel_data();
    void theCoefficientsEditorGivesEveryModel();
    void theEditorsTableSaysWhyItCannotBeUsed();
    void theEditorsChoiceIsOneUndoableChange();
    void anUnusualCellIsMarkedWithItsReason();

private:
    // Called after every change whose answers a test checks; a timeout records the failure in the
    // current test.
    void WaitForAnswers() { QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs); }

    // A temporary folder that receives the user-scope settings for the whole run, so the real
    // user's settings are neither read nor written; the folder goes when the pointer is released.
    std::unique_ptr<QTemporaryDir> settings;
    // A fresh watchdog per test, so each test's list of unexpected modal windows starts empty.
    std::unique_ptr<TModalWatchdog> watchdog;
    // A fresh window per test, so no undo history, line or modified flag carries over between
    // tests.
    std::unique_ptr<TLineWindow> window;
};

void LineZoneCellsTest::initTestCase()
{
    // Pins the decimal point, so typed texts such as "0.7 m" and "120 m/min" read the same
    // whatever the machine's locale.
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    // Points user-scope native settings at the temporary folder; it must come before any window
    // reads its settings, which is why it is in initTestCase.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineZoneCellsTest::init()
{
    // The watchdog is made before the window, so it is already present while the window is built
    // and shown.
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    // Answers the unsaved-changes question with Discard, so a test that leaves the line modified
    // is not held up when the window is replaced or closed.
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void LineZoneCellsTest::cleanup()
{
    // Fails the test if any unexpected modal window was seen, and lists them in the message.
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    window.reset();
    // Flushes deleteLater requests left by the window before the watchdog goes, so the watchdog is
    // released only after the window and its deferred deletions are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    watchdog.reset();
}

// Rename zone 3, Tab, "0.7 m", Tab, "20", Tab, "30", Enter: the row takes
// each, and nothing else changes (the target above all).
void LineZoneCellsTest::tabFromARenamedZoneTypesIntoTheNextCellsOfItsRow()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    QTableView* table = window->Part(LinePart::ZoneTable);
    // Key clicks and focusWidget are only meaningful for the active window, so the window is made
    // active before typing.
    QApplication::setActiveWindow(window.get());
    table->setFocus();
    // Row 2 is the third zone; F2 below opens the editor on this name cell.
    table->setCurrentIndex(Cell(*window, 2, NameColumn));
    warnings.clear();
    // Collects Qt's warnings only around the typing; the previous handler is put back before the
    // check below, because a failing QVERIFY2 returns at once and would leave this handler
    // installed.
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
    QTest::keyClick(table, Qt::Key_F2);
    // Each step expects a line editor to have focus, selects all of its text with Ctrl+A so the
    // typed text replaces it, then presses Tab or Return; a failing QVERIFY in here returns only
    // from the lambda.
    auto typeInto = [](const QString& text, Qt::Key then) {
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, then);
    };
    // Tab commits the name and moves along the row; as the checks below show, the next three cells
    // are length, heat transfer coefficient and ambient temperature.
    typeInto(QStringLiteral("cooling air"), Qt::Key_Tab);
    typeInto(QStringLiteral("0.7 m"), Qt::Key_Tab);
    // A bare "20" reads as 20 W/(m²·K), the SI value checked below.
    typeInto(QStringLiteral("20"), Qt::Key_Tab);
    typeInto(QStringLiteral("30"), Qt::Key_Return);
    // Return commits from the event loop.
    QTRY_VERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()) ||
                QApplication::focusWidget()->parentWidget() != table->viewport());
    qInstallMessageHandler(previous);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QStringLiteral("; "))));
    const TZone& zone = window->Line().Zones[2];
    QCOMPARE(QString::fromStdString(zone.Name), QStringLiteral("cooling air"));
    QCOMPARE(zone.Length.Si, 0.7);
    QCOMPARE(zone.HeatTransferCoefficient.Si, 20.0);
    // A bare "30" in the ambient column reads as 30 °C.
    QCOMPARE(ValueIn(zone.AmbientTemperature, Units::Celsius), 30.0);
    QVERIFY(window->Part(LinePart::Target)->text().isEmpty());
    // Four edits, four undo steps: Tab and Return each committed one cell.
    QCOMPARE(window->UndoStack()->count(), 4);
}

void LineZoneCellsTest::aCoefficientTypedAsTheCellShowsItReadsAsItsModel_data()
{
    // The typed text, the expected model as an int (QtTest columns need a registered type; int
    // avoids registering the enum), and the air speed in m/s, 0 when the model has none.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("model");
    QTest::addColumn<double>("airSpeed");
    const auto model = [](TCoefficientModel m) { return static_cast<int>(m); };
    const auto name = [](TCoefficientModel m) { return QString::fromUtf8(CoefficientModelName(m)); };
    // Each model is tried both as a plain lowercase phrase and as the exact name the cell shows.
    QTest::newRow("natural convection") << QStringLiteral("natural convection")
                                        << model(TCoefficientModel::NaturalConvection) << 0.0;
    QTest::newRow("natural convection as shown")
        << name(TCoefficientModel::NaturalConvection) << model(TCoefficientModel::NaturalConvection) << 0.0;
    QTest::newRow("axial flow") << QStringLiteral("axial flow") << model(TCoefficientModel::AxialFlow) << 0.0;
    QTest::newRow("axial flow as shown") << name(TCoefficientModel::AxialFlow) << model(TCoefficientModel::AxialFlow)
                                         << 0.0;
    QTest::newRow("cross flow") << QStringLiteral("cross flow 5 m/s") << model(TCoefficientModel::CrossFlow) << 5.0;
    // 120 m/min is 120 / 60 = 2 m/s, the airSpeed expected for this row.
    QTest::newRow("cross flow as shown") << name(TCoefficientModel::CrossFlow) + QStringLiteral(" at 120 m/min")
                                         << model(TCoefficientModel::CrossFlow) << 2.0;
}

// Over the trough's constant: the model, its text in the cell, that text
// read back with no change, and Undo back to the constant.
void LineZoneCellsTest::aCoefficientTypedAsTheCellShowsItReadsAsItsModel()
{
    QFETCH(QString, typed);
    QFETCH(int, model);
    QFETCH(double, airSpeed);
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    // The whole line written to text, so that after Undo it can be compared character for
    // character.
    const std::string before = WriteLineText(window->Line());
    const QString constant = Shown(*window, 1, CoefficientColumn);
    QVERIFY(Type(*window, 1, CoefficientColumn, typed));
    QVERIFY2(Zones(*window)->CellProblem(1, CoefficientColumn).isEmpty(),
             qPrintable(Zones(*window)->CellProblem(1, CoefficientColumn)));
    const TZone& zone = window->Line().Zones[1];
    QCOMPARE(static_cast<int>(zone.CoefficientModel), model);
    // AirSpeed is optional; a model without one is compared as 0.0.
    QCOMPARE(zone.AirSpeed ? zone.AirSpeed->Si : 0.0, airSpeed);
    const QString shown = Shown(*window, 1, CoefficientColumn);
    // The cell's text must match what CoefficientFieldText gives for the zone in the units as
    // written, so the cell and the field helpers agree.
    QCOMPARE(shown, CoefficientFieldText(zone, TUnitSystem::AsWritten));
    QVERIFY(shown.startsWith(QString::fromUtf8(CoefficientModelName(zone.CoefficientModel))));
    WaitForAnswers();
    // StaleReason is printed on failure, saying what left the answers stale.
    QVERIFY2(!window->AnswersStale(), qPrintable(window->StaleReason()));
    // The cell's text typed again: no change, no mark.
    const std::string after = WriteLineText(window->Line());
    // The step count is kept so the re-typed text can be shown to add no undo step.
    const int steps = window->UndoStack()->count();
    Type(*window, 1, CoefficientColumn, shown);
    QCOMPARE(WriteLineText(window->Line()), after);
    QCOMPARE(window->UndoStack()->count(), steps);
    // No BackgroundRole value means the cell carries no highlight.
    QVERIFY(!Cell(*window, 1, CoefficientColumn).data(Qt::BackgroundRole).isValid());
    // One Undo undoes the whole change of model and air speed, so the typed coefficient was a
    // single step.
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(WriteLineText(window->Line()), before);
    QCOMPARE(Shown(*window, 1, CoefficientColumn), constant);
}

void LineZoneCellsTest::aTableTypedByItsNameKeepsTheZonesTable()
{
    // The table line is adopted from memory rather than opened from a file; the string passed
    // along with it is free text.
    window->Adopt(TableLine(), QStringLiteral("a test"));
    WaitForAnswers();
    const QString name = QString::fromUtf8(CoefficientModelName(TCoefficientModel::SurfaceTable));
    // A zone on a surface table shows only the model's name in its cell, not the points.
    QCOMPARE(Shown(*window, 1, CoefficientColumn), name);
    const std::string before = WriteLineText(window->Line());
    // Both a short word and the name in capitals must read as the table model while keeping the
    // zone's points unchanged.
    for (const QString& typed : {QStringLiteral("table"), name.toUpper()}) {
        QVERIFY(Type(*window, 1, CoefficientColumn, typed));
        QVERIFY2(Zones(*window)->CellProblem(1, CoefficientColumn).isEmpty(),
                 qPrintable(Zones(*window)->CellProblem(1, CoefficientColumn)));
        QCOMPARE(WriteLineText(window->Line()), before);
        QCOMPARE(Shown(*window, 1, CoefficientColumn), name);
    }
    // Typing a zone's current table model by name leaves the window unmodified.
    QVERIFY(!window->Modified());
    // A zone without a table has none to keep, and says so in place.
    QVERIFY(Type(*window, 0, CoefficientColumn, name));
    QVERIFY(Zones(*window)->CellProblem(0, CoefficientColumn).contains(QStringLiteral("no table")));
    QCOMPARE(WriteLineText(window->Line()), before);
}

// The steel rod's air zone, natural convection: a text after the name is
// refused with the reason in place; the cell's own text then reads again,
// and Undo (available throughout) takes the refusal back off the cell.
void LineZoneCellsTest::afterARefusalTheCellsOwnTextReadsAndUndoTakesTheRefusalBack()
{
    QVERIFY(window->Open(SteelRod));
    WaitForAnswers();
    const QString own = Shown(*window, 0, CoefficientColumn);
    QCOMPARE(own, QString::fromUtf8(CoefficientModelName(TCoefficientModel::NaturalConvection)));
    const std::string before = WriteLineText(window->Line());
    QAction* undo = window->Part(LinePart::Undo);
    // A number after the name is refused, yet setData returns true: the refusal is reported in the
    // cell, not by the return value.
    QVERIFY(Type(*window, 0, CoefficientColumn, QStringLiteral("natural convection 5")));
    QVERIFY(Zones(*window)->CellProblem(0, CoefficientColumn).contains(QStringLiteral("nothing follows")));
    // The refused text stays in the cell, so the user can correct it in place.
    QCOMPARE(Shown(*window, 0, CoefficientColumn), QStringLiteral("natural convection 5"));
    WaitForAnswers();
    // While a refused text stands, the answers are marked stale.
    QVERIFY(window->AnswersStale());
    // The refusal itself is an undo step, so Undo is enabled before the line has changed.
    QVERIFY(undo->isEnabled());

    // Typing the cell's own text clears the problem without changing the line.
    QVERIFY(Type(*window, 0, CoefficientColumn, own));
    QVERIFY(Zones(*window)->CellProblem(0, CoefficientColumn).isEmpty());
    QCOMPARE(WriteLineText(window->Line()), before);
    WaitForAnswers();
    QVERIFY2(!window->AnswersStale(), qPrintable(window->StaleReason()));
    // Undo: the refused text again, then the cell's own, and nothing of the line changed.
    undo->trigger();
    QCOMPARE(Shown(*window, 0, CoefficientColumn), QStringLiteral("natural convection 5"));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(Shown(*window, 0, CoefficientColumn), own);
    QVERIFY(Zones(*window)->CellProblem(0, CoefficientColumn).isEmpty());
    // Two undo steps were recorded, the refusal and its clearing; after both, nothing is left to
    // undo.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!window->Modified());
    WaitForAnswers();
    QVERIFY(!window->AnswersStale());
}

void LineZoneCellsTest::theCoefficientsEditorGivesEveryModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("airSpeed");
    QTest::addColumn<QString>("why"); // a part of the reason, empty when it can be used
    const auto model = [](TCoefficientModel m) { return static_cast<int>(m); };
    // "120 W/(m²·K)" reads as 120 in SI units, the value checked below.
    QTest::newRow("constant") << model(TCoefficientModel::Constant) << QStringLiteral("120 W/(m²·K)") << QString()
                              << QString();
    // A constant that does not read is refused with a reason that quotes the text itself.
    QTest::newRow("constant that does not read")
        << model(TCoefficientModel::Constant) << QStringLiteral("much") << QString() << QStringLiteral("much");
    QTest::newRow("natural convection") << model(TCoefficientModel::NaturalConvection) << QString() << QString()
                                        << QString();
    QTest::newRow("cross flow") << model(TCoefficientModel::CrossFlow) << QString() << QStringLiteral("3 m/s")
                                << QString();
    QTest::newRow("cross flow without a speed")
        << model(TCoefficientModel::CrossFlow) << QString() << QString() << QStringLiteral("speed of the air");
    // A mass where a speed belongs is refused, naming the air speed.
    QTest::newRow("cross flow at a mass")
        << model(TCoefficientModel::CrossFlow) << QString() << QStringLiteral("3 kg") << QStringLiteral("air speed");
    QTest::newRow("axial flow") << model(TCoefficientModel::AxialFlow) << QString() << QString() << QString();
}

void LineZoneCellsTest::theCoefficientsEditorGivesEveryModel()
{
    QFETCH(int, model);
    QFETCH(QString, constant);
    QFETCH(QString, airSpeed);
    QFETCH(QString, why);
    // No WaitForAnswers here, since the editor only reads the line it is given.
    QVERIFY(window->Open(Fibre));
    // The editor edits a copy of zone 1 in the units as written; the window is only its parent
    // widget.
    TCoefficientEditor editor(window->Line(), 1, TUnitSystem::AsWritten, window.get());
    editor.show();
    // Each part of the editor is found by its object name from CoefficientPart.
    auto* models = editor.findChild<QComboBox*>(QString::fromLatin1(CoefficientPart::Model));
    QCOMPARE(models->currentText(), QString::fromUtf8(CoefficientModelName(TCoefficientModel::Constant)));
    // The model is picked by its display name, as a user picks it from the list.
    models->setCurrentText(QString::fromUtf8(CoefficientModelName(static_cast<TCoefficientModel>(model))));
    if (!constant.isEmpty())
        editor.findChild<QLineEdit*>(QString::fromLatin1(CoefficientPart::Constant))->setText(constant);
    // The air speed is always set, even to empty, so rows with no speed really test a missing one.
    editor.findChild<QLineEdit*>(QString::fromLatin1(CoefficientPart::AirSpeed))->setText(airSpeed);
    auto* ok = editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // The label is read straight after the edits, with no turn of the event loop, so it has to
    // follow each setText as it happens.
    const QString problem = editor.findChild<QLabel*>(QString::fromLatin1(CoefficientPart::Problem))->text();
    // A row with a reason must show it, disable OK and give no choice; the row ends there.
    if (!why.isEmpty()) {
        QVERIFY2(problem.contains(why), qPrintable(problem));
        QVERIFY(!ok->isEnabled());
        QVERIFY(!editor.Chosen());
        return;
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(ok->isEnabled());
    const std::optional<TZone> chosen = editor.Chosen();
    QVERIFY(chosen);
    QCOMPARE(static_cast<int>(chosen->CoefficientModel), model);
    // The only speed given in an accepted row is "3 m/s", hence 3.0.
    QCOMPARE(chosen->AirSpeed ? chosen->AirSpeed->Si : 0.0, airSpeed.isEmpty() ? 0.0 : 3.0);
    // With no constant typed, the chosen zone's constant is expected to be 0 even though zone 1
    // started with one.
    QCOMPARE(chosen->HeatTransferCoefficient.Si, constant.isEmpty() ? 0.0 : 120.0);
    // The editor changes only the coefficient, so the zone's name comes back as it was.
    QCOMPARE(chosen->Name, window->Line().Zones[1].Name);
}

// The table's points typed as a user types them (a bare number in °C and
// in W/(m²·K), or with a unit); temperatures that do not increase, a cell
// that does not read and no point at all are refused, saying why.
void LineZoneCellsTest::theEditorsTableSaysWhyItCannotBeUsed()
{
    // No WaitForAnswers: only the editor is exercised, not the window's answers.
    window->Adopt(TableLine(), QStringLiteral("a test"));
    TCoefficientEditor editor(window->Line(), 1, TUnitSystem::AsWritten, window.get());
    editor.show();
    auto* table = editor.findChild<QTableWidget*>(QString::fromLatin1(CoefficientPart::Table));
    auto* problem = editor.findChild<QLabel*>(QString::fromLatin1(CoefficientPart::Problem));
    auto* add = editor.findChild<QPushButton*>(QString::fromLatin1(CoefficientPart::AddPoint));
    auto* remove = editor.findChild<QPushButton*>(QString::fromLatin1(CoefficientPart::RemovePoint));
    // The zone's table as it is, untouched: the same points, bit for bit.
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(editor.Chosen());
    QCOMPARE(editor.Chosen()->CoefficientTable, window->Line().Zones[1].CoefficientTable);
    // 300 K shows as 300 − 273.15 = 26.85 °C, written out to all its binary digits as
    // 26.850000000000023.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("26.850000000000023"));
    // Adds a third, empty point as row 2 of the editor's table.
    add->click();
    // A bare 50 reads as 50 °C = 323.15 K, below the 373.15 K of point 2, so the temperatures no
    // longer increase.
    table->item(2, 0)->setText(QStringLiteral("50"));
    table->item(2, 1)->setText(QStringLiteral("10"));
    QVERIFY2(problem->text().contains(QStringLiteral("must increase")), qPrintable(problem->text()));
    QVERIFY(!editor.Chosen());
    // 400 K puts the order right, leaving "lots" as the only problem; its message begins with the
    // one-based point number and the h column.
    table->item(2, 0)->setText(QStringLiteral("400 K"));
    table->item(2, 1)->setText(QStringLiteral("lots"));
    QVERIFY2(problem->text().startsWith(QStringLiteral("point 3 h")), qPrintable(problem->text()));
    table->item(2, 1)->setText(QStringLiteral("2500 W/(m²·K)"));
    QVERIFY2(problem->text().isEmpty(), qPrintable(problem->text()));
    // The third point, 400 K and 2500 W/(m²·K), is appended after the two untouched points.
    const TPropertyTable expected{{300.0, 373.15, 400.0}, {900.0, 2400.0, 2500.0}};
    QCOMPARE(editor.Chosen()->CoefficientTable, expected);
    // Three clicks remove all three points, leaving a table with nothing in it.
    for (int row = 0; row < 3; ++row)
        remove->click();
    QVERIFY2(problem->text().contains(QStringLiteral("no points")), qPrintable(problem->text()));
    QVERIFY(!editor.Chosen());
}

// Through the zones' Coefficient command and through the cell's editor:
// one change each, undone back to the line before, written and read back.
void LineZoneCellsTest::theEditorsChoiceIsOneUndoableChange()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    auto* panel = window->findChild<TLineZonesPanel*>();
    QVERIFY(panel);
    int asked = 0;
    // Replaces the panel's chooser so no modal editor opens: a hidden editor picks cross flow at a
    // bare "4", which is read as 4 m/s, and asked counts each call.
    panel->ChooseCoefficient = [this, &asked](const TLine& line, int zone, TUnitSystem units) {
        ++asked;
        TCoefficientEditor editor(line, zone, units, window.get());
        editor.findChild<QComboBox*>(QString::fromLatin1(CoefficientPart::Model))
            ->setCurrentText(QString::fromUtf8(CoefficientModelName(TCoefficientModel::CrossFlow)));
        editor.findChild<QLineEdit*>(QString::fromLatin1(CoefficientPart::AirSpeed))->setText(QStringLiteral("4"));
        return editor.Chosen();
    };
    const std::string before = WriteLineText(window->Line());
    QTableView* table = window->Part(LinePart::ZoneTable);
    // The current row decides which zone the Coefficient command acts on.
    table->setCurrentIndex(Cell(*window, 2, NameColumn));
    window->findChild<QAction*>(QString::fromStdString(ZoneCoefficientPart.Name))->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(window->Line().Zones[2].CoefficientModel, TCoefficientModel::CrossFlow);
    QCOMPARE(window->Line().Zones[2].AirSpeed->Si, 4.0);
    // The model and air speed arrive together as one undo step.
    QCOMPARE(window->UndoStack()->count(), 1);
    // Writing the line and reading that text back must keep the model and the speed.
    const TLineFileReading written = ReadLineText(WriteLineText(window->Line()));
    QVERIFY(written.Line);
    QCOMPARE(written.Line->Zones[2].CoefficientModel, TCoefficientModel::CrossFlow);
    QCOMPARE(written.Line->Zones[2].AirSpeed->Si, 4.0);
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(WriteLineText(window->Line()), before);

    // The h cell's editor offers the same.
    QApplication::setActiveWindow(window.get());
    table->setFocus();
    table->setCurrentIndex(Cell(*window, 0, CoefficientColumn));
    QTest::keyClick(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // The line editor carries an action named for the cell's coefficient chooser; triggering it
    // calls the same ChooseCoefficient stub for zone 0.
    QAction* more = editor->findChild<QAction*>(QStringLiteral("zones.cell coefficient"));
    QVERIFY(more);
    more->trigger();
    QCOMPARE(asked, 2);
    QCOMPARE(window->Line().Zones[0].CoefficientModel, TCoefficientModel::CrossFlow);
    // Still one: QUndoStack drops the undone command when a new one is pushed, so the count goes
    // from 1 back to 1.
    QCOMPARE(window->UndoStack()->count(), 1);
    // Flushing deferred deletions lets the closed cell editor go before the focus check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()) ||
            QApplication::focusWidget()->parentWidget() != table->viewport());
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(WriteLineText(window->Line()), before);
}

// 20 000 m typed as a zone's length (metres for millimetres): far above
// the usual 10 km, so the cell wears the fields' warning sign and says why,
// and a usual value takes the sign away.
void LineZoneCellsTest::anUnusualCellIsMarkedWithItsReason()
{
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
    const int length = ZoneColumnOf("length");
    // No decoration on the length cell before the edit.
    QVERIFY(Cell(*window, 1, length).data(Qt::DecorationRole).isNull());
    QVERIFY(Type(*window, 1, length, QStringLiteral("20000 m")));
    // The warning sign is checked only once the answers have arrived.
    WaitForAnswers();
    const QString tip = Cell(*window, 1, length).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("unusual")), qPrintable(tip));
    // The warning sign is an icon in the DecorationRole.
    QVERIFY(Cell(*window, 1, length).data(Qt::DecorationRole).canConvert<QIcon>());
    QVERIFY(Type(*window, 1, length, QStringLiteral("2 m")));
    WaitForAnswers();
    QVERIFY(Cell(*window, 1, length).data(Qt::DecorationRole).isNull());
}
// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(LineZoneCellsTest)
#include "LineZoneCellsTest.moc"
