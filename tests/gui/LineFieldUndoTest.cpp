// Undo from inside the line window's fields, offscreen with the real
// widgets and keys: Ctrl+Z in a field undoes the field's own typing, then
// goes on to the window's edits of the line; Ctrl+Shift+Z and Ctrl+Y redo
// the same way back; a cell's editor does the same; the target's edits are
// steps of the window's undo like the line's. No modal box is expected:
// the watchdog fails a test that opens one.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineZoneModel.h"

namespace {

constexpr int AnswerTimeoutMs = 10000;

const QString Fibre = QString::fromStdString(FibreLinePath().string());
const int CoefficientColumn = ZoneColumnOf("heat_transfer_coefficient");
const int LengthColumn = ZoneColumnOf("length");

void Press(QWidget* widget, const QKeySequence& keys)
{
    const QKeyCombination key = keys[0];
    QTest::keyClick(widget, key.key(), key.keyboardModifiers());
}

const QKeySequence Undo(Qt::CTRL | Qt::Key_Z);
const QKeySequence RedoShifted(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
const QKeySequence RedoY(Qt::CTRL | Qt::Key_Y);

} // namespace

class LineFieldUndoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void init();
    void cleanup();

    void ctrlZInAFieldUndoesItsTypingThenTheLinesEdits_data();
    void ctrlZInAFieldUndoesItsTypingThenTheLinesEdits();
    void theTypingOfAnEarlierVisitIsTheWindowsToUndo_data();
    void theTypingOfAnEarlierVisitIsTheWindowsToUndo();
    void ctrlZInACellsEditorUndoesItsTypingThenTheLinesEdits();
    void theTargetsEditsAreStepsOfTheWindowsUndo();
    void bothRedoKeysRedoOutsideAField_data();
    void bothRedoKeysRedoOutsideAField();

private:
    void WaitForAnswers() { QTRY_VERIFY_WITH_TIMEOUT(!window->AnswersPending(), AnswerTimeoutMs); }

    std::unique_ptr<QTemporaryDir> settings;
    std::unique_ptr<TModalWatchdog> watchdog;
    std::unique_ptr<TLineWindow> window;
};

void LineFieldUndoTest::initTestCase()
{
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineFieldUndoTest::init()
{
    watchdog = std::make_unique<TModalWatchdog>();
    window = std::make_unique<TLineWindow>();
    window->AskUnsaved = [](const QString&) { return TUnsavedChoice::Discard; };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    QVERIFY(window->Open(Fibre));
    WaitForAnswers();
}

void LineFieldUndoTest::cleanup()
{
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    watchdog.reset();
}

void LineFieldUndoTest::ctrlZInAFieldUndoesItsTypingThenTheLinesEdits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QKeySequence>("redo");
    QTest::newRow("diameter, Ctrl+Shift+Z")
        << QStringLiteral("wire.diameter") << QStringLiteral("0.2 mm") << RedoShifted;
    QTest::newRow("speed, Ctrl+Y") << QStringLiteral("wire.speed") << QStringLiteral("80 m/min") << RedoY;
    QTest::newRow("tolerance, Ctrl+Y") << QStringLiteral("solver.tolerance") << QStringLiteral("0.05") << RedoY;
}

// An edit of the trough's h first, then typing in a field: Ctrl+Z gives
// the field back its text and the line its value, the next the trough's h
// back; the redoes retrace them; at either end the keys do nothing.
void LineFieldUndoTest::ctrlZInAFieldUndoesItsTypingThenTheLinesEdits()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QKeySequence, redo);
    auto* model = window->Part(LinePart::ZoneModel);
    const std::string read = WriteLineText(window->Line());
    QVERIFY(model->setData(model->index(1, CoefficientColumn), QStringLiteral("500"), Qt::EditRole));
    const std::string edited = WriteLineText(window->Line());
    QLineEdit* edit = window->Part(LinePart::Field(field.toStdString()));
    const QString shown = edit->text();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    const std::string typedLine = WriteLineText(window->Line());
    QVERIFY(typedLine != edited);
    QCOMPARE(window->UndoStack()->count(), 2);

    Press(edit, Undo);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(WriteLineText(window->Line()), edited);
    QCOMPARE(window->UndoStack()->index(), 1);
    Press(edit, Undo);
    QCOMPARE(WriteLineText(window->Line()), read);
    QCOMPARE(window->UndoStack()->index(), 0);
    Press(edit, Undo);
    QCOMPARE(WriteLineText(window->Line()), read);
    QCOMPARE(edit->text(), shown);

    Press(edit, redo);
    QCOMPARE(WriteLineText(window->Line()), edited);
    Press(edit, redo);
    QCOMPARE(edit->text(), typed);
    QCOMPARE(WriteLineText(window->Line()), typedLine);
    Press(edit, redo);
    QCOMPARE(WriteLineText(window->Line()), typedLine);
    QVERIFY(window->Modified());
}

void LineFieldUndoTest::theTypingOfAnEarlierVisitIsTheWindowsToUndo_data()
{
    QTest::addColumn<bool>("leaves");
    QTest::newRow("the field left and come back to") << true;
    QTest::newRow("Return in the field") << false;
}

// The diameter typed, the field left (or Return pressed in it), the trough's
// h edited: Ctrl+Z back in the diameter undoes the h, then the diameter,
// each once, and never toggles between them.
void LineFieldUndoTest::theTypingOfAnEarlierVisitIsTheWindowsToUndo()
{
    QFETCH(bool, leaves);
    auto* model = window->Part(LinePart::ZoneModel);
    const std::string read = WriteLineText(window->Line());
    QLineEdit* edit = window->Part(LinePart::Field("wire.diameter"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0.2 mm"));
    if (leaves)
        window->Part(LinePart::Field("wire.speed"))->setFocus();
    else
        QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    const std::string typed = WriteLineText(window->Line());
    QVERIFY(model->setData(model->index(1, CoefficientColumn), QStringLiteral("500"), Qt::EditRole));
    edit->setFocus();
    QCoreApplication::processEvents();
    Press(edit, Undo);
    QCOMPARE(WriteLineText(window->Line()), typed);
    Press(edit, Undo);
    QCOMPARE(WriteLineText(window->Line()), read);
    QCOMPARE(window->UndoStack()->index(), 0);
    Press(edit, Undo);
    QCOMPARE(WriteLineText(window->Line()), read);
    QCOMPARE(edit->text(), QStringLiteral("0.142 mm"));
}

// The trough's length typed in its cell's editor, not yet committed: Ctrl+Z
// undoes the typing, the next closes the editor and undoes the line's last
// edit, the trough's h.
void LineFieldUndoTest::ctrlZInACellsEditorUndoesItsTypingThenTheLinesEdits()
{
    auto* model = window->Part(LinePart::ZoneModel);
    const std::string read = WriteLineText(window->Line());
    QVERIFY(model->setData(model->index(1, CoefficientColumn), QStringLiteral("500"), Qt::EditRole));
    QTableView* table = window->Part(LinePart::ZoneTable);
    table->setFocus();
    table->setCurrentIndex(model->index(1, LengthColumn));
    const QString length = model->index(1, LengthColumn).data().toString();
    QTest::keyClick(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("3 m"));
    Press(editor, Undo);
    QCOMPARE(editor->text(), length);
    Press(editor, Undo);
    QCOMPARE(WriteLineText(window->Line()), read);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(model->index(1, LengthColumn).data().toString(), length);
    QVERIFY(QApplication::focusWidget() != editor);
}

// The target typed in its field is one step of the window's undo: undone
// and redone by the Edit menu from anywhere, by Ctrl+Z in the field after
// its own typing; the line is modified by it, and clean again undone.
void LineFieldUndoTest::theTargetsEditsAreStepsOfTheWindowsUndo()
{
    QLineEdit* target = window->Part(LinePart::Target);
    target->setFocus();
    QTest::keyClicks(target, QStringLiteral("65"));
    QCOMPARE(window->UndoStack()->count(), 1);
    QVERIFY(window->Modified());
    QLineEdit* speed = window->Part(LinePart::Field("wire.speed"));
    speed->setFocus();
    speed->selectAll();
    QTest::keyClicks(speed, QStringLiteral("1 m/s"));
    QCOMPARE(window->UndoStack()->count(), 2);
    window->Part(LinePart::Undo)->trigger();
    window->Part(LinePart::Undo)->trigger();
    QCOMPARE(target->text(), QString());
    QVERIFY(!window->Modified());
    window->Part(LinePart::Redo)->trigger();
    QCOMPARE(target->text(), QStringLiteral("65"));
    WaitForAnswers();
    QVERIFY(window->AnswersShown().contains(QStringLiteral("65")));

    // Typed again: the field's own typing first, then the step before it.
    target->setFocus();
    target->end(false);
    QTest::keyClicks(target, QStringLiteral("0"));
    QCOMPARE(target->text(), QStringLiteral("650"));
    Press(target, Undo);
    QCOMPARE(target->text(), QStringLiteral("65"));
    Press(target, Undo);
    QCOMPARE(target->text(), QString());
    QCOMPARE(window->UndoStack()->index(), 0);
    Press(target, RedoShifted);
    QCOMPARE(target->text(), QStringLiteral("65"));
}

void LineFieldUndoTest::bothRedoKeysRedoOutsideAField_data()
{
    QTest::addColumn<QKeySequence>("redo");
    QTest::newRow("Ctrl+Shift+Z") << RedoShifted;
    QTest::newRow("Ctrl+Y") << RedoY;
}

// With the zone table focused no field takes the keys: the menu's actions
// must answer to every key the platform binds, not just the first.
void LineFieldUndoTest::bothRedoKeysRedoOutsideAField()
{
    QFETCH(QKeySequence, redo);
    auto* model = window->Part(LinePart::ZoneModel);
    QVERIFY(model->setData(model->index(1, CoefficientColumn), QStringLiteral("500"), Qt::EditRole));
    const std::string edited = WriteLineText(window->Line());
    QTableView* table = window->Part(LinePart::ZoneTable);
    table->setFocus();
    QTRY_VERIFY(table->hasFocus());
    Press(table, Undo);
    QVERIFY(WriteLineText(window->Line()) != edited);
    Press(table, redo);
    QCOMPARE(WriteLineText(window->Line()), edited);
}

QTEST_MAIN(LineFieldUndoTest)
#include "LineFieldUndoTest.moc"
