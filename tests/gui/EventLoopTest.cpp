// The program as its user meets it: the start-up of the real program, the
// application's own message loop, the real message boxes, error reports and
// completion dialog, closed by synthetic keys as a user would close them. A
// script polled from a timer inside that loop waits for each step's
// condition, then acts; a step that never comes fails the test and ends the
// loop instead of hanging it.

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "EventLoopScript.h"
#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"
#include "ui/main/F_Form.h"
#include "ui/main/FolderChoosers.h"
#include "ui/main/Form1.h"
#include "ui/main/StartUp.h"

namespace {

QApplication& Application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// True once no modal window has been open for a tenth of a second: long
// enough for a quit that a closed box set off to have ended the loop.
std::function<bool()> Quiet()
{
    return [polls = 0]() mutable {
        polls = QApplication::activeModalWidget() ? 0 : polls + 1;
        return polls >= 5;
    };
}

QMessageBox* OpenBox(const QString& text)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->text() == text ? box : nullptr;
}

QMessageBox* OpenBoxStartingWith(const QString& start)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->text().startsWith(start) ? box : nullptr;
}

bool CompletionOpen()
{
    return FinishForm && QApplication::activeModalWidget() == FinishForm && FinishForm->isVisible();
}

// A key as the user presses it: to the focused control of the window.
void PressKey(QWidget* window, Qt::Key key)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}

void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void ClickGo() { QTest::mouseClick(Form1->Start, Qt::LeftButton); }

// Centred to within the frame: until a window has been on the screen its
// frame is the window manager's secret, so a window placed before it is
// known may sit off centre by up to the frame's width.
bool CentredOnScreen(const QWidget* window)
{
    const QPoint offset = window->frameGeometry().center() - window->screen()->availableGeometry().center();
    const QSize frame = window->frameGeometry().size() - window->size();
    return std::abs(offset.x()) <= frame.width() + 1 && std::abs(offset.y()) <= frame.height() + 1;
}

// What every box of the program shows: the executable's name as its caption,
// the icon of its kind, one OK that is default and escape, centred on the
// screen, and owned by the main window.
void CheckBox(TScript& script, QMessageBox* box, QMessageBox::Icon icon)
{
    const auto check = [&](bool passed, const char* what) {
        if (!passed)
            script.Fail(QStringLiteral("\"%1\": %2").arg(box->text(), QString::fromLatin1(what)));
    };
    check(box->windowTitle() == QStringLiteral("EventLoopTest"), "caption is the executable's name");
    check(box->icon() == icon, "icon of its kind");
    const QList<QAbstractButton*> buttons = box->buttons();
    check(buttons.size() == 1 && box->standardButton(buttons.front()) == QMessageBox::Ok, "one OK button");
    check(!buttons.isEmpty() && box->defaultButton() == buttons.front() && box->escapeButton() == buttons.front(),
          "OK is default and escape");
    check(CentredOnScreen(box), "centred on the screen");
    check(box->parentWidget() == Form1, "owned by the main window");
    check(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)),
          "no minimise or maximise box");
}

// The main window is up and nothing modal is open.
TStep WindowUp()
{
    return {QStringLiteral("the main window shown"),
            [quiet = Quiet()]() mutable { return Form1 && Form1->isVisible() && quiet(); }};
}

} // namespace

class EventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetDecimalSymbol('.'); }
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }
    void init();
    void cleanup() { scratch.reset(); }

    void mainWindowIsANormalWindowWithOnlyACloseBox();
    void closingTheMainWindowEndsTheLoopWithStatusZero_data();
    void closingTheMainWindowEndsTheLoopWithStatusZero();
    void closingABoxLeavesTheProgramRunning_data();
    void closingABoxLeavesTheProgramRunning();
    void aSessionSurvivesEveryBoxAndRunsAgain();

private:
    void Verify(const TScript& script, int status);

    std::unique_ptr<TScratchFolder> scratch;
};

void EventLoopTest::init()
{
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
}

void EventLoopTest::Verify(const TScript& script, int status)
{
    QStringList failures = script.failures;
    if (!script.Finished())
        failures.append(QStringLiteral("the loop ended before: ") + script.Reached());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    QCOMPARE(status, 0);
    QCOMPARE(Form1, nullptr);
    QCOMPARE(FinishForm, nullptr);
}

void EventLoopTest::mainWindowIsANormalWindowWithOnlyACloseBox()
{
    TScript script;
    script.Add(WindowUp());
    script.Add(
        {QStringLiteral("the window's kind checked"), [] { return true; },
         [&script] {
             const auto check = [&script](bool passed, const char* what) {
                 if (!passed)
                     script.Fail(QString::fromLatin1(what));
             };
             const Qt::WindowFlags flags = Form1->windowFlags();
             check(Form1->windowType() == Qt::Window, "a normal top-level window, not a tool window");
             check(Form1->isWindow() && !Form1->parentWidget(), "top-level");
             check(Form1->windowHandle() && Form1->windowHandle()->type() == Qt::Window, "its native window too");
             check(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
                   "a caption with a close box");
             check(!(flags &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)),
                   "no minimise, maximise or help box");
             check(Form1->minimumSize() == QSize(635, 434) && Form1->maximumSize() == QSize(635, 434), "fixed size");
             check(Form1->testAttribute(Qt::WA_QuitOnClose), "closing it ends the program");
             check(CentredOnScreen(Form1), "centred on the screen");
             Form1->close();
         }});
    Verify(script, RunMainWindow(Application()));
}

void EventLoopTest::closingTheMainWindowEndsTheLoopWithStatusZero_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Close clicked") << 0;
    QTest::newRow("access key C") << 1;
    QTest::newRow("caption's close box") << 2;
}

void EventLoopTest::closingTheMainWindowEndsTheLoopWithStatusZero()
{
    QFETCH(int, way);
    TScript script;
    script.Add(WindowUp());
    script.Add({QStringLiteral("the window closed"), [] { return true; },
                [way] {
                    switch (way) {
                    case 0:
                        QTest::mouseClick(Form1->Close, Qt::LeftButton);
                        break;
                    case 1:
                        QTest::keyClick(Form1->Edit4, Qt::Key_C, Qt::AltModifier);
                        break;
                    default: {
                        // What the window manager sends for the close box.
                        QCloseEvent close;
                        QCoreApplication::sendEvent(Form1->windowHandle(), &close);
                    }
                    }
                }});
    Verify(script, RunMainWindow(Application()));
    QVERIFY(!QFile::exists(scratch->FilePath(QStringLiteral("result.txt"))));
}

void EventLoopTest::closingABoxLeavesTheProgramRunning_data()
{
    QTest::addColumn<bool>("errorReport");
    QTest::addColumn<int>("way");
    for (const bool errorReport : {false, true}) {
        const char* kind = errorReport ? "error report" : "message";
        QTest::addRow("%s closed with Return", kind) << errorReport << 0;
        QTest::addRow("%s closed with Escape", kind) << errorReport << 1;
        QTest::addRow("%s closed with its close box", kind) << errorReport << 2;
        QTest::addRow("%s closed with a click on OK", kind) << errorReport << 3;
    }
}

void EventLoopTest::closingABoxLeavesTheProgramRunning()
{
    QFETCH(bool, errorReport);
    QFETCH(int, way);
    const QString text = QStringLiteral("A box to close");
    TScript script;
    script.Add(WindowUp());
    script.Add({QStringLiteral("the box opened"), [] { return true; },
                [errorReport, text] {
                    const std::string bytes = text.toStdString();
                    errorReport ? ShowErrorReport(bytes) : ShowMessage(bytes);
                }});
    script.Add({QStringLiteral("the box shown"), [text] { return OpenBox(text) != nullptr; },
                [&script, errorReport, way, text] {
                    QMessageBox* box = OpenBox(text);
                    CheckBox(script, box, errorReport ? QMessageBox::Critical : QMessageBox::NoIcon);
                    switch (way) {
                    case 0:
                        PressKey(box, Qt::Key_Return);
                        break;
                    case 1:
                        PressKey(box, Qt::Key_Escape);
                        break;
                    case 2: {
                        QCloseEvent close;
                        QCoreApplication::sendEvent(box->windowHandle(), &close);
                        break;
                    }
                    default:
                        QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
                    }
                }});
    script.Add({QStringLiteral("the box closed and the window still there"),
                [quiet = Quiet()]() mutable { return quiet() && Form1 && Form1->isVisible(); },
                [] { QTest::mouseClick(Form1->Close, Qt::LeftButton); }});
    Verify(script, RunMainWindow(Application()));
}

void EventLoopTest::aSessionSurvivesEveryBoxAndRunsAgain()
{
    const QString resultFile = scratch->FilePath(QStringLiteral("result.txt"));
    TScript script;
    const auto stillShown = [&script](const char* after, std::function<void()> act) {
        script.Add({QStringLiteral("the window still shown after ") + QString::fromLatin1(after),
                    [quiet = Quiet()]() mutable { return quiet() && Form1 && Form1->isVisible(); }, std::move(act)});
    };
    const auto box = [&script](const QString& text, QMessageBox::Icon icon, bool wholeText = true) {
        const auto find = [text, wholeText] { return wholeText ? OpenBox(text) : OpenBoxStartingWith(text); };
        script.Add({QStringLiteral("the box ") + text, [find] { return find() != nullptr; },
                    [&script, find, icon] {
                        QMessageBox* shown = find();
                        CheckBox(script, shown, icon);
                        PressKey(shown, Qt::Key_Return);
                    }});
    };
    const auto completion = [&script](const char* after) {
        script.Add(
            {QStringLiteral("the completion dialog after ") + QString::fromLatin1(after), CompletionOpen, [&script] {
                 if (!CentredOnScreen(FinishForm))
                     script.Fail(QStringLiteral("the completion dialog is not centred on the screen"));
                 PressKey(FinishForm, Qt::Key_Return);
             }});
    };

    TStep start = WindowUp();
    start.act = [] {
        Type(Form1->Edit11, QStringLiteral("0"));
        ClickGo();
    };
    script.Add(start);
    // A refused run: its message, OK, then the user corrects the field.
    box(QStringLiteral("Value of Initial Temperature is not correct"), QMessageBox::NoIcon);
    stillShown("the refusal", [&script, resultFile] {
        if (QFile::exists(resultFile))
            script.Fail(QStringLiteral("the refused run wrote its file"));
        Type(Form1->Edit11, QStringLiteral("190.0"));
        ClickGo();
    });
    completion("the corrected run");
    stillShown("the completion dialog", [&script] {
        if (Form1->FileListBox1->FileNames() != QStringList{QStringLiteral("result.txt")})
            script.Fail(QStringLiteral("file list after the run: ") +
                        Form1->FileListBox1->FileNames().join(QLatin1Char('|')));
        // A header that cannot be written: its message, then the march and the dialog.
        Type(Form1->Edit12, QStringLiteral("missing/result.txt"));
        ClickGo();
    });
    // Nothing to compute into: no completion dialog follows.
    box(QStringLiteral("File can not open!"), QMessageBox::NoIcon);
    stillShown("File can not open!", [] {
        // A speed so large that a derived quantity overflows.
        Type(Form1->Edit12, QStringLiteral("result.txt"));
        Type(Form1->Edit8, QStringLiteral("1.7e308"));
        ClickGo();
    });
    box(QStringLiteral("Floating point overflow"), QMessageBox::Critical);
    stillShown("the error report", [this, &script] {
        Type(Form1->Edit8, QStringLiteral("66.0"));
        // A folder that has gone since the list showed it.
        QDir folder(scratch->Path());
        if (!folder.mkdir(QStringLiteral("gone")) || !Form1->DirectoryListBox1->EnterFolder(scratch->Path()) ||
            !folder.rmdir(QStringLiteral("gone"))) {
            script.Fail(QStringLiteral("could not prepare the folder that has gone"));
            return;
        }
        const auto found = Form1->DirectoryListBox1->findItems(QStringLiteral("gone"), Qt::MatchExactly);
        if (found.isEmpty())
            return;
        QListWidget* list = Form1->DirectoryListBox1;
        const QPoint centre = list->visualItemRect(found.last()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    });
    box(QStringLiteral("Cannot change to folder"), QMessageBox::Critical, false);
    stillShown("the folder's error report", [this, &script] {
        if (Form1->DirectoryListBox1->Directory() != scratch->Path() || QDir::currentPath() != scratch->Path())
            script.Fail(QStringLiteral("the folder changed after the failed entry"));
        ClickGo();
    });
    completion("the last run");
    stillShown("the last run", [] { QTest::mouseClick(Form1->Close, Qt::LeftButton); });

    Verify(script, RunMainWindow(Application()));
    // The last run wrote the whole file: 14 header lines and 41 rows.
    QCOMPARE(ReadLines(resultFile).size(), 55);
    QVERIFY(!QDir(scratch->Path()).exists(QStringLiteral("missing")));
}

QTEST_MAIN(EventLoopTest)
#include "EventLoopTest.moc"
