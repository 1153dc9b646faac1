// The line window as its user meets it: the program's own start-up and
// message loop, the real question about unsaved changes, the real file
// dialogs and the real message boxes, each answered as a user would. A
// script polled from a timer inside the loop waits for each step's
// condition, then acts; a step that never comes fails the test and ends the
// loop instead of hanging it.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include "EventLoopScript.h"
#include "GuiTestSupport.h"
#include "tests/support/ExampleLines.h"
#include "platform/DecimalSymbol.h"
#include "report/LineFile.h"
#include "ui/main/Form1.h"
#include "ui/line/LineStartUp.h"
#include "ui/main/StartUp.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineWindowFields.h"
#include "ui/line/LineZoneModel.h"

namespace {

// The example line's path. Each test copies it into its scratch folder, and only the copy is
// opened or written.
const QString Fibre = QString::fromStdString(FibreLinePath().string());

QApplication& Application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// Null when no line window is open; conditions use this to tell whether the window has been made
// or has closed.
TLineWindow* Window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TLineWindow*>(widget))
            return window;
    return nullptr;
}

// The window is up, answered, and nothing modal is open.
TStep WindowUp()
{
    // A step with a condition only. The step that follows acts once the window is visible, nothing
    // modal is open and its answers are no longer pending.
    return {QStringLiteral("the line window shown and answered"), [] {
                TLineWindow* window = Window();
                return window && window->isVisible() && !QApplication::activeModalWidget() && !window->AnswersPending();
            }};
}

// Null unless the active modal widget has the given type and is visible, so a step waits for the
// dialog actually shown.
template <class Dialog>
Dialog* Open()
{
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Only a box whose text equals the question exactly satisfies a step, so another box that happens
// to be open does not.
QMessageBox* BoxSaying(const QString& text)
{
    auto* box = Open<QMessageBox>();
    return box && box->text() == text ? box : nullptr;
}

// A button of the box as the user clicks it.
void Click(QMessageBox* box, QMessageBox::StandardButton which)
{
    // With no box, or no such button on it, nothing is clicked and the script stays on its next
    // step. Otherwise the button gets a real mouse click.
    if (QAbstractButton* button = box ? box->button(which) : nullptr)
        QTest::mouseClick(button, Qt::LeftButton);
}

// The box is looked up again in the action rather than captured by the condition, so the action
// clicks whatever box is open at that moment.
TStep Answer(const QString& question, QMessageBox::StandardButton which)
{
    return {QStringLiteral("the box \"%1\"").arg(question), [question] { return BoxSaying(question) != nullptr; },
            [question, which] { Click(BoxSaying(question), which); }};
}

// The file dialog, given a file as a user types one and accepts.
TStep ChooseFile(const QString& what, const QString& path)
{
    // Any visible modal file dialog satisfies the condition. The action types into its name field,
    // found by object name, and presses Return instead of calling the dialog's own accept.
    return {what, [] { return Open<QFileDialog>() != nullptr; },
            [path] {
                // The whole path typed into the dialog's name field, then Return.
                auto* name = Open<QFileDialog>()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                name->setFocus();
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            }};
}

void EditTroughCoefficient()
{
    TLineZoneModel* zones = Window()->Part(LinePart::ZoneModel);
    // Edits row 1's coefficient cell through the model with EditRole, as the table's editor would.
    // Later checks expect an SI value of 500 from this text.
    zones->setData(zones->index(1, ZoneColumnOf("heat_transfer_coefficient")), QStringLiteral("500"), Qt::EditRole);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so a missing file compares as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LineEventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void init();
    // The scratch folder is released after each test function, and init makes a fresh one with a
    // fresh copy.
    void cleanup() { scratch.reset(); }

    void closingWithChangesAsksAndCancelKeepsTheWindow();
    void saveInTheCloseBoxAsksForAFileThenCloses();
    void newWithChangesAsksAndDiscardStartsAfresh();
    void anUnreadableFileFromTheOpenDialogSaysWhyInABox();
    void anUnreadableFileAtStartUpSaysWhyAndTheWindowOpens();
    void aFailedSaveSaysWhyInABoxAndKeepsTheChanges();
    void closingTheMainWindowAsksAboutALineWindowsChanges();

private:
    // Checks shared by every test's end: no failed step, every step reached, exit status 0, and no
    // line window left after the loop.
    void Verify(const TScript& script, int status);

    std::unique_ptr<TScratchFolder> scratch;
    std::unique_ptr<QTemporaryDir> settings;
    QString copy; // the example, copied where the test may write
};

void LineEventLoopTest::initTestCase()
{
    SetDecimalSymbol('.');
    settings = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings->path());
}

void LineEventLoopTest::init()
{
    // Each test gets its own folder and its own copy of the example, so a save in one test cannot
    // change what another test opens.
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    copy = scratch->FilePath(QStringLiteral("fibre.toml"));
    QVERIFY(QFile::copy(Fibre, copy));
}

void LineEventLoopTest::Verify(const TScript& script, int status)
{
    QVERIFY2(script.failures.isEmpty(), qPrintable(script.failures.join(QStringLiteral("; "))));
    QVERIFY2(script.Finished(), qPrintable(QStringLiteral("stopped before ") + script.Reached()));
    QCOMPARE(status, 0);
    QVERIFY(!Window());
}

void LineEventLoopTest::closingWithChangesAsksAndCancelKeepsTheWindow()
{
    // The bytes on disk before the run. Discarding at the end must leave the file as it was.
    const QByteArray before = FileBytes(copy);
    const QString question = QStringLiteral("Save the changes to fibre.toml?");
    TScript script;
    script.Add(WindowUp());
    // The condition is always true, so the edit and the close follow at once on the poll after
    // WindowUp's.
    script.Add({QStringLiteral("an edit"), [] { return true; },
                [] {
                    EditTroughCoefficient();
                    Window()->close();
                }});
    // Cancel must keep the window open. The next step checks that the window is still visible and
    // still modified.
    script.Add(Answer(question, QMessageBox::Cancel));
    script.Add({QStringLiteral("the window still there with its change"),
                [] { return !QApplication::activeModalWidget() && Window() && Window()->isVisible(); },
                [&script] {
                    if (!Window()->Modified())
                        script.Fail(QStringLiteral("the change was lost"));
                    Window()->close();
                }});
    // The second close asks the same question; Discard lets the window close and the loop end.
    script.Add(Answer(question, QMessageBox::Discard));
    Verify(script, RunLineWindow(Application(), {copy}));
    QCOMPARE(FileBytes(copy), before);
}

void LineEventLoopTest::saveInTheCloseBoxAsksForAFileThenCloses()
{
    // The name holds a space, so the typed path also tests that the dialog takes it whole.
    const QString saved = scratch->FilePath(QStringLiteral("new line.toml"));
    std::string expected;
    TScript script;
    script.Add(WindowUp());
    script.Add({QStringLiteral("an edit"), [] { return true; },
                [&expected] {
                    TLineWindow* window = Window();
                    TLineZoneModel* zones = window->Part(LinePart::ZoneModel);
                    zones->setData(zones->index(0, ZoneColumnOf("length")), QStringLiteral("3 m"), Qt::EditRole);
                    // The text is captured at the moment of the edit, and the saved file must hold
                    // exactly these bytes.
                    expected = WriteLineText(window->Line());
                    window->close();
                }});
    // Started with no file, the line is untitled, so Save must lead to the file dialog before the
    // window can close.
    script.Add(Answer(QStringLiteral("Save the changes to the untitled line?"), QMessageBox::Save));
    script.Add(ChooseFile(QStringLiteral("the dialog to save the line"), saved));
    Verify(script, RunLineWindow(Application(), {}));
    // On failure the message lists what the scratch folder does hold.
    QVERIFY2(QFile::exists(saved), qPrintable(QDir(scratch->Path()).entryList().join(QStringLiteral(", "))));
    QCOMPARE(FileBytes(saved).toStdString(), expected);
}

void LineEventLoopTest::newWithChangesAsksAndDiscardStartsAfresh()
{
    TScript script;
    script.Add(WindowUp());
    script.Add({QStringLiteral("an edit, then New"), [] { return true; },
                [] {
                    EditTroughCoefficient();
                    Window()->Part(LinePart::New)->trigger();
                }});
    script.Add(Answer(QStringLiteral("Save the changes to fibre.toml?"), QMessageBox::Discard));
    // An empty path is the sign that New has replaced the opened file's line.
    script.Add({QStringLiteral("a new line"),
                [] { return !QApplication::activeModalWidget() && Window()->Path().isEmpty(); },
                [&script] {
                    // The new line must match NewLine()'s text and must not count as modified.
                    if (WriteLineText(Window()->Line()) != WriteLineText(NewLine()) || Window()->Modified())
                        script.Fail(QStringLiteral("New did not give the new line"));
                    Window()->close();
                }});
    Verify(script, RunLineWindow(Application(), {copy}));
}

void LineEventLoopTest::anUnreadableFileFromTheOpenDialogSaysWhyInABox()
{
    const QString bad = scratch->FilePath(QStringLiteral("bad.toml"));
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A diameter given in a mass unit, so reading fails. The file is read directly first to
        // get the exact message the box must show.
        file.write("[wire]\ndiameter = \"0.142 kg\"\n");
    }
    const TLineFileReading reading = ReadLineFile(bad.toStdString());
    QVERIFY(!reading.Line);
    const QString message = QString::fromStdString(LineProblemText(bad.toStdString(), reading.Problem));
    std::string before;
    TScript script;
    script.Add(WindowUp());
    script.Add({QStringLiteral("File, Open"), [] { return true; },
                [&before] {
                    before = WriteLineText(Window()->Line());
                    Window()->Part(LinePart::Open)->trigger();
                }});
    script.Add(ChooseFile(QStringLiteral("the dialog to open a line"), bad));
    script.Add(Answer(message, QMessageBox::Ok));
    // After OK, both the line and its path must be those of the copy opened at start-up.
    script.Add({QStringLiteral("the window with its line"), [] { return !QApplication::activeModalWidget(); },
                [&script, &before, this] {
                    if (WriteLineText(Window()->Line()) != before || Window()->Path() != copy)
                        script.Fail(QStringLiteral("the line changed"));
                    Window()->close();
                }});
    Verify(script, RunLineWindow(Application(), {copy}));
}

void LineEventLoopTest::anUnreadableFileAtStartUpSaysWhyAndTheWindowOpens()
{
    // The file is never created. Here the box comes before the window, so the script starts with
    // the answer and has no WindowUp step.
    const QString missing = scratch->FilePath(QStringLiteral("missing.toml"));
    const TLineFileReading reading = ReadLineFile(missing.toStdString());
    const QString message = QString::fromStdString(LineProblemText(missing.toStdString(), reading.Problem));
    TScript script;
    script.Add(Answer(message, QMessageBox::Ok));
    script.Add({QStringLiteral("the window with a new line"),
                [] { return !QApplication::activeModalWidget() && Window(); },
                [&script] {
                    if (!Window()->Path().isEmpty() || WriteLineText(Window()->Line()) != WriteLineText(NewLine()))
                        script.Fail(QStringLiteral("not the new line"));
                    Window()->close();
                }});
    Verify(script, RunLineWindow(Application(), {missing}));
}

void LineEventLoopTest::aFailedSaveSaysWhyInABoxAndKeepsTheChanges()
{
    // The file's folder goes after the file is opened: the save cannot create its file there.
    const QString folder = scratch->FilePath(QStringLiteral("gone"));
    // The folder exists while the file is opened, and is removed inside the step just before Save.
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/fibre.toml");
    QVERIFY(QFile::copy(Fibre, path));
    TScript script;
    script.Add(WindowUp());
    script.Add({QStringLiteral("an edit, the folder removed, Save"), [] { return true; },
                [folder] {
                    EditTroughCoefficient();
                    QDir(folder).removeRecursively();
                    Window()->Part(LinePart::Save)->trigger();
                }});
    script.Add({QStringLiteral("the box saying why"),
                [path] {
                    auto* box = Open<QMessageBox>();
                    // Only the message's start, with the path, is compared; the reason that
                    // follows the colon is left unchecked.
                    return box && box->text().startsWith(QStringLiteral("Cannot save the line to \"%1\": ").arg(path));
                },
                [] { Click(Open<QMessageBox>(), QMessageBox::Ok); }});
    script.Add({QStringLiteral("the window with its change"), [] { return !QApplication::activeModalWidget(); },
                [&script] {
                    // After the failed save the edit must still be there, marked as modified, with
                    // the coefficient still at 500.
                    if (!Window()->Modified() || Window()->Line().Zones[1].HeatTransferCoefficient.Si != 500.0)
                        script.Fail(QStringLiteral("the change was lost"));
                    Window()->close();
                }});
    // Discard is needed to let the window close, since its change is still unsaved.
    script.Add(Answer(QStringLiteral("Save the changes to fibre.toml?"), QMessageBox::Discard));
    Verify(script, RunLineWindow(Application(), {path}));
}

QTEST_MAIN(LineEventLoopTest)
#include "LineEventLoopTest.moc"

// The main program with a line window opened from a viewer (as "Open as
// line..." does), changed: closing the main window ends the program by
// closing every window, so the line window asks about its change; kept, the
// program runs on with it, and ends when it closes.
void LineEventLoopTest::closingTheMainWindowAsksAboutALineWindowsChanges()
{
    // The copy is read here, and its line is handed to OpenLineWindow once the main window is up,
    // as from a viewer.
    const TLineFileReading reading = ReadLineFile(copy.toStdString());
    QVERIFY(reading.Line);
    TScript script;
    // Form1 is the main window's global pointer. The step waits for it to be visible before
    // opening the line window.
    script.Add({QStringLiteral("the main window shown"), [] { return Form1 && Form1->isVisible(); },
                [&reading] { OpenLineWindow(*reading.Line, QStringLiteral("a run")); }});
    script.Add(WindowUp());
    script.Add({QStringLiteral("an edit, then the main window closed"), [] { return true; },
                [] {
                    EditTroughCoefficient();
                    Form1->close();
                }});
    // Any message box satisfies this step; its text is not checked, only that Cancel keeps the
    // line window.
    script.Add({QStringLiteral("the question about the line's changes"), [] { return Open<QMessageBox>() != nullptr; },
                [] { Click(Open<QMessageBox>(), QMessageBox::Cancel); }});
    script.Add({QStringLiteral("the line window kept with its change, the program running"),
                [] { return !QApplication::activeModalWidget() && Window() && Window()->isVisible(); },
                [&script] {
                    if (!Window()->Modified())
                        script.Fail(QStringLiteral("the change was lost"));
                    Window()->close();
                }});
    // The line window's own close asks again, and Discard lets it close, which must end the
    // program.
    script.Add({QStringLiteral("the question again"), [] { return Open<QMessageBox>() != nullptr; },
                [] { Click(Open<QMessageBox>(), QMessageBox::Discard); }});
    // RunMainWindow runs the whole program's start-up and loop. Verify then checks exit status 0
    // and that no line window remains.
    Verify(script, RunMainWindow(Application()));
}
