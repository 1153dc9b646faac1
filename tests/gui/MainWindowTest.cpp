// The main window driven through its controls: focus and keys, the folder
// choosers and the current directory, and whole runs with their messages and
// completion dialog.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "ui/main/Controls.h"
#include "ui/main/F_Form.h"
#include "ui/main/FolderChoosers.h"
#include "ui/main/Form1.h"

// Each test gets a fresh scratch folder, message sink and pair of windows; the watchdog's callback
// answers the finish dialog and records what the file list held while it was open.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void opensWithFocusOnGoAndTabsThroughTheCycle_data();
    void opensWithFocusOnGoAndTabsThroughTheCycle();
    void enterStartsARunLikeAClick_data();
    void enterStartsARunLikeAClick();
    void escapeDoesNothing();
    void closeEndsTheWindow();
    void pictureShowsItsMiddleAtNaturalSize();

    void defaultRunWritesIntoTheFolderShown();
    void defaultsRunWhereTheDecimalSymbolIsAComma();
    void refusedRunWritesNothingAndShowsOneMessage_data();
    void refusedRunWritesNothingAndShowsOneMessage();
    void faultShowsTheErrorReportAndTheWindowRunsAgain();

    void enteringAFolderMovesTheNextRunThere();
    void folderThatCannotBeEnteredChangesNothing();
    void fullPathNameIsWrittenThereWhileTheListsStay();
    void rereadAfterARunMakesItsFolderCurrentAgain();
    void fileListShowsOrdinaryFilesSortedAndLeavesTheNameAlone();
    void driveSelectorReturnsToTheLastFolderOfADrive();

private:
    void CreateWindows();
    // Runs are synchronous: tests read dialogShowings straight after the click, so the run and its
    // dialog finish inside it.
    void ClickGo() { QTest::mouseClick(form->Start, Qt::LeftButton); }
    QListWidgetItem* FolderEntry(const QString& name) const;
    void DoubleClick(QListWidget* list, QListWidgetItem* item);
    void ChooseDrive(int index);
    int MessageCount(RecordedMessage::Kind kind) const;

    // A fresh folder per test; the form is created after it and starts there, as
    // defaultRunWritesIntoTheFolderShown checks.
    std::unique_ptr<TScratchFolder> scratch;
    // Collects the messages and error reports a run produces; tests count and read them from
    // messages.
    std::unique_ptr<RecordingSink> sink;
    std::unique_ptr<TFinishForm> finishForm;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TModalWatchdog> watchdog;
    // How many times the finish form came up as a modal window in this test.
    int dialogShowings = 0;
    // The file list as it was while the finish dialog was open, before the list is re-read.
    QStringList filesWhileDialogOpen;
};

void MainWindowTest::initTestCase() { SetDecimalSymbol('.'); }

void MainWindowTest::cleanupTestCase() { SetDecimalSymbol(std::nullopt); }

void MainWindowTest::init()
{
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    sink = std::make_unique<RecordingSink>();
    // The counters are reset before any window is made, since the watchdog's callback writes them.
    dialogShowings = 0;
    filesWhileDialogOpen.clear();
    // The callback only handles the finish form: it counts it, snapshots the file list, clicks
    // BitBtn1 to close it and returns true; for any other modal window it returns false.
    watchdog = std::make_unique<TModalWatchdog>([this](QWidget* modal) {
        if (modal != finishForm.get())
            return false;
        ++dialogShowings;
        filesWhileDialogOpen = form->FileListBox1->FileNames();
        finishForm->BitBtn1->click();
        return true;
    });
    CreateWindows();
}

void MainWindowTest::CreateWindows()
{
    // The old windows are destroyed before new ones are made, so a test can rebuild them under
    // another decimal symbol.
    finishForm.reset();
    form.reset();
    form = std::make_unique<TForm1>();
    // The globals are pointed at the new windows.
    Form1 = form.get();
    finishForm = std::make_unique<TFinishForm>();
    FinishForm = finishForm.get();
    form->show();
    QApplication::setActiveWindow(form.get());
    // Waiting for activation lets the focus test see Start as the focus widget from the outset.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void MainWindowTest::cleanup()
{
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    watchdog.reset();
    // The globals are cleared before the windows they point at are destroyed.
    FinishForm = nullptr;
    Form1 = nullptr;
    finishForm.reset();
    form.reset();
    sink.reset();
    scratch.reset();
}

QListWidgetItem* MainWindowTest::FolderEntry(const QString& name) const
{
    const auto found = form->DirectoryListBox1->findItems(name, Qt::MatchExactly);
    // The path entries come before the subfolders, so when a subfolder has the same name as a path
    // entry, the last match is the subfolder; nullptr when there is none.
    return found.isEmpty() ? nullptr : found.last();
}

void MainWindowTest::DoubleClick(QListWidget* list, QListWidgetItem* item)
{
    QVERIFY(item);
    // Scrolls first so the item's rect is on screen; the single click makes it current, then the
    // double click acts on it.
    list->scrollToItem(item);
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

void MainWindowTest::ChooseDrive(int index)
{
    form->DriveComboBox1->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to act as one.
    emit form->DriveComboBox1->activated(index);
}

int MainWindowTest::MessageCount(RecordedMessage::Kind kind) const
{
    return static_cast<int>(std::count_if(sink->messages.begin(), sink->messages.end(),
                                          [kind](const RecordedMessage& message) { return message.kind == kind; }));
}

void MainWindowTest::opensWithFocusOnGoAndTabsThroughTheCycle_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("visited");
    // Twelve Tab presses from Start visit these widgets in order and arrive back at Start.
    const QStringList forward{
        QStringLiteral("Edit4"),        QStringLiteral("Edit7"),          QStringLiteral("Edit8"),
        QStringLiteral("Edit9"),        QStringLiteral("Edit11"),         QStringLiteral("Edit6"),
        QStringLiteral("Edit10"),       QStringLiteral("DriveComboBox1"), QStringLiteral("DirectoryListBox1"),
        QStringLiteral("FileListBox1"), QStringLiteral("Edit12"),         QStringLiteral("Start")};
    // The list reversed without its trailing Start, then Start appended: Edit12, FileListBox1 …
    // Edit4, Start, also twelve entries.
    QStringList backward(forward.rbegin() + 1, forward.rend());
    backward.append(QStringLiteral("Start"));
    QTest::newRow("Tab skips disabled boxes, label panels and Close") << int(Qt::Key_Tab) << forward;
    QTest::newRow("Shift+Tab runs the cycle backwards") << int(Qt::Key_Backtab) << backward;
}

void MainWindowTest::opensWithFocusOnGoAndTabsThroughTheCycle()
{
    QFETCH(int, key);
    QFETCH(QStringList, visited);
    QCOMPARE(QApplication::focusWidget(), form->Start);
    QStringList actual;
    for (qsizetype step = 0; step < visited.size(); ++step) {
        // Each key goes to whichever widget has focus; an empty name is recorded if nothing has
        // it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        actual.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    QCOMPARE(actual, visited);
}

void MainWindowTest::enterStartsARunLikeAClick_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return on Go") << QStringLiteral("Start") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("access key G in Diameter") << QStringLiteral("Edit4") << int(Qt::Key_G) << int(Qt::AltModifier);
    QTest::newRow("Return in Diameter") << QStringLiteral("Edit4") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter in Diameter") << QStringLiteral("Edit4") << int(Qt::Key_Enter) << int(Qt::NoModifier);
    QTest::newRow("Return in Number of Layers")
        << QStringLiteral("Edit10") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Return in Save File Name") << QStringLiteral("Edit12") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Return in the folder list on a subfolder")
        << QStringLiteral("DirectoryListBox1") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Return in the file list on a file")
        << QStringLiteral("FileListBox1") << int(Qt::Key_Return) << int(Qt::NoModifier);
}

void MainWindowTest::enterStartsARunLikeAClick()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // A subfolder and a file give both lists a current entry that Enter could act on instead of
    // running.
    QVERIFY(QDir(scratch->Path()).mkdir(QStringLiteral("inner")));
    QFile other(scratch->FilePath(QStringLiteral("other.dat")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QVERIFY(form->DirectoryListBox1->EnterFolder(scratch->Path()));
    // With a subfolder or a file as the current entry, Enter must still run.
    form->DirectoryListBox1->setCurrentItem(FolderEntry(QStringLiteral("inner")));
    form->FileListBox1->setCurrentRow(0);

    auto* widget = form->findChild<QWidget*>(focused);
    QVERIFY(widget);
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // An access key animates the click, which lands a moment later.
    QTRY_COMPARE(dialogShowings, 1);
    QVERIFY(sink->messages.empty());
    QVERIFY(QFile::exists(scratch->FilePath(QStringLiteral("result.txt"))));
    // The run writes into the folder shown, which is also the current directory.
    QCOMPARE(QDir::currentPath(), scratch->Path());
    // The file list is re-read after the run and sorted, so result.txt joins other.dat.
    QCOMPARE(form->FileListBox1->FileNames(), (QStringList{QStringLiteral("other.dat"), QStringLiteral("result.txt")}));
}

void MainWindowTest::escapeDoesNothing()
{
    // Escape is tried on a button, a line edit and a list; it must neither close the window nor
    // move focus.
    for (QWidget* widget : {static_cast<QWidget*>(form->Start), static_cast<QWidget*>(form->Edit4),
                            static_cast<QWidget*>(form->DirectoryListBox1)}) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QCOMPARE(QApplication::focusWidget(), widget);
    }
    QCOMPARE(dialogShowings, 0);
    QVERIFY(sink->messages.empty());
    QVERIFY(!QFile::exists(scratch->FilePath(QStringLiteral("result.txt"))));
}

void MainWindowTest::closeEndsTheWindow()
{
    QSignalSpy closed(form.get(), &TForm1::Closed);
    // Alt+C is Close's access key; the click lands a moment later, hence the QTRY below.
    QTest::keyClick(form->Edit4, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!form->isVisible());
    form->show();
    // A mouse click on Close emits Closed at once, so a plain compare is enough.
    QTest::mouseClick(form->Close, Qt::LeftButton);
    QCOMPARE(closed.count(), 2);
    QVERIFY(!form->isVisible());
    QCOMPARE(dialogShowings, 0);
    QVERIFY(!QFile::exists(scratch->FilePath(QStringLiteral("result.txt"))));
}

void MainWindowTest::pictureShowsItsMiddleAtNaturalSize()
{
    // The picture is 260×287 but the control grabs at 207×214, so only part of it is shown; (206,
    // 213) is the control's last pixel.
    QCOMPARE(form->Image1->PictureSize(), QSize(260, 287));
    const QImage shown = form->Image1->grab().toImage();
    QCOMPARE(shown.size(), QSize(207, 214));
    // The corners show the picture's light-blue background, its middle the bar.
    const QColor background(0xcf, 0xe6, 0xf7);
    QCOMPARE(shown.pixelColor(0, 0), background);
    QCOMPARE(shown.pixelColor(206, 213), background);
    // (103, 160) lies on the middle column of the grab.
    QVERIFY(shown.pixelColor(103, 160) != background);
}

void MainWindowTest::defaultRunWritesIntoTheFolderShown()
{
    QCOMPARE(form->DirectoryListBox1->Directory(), scratch->Path());
    QVERIFY(form->FileListBox1->FileNames().isEmpty());
    ClickGo();

    QCOMPARE(dialogShowings, 1);
    QVERIFY(sink->messages.empty());
    // 14 header lines and 41 rows, z from 0 to 200 cm in 5 cm steps.
    QCOMPARE(ReadLines(scratch->FilePath(QStringLiteral("result.txt"))).size(), 55);
    // The list is empty while the dialog is open, so the re-read comes only after the dialog
    // closes.
    QVERIFY2(filesWhileDialogOpen.isEmpty(), "the file list is re-read only after the dialog closes");
    QCOMPARE(form->FileListBox1->FileNames(), QStringList{QStringLiteral("result.txt")});
}

void MainWindowTest::defaultsRunWhereTheDecimalSymbolIsAComma()
{
    // Scoped so the '.' comes back even when a QCOMPARE returns early.
    struct TPinnedComma {
        TPinnedComma() { SetDecimalSymbol(','); }
        ~TPinnedComma() { SetDecimalSymbol('.'); }
    } comma;
    // The windows are rebuilt so their default texts are formatted with the comma.
    CreateWindows();
    QCOMPARE(form->Edit1->text(), QStringLiteral("1,05"));
    QCOMPARE(form->Edit10->text(), QStringLiteral("10"));
    ClickGo();
    QVERIFY(sink->messages.empty());
    QCOMPARE(dialogShowings, 1);
    QCOMPARE(ReadLines(scratch->FilePath(QStringLiteral("result.txt"))).size(), 55);
}

void MainWindowTest::refusedRunWritesNothingAndShowsOneMessage_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty diameter") << QStringLiteral("Edit4") << QString()
                                    << QStringLiteral("Input value is not correct!");
    QTest::newRow("zero speed") << QStringLiteral("Edit8") << QStringLiteral("0")
                                << QStringLiteral("Value of Speed is not correct");
    QTest::newRow("two layers") << QStringLiteral("Edit10") << QStringLiteral("2")
                                << QStringLiteral("Value of Number of Layers is not correct");
    QTest::newRow("no file name") << QStringLiteral("Edit12") << QString()
                                  << QStringLiteral("Save File Name is not correct");
}

void MainWindowTest::refusedRunWritesNothingAndShowsOneMessage()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto* edit = form->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    edit->setText(text);
    // A file made after the form was created is not listed until the list is re-read, so it shows
    // whether a refusal re-reads.
    QFile late(scratch->FilePath(QStringLiteral("late.txt")));
    QVERIFY(late.open(QIODevice::WriteOnly));
    late.close();
    ClickGo();

    QCOMPARE(sink->messages.size(), std::size_t{1});
    QCOMPARE(sink->messages.front().kind, RecordedMessage::Message);
    QCOMPARE(QString::fromStdString(sink->messages.front().text), message);
    QCOMPARE(dialogShowings, 0);
    QCOMPARE(QDir(scratch->Path()).entryList(QDir::Files), QStringList{QStringLiteral("late.txt")});
    QVERIFY2(form->FileListBox1->FileNames().isEmpty(), "a refused run does not re-read the file list");
    // The refused text is left in its field as typed.
    QCOMPARE(edit->text(), text);
}

void MainWindowTest::faultShowsTheErrorReportAndTheWindowRunsAgain()
{
    // So small a diameter makes a derived quantity divide by zero.
    form->Edit4->setText(QStringLiteral("1e-323"));
    // Created for the same reason as in the refusal test: to show whether the list is re-read.
    QFile late(scratch->FilePath(QStringLiteral("late.txt")));
    QVERIFY(late.open(QIODevice::WriteOnly));
    late.close();
    ClickGo();
    QCOMPARE(sink->messages.size(), std::size_t{1});
    QCOMPARE(sink->messages.front().kind, RecordedMessage::ErrorReport);
    QCOMPARE(QString::fromStdString(sink->messages.front().text), QStringLiteral("Floating point division by zero"));
    QCOMPARE(dialogShowings, 0);
    QVERIFY2(form->FileListBox1->FileNames().isEmpty(), "a fault ends the click before the re-read");
    QVERIFY(form->isVisible());
    // After the error report, Go is still enabled, so the window can run again.
    QVERIFY(form->Start->isEnabled());

    sink->messages.clear();
    form->Edit4->setText(QStringLiteral("0.0142"));
    ClickGo();
    QVERIFY(sink->messages.empty());
    QCOMPARE(dialogShowings, 1);
    QCOMPARE(ReadLines(scratch->FilePath(QStringLiteral("result.txt"))).size(), 55);
    // The successful run re-reads the list, which now shows late.txt as well.
    QCOMPARE(form->FileListBox1->FileNames(), (QStringList{QStringLiteral("late.txt"), QStringLiteral("result.txt")}));
}

void MainWindowTest::enteringAFolderMovesTheNextRunThere()
{
    QDir root(scratch->Path());
    QVERIFY(root.mkdir(QStringLiteral("b-second")));
    QVERIFY(root.mkdir(QStringLiteral("A-first")));
    QVERIFY(root.mkdir(QStringLiteral(".hidden")));
    QVERIFY(form->DirectoryListBox1->EnterFolder(scratch->Path()));
    // The path from the root, its last entry marked, then the subfolders sorted.
    const QStringList parts = scratch->Path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The root is listed as "/", then one entry per path component.
    QStringList expected{QStringLiteral("/")};
    expected += parts;
    expected += {QStringLiteral("A-first"), QStringLiteral("b-second")};
    QStringList shown;
    for (int row = 0; row < form->DirectoryListBox1->count(); ++row)
        shown.append(form->DirectoryListBox1->item(row)->text());
    QCOMPARE(shown, expected);
    // The current row is the scratch folder's own entry: for /tmp/x that is "/", tmp, x, so row 2
    // = parts.size().
    QCOMPARE(form->DirectoryListBox1->currentRow(), static_cast<int>(parts.size()));

    DoubleClick(form->DirectoryListBox1, FolderEntry(QStringLiteral("b-second")));
    const QString second = scratch->FilePath(QStringLiteral("b-second"));
    QCOMPARE(QDir::currentPath(), second);
    QCOMPARE(form->DirectoryListBox1->Directory(), second);
    QCOMPARE(form->DirectoryListBox1->currentItem()->text(), QStringLiteral("b-second"));
    // b-second has no subfolders, so the list holds the root, the scratch path and b-second:
    // parts.size() + 2 entries.
    QCOMPARE(form->DirectoryListBox1->count(), static_cast<int>(parts.size()) + 2);

    ClickGo();
    QCOMPARE(dialogShowings, 1);
    QVERIFY(QFile::exists(second + QStringLiteral("/result.txt")));
    // The run followed the list into b-second and wrote nothing into the scratch folder.
    QVERIFY(!QFile::exists(scratch->FilePath(QStringLiteral("result.txt"))));
    QCOMPARE(form->FileListBox1->FileNames(), QStringList{QStringLiteral("result.txt")});

    // Back up the path: the parent entry is the scratch folder itself.
    DoubleClick(form->DirectoryListBox1, form->DirectoryListBox1->item(static_cast<int>(parts.size())));
    QCOMPARE(QDir::currentPath(), scratch->Path());
    // result.txt went into b-second, so the scratch folder's file list is empty.
    QVERIFY(form->FileListBox1->FileNames().isEmpty());
    QVERIFY(sink->messages.empty());
}

void MainWindowTest::folderThatCannotBeEnteredChangesNothing()
{
    QFile file(scratch->FilePath(QStringLiteral("kept.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir(scratch->Path()).mkdir(QStringLiteral("gone")));
    QVERIFY(form->DirectoryListBox1->EnterFolder(scratch->Path()));
    // The row count is kept to show that the failed entry changes nothing in the list.
    const int rows = form->DirectoryListBox1->count();
    // Removed behind the list's back (permissions would not stop root).
    QVERIFY(QDir(scratch->Path()).rmdir(QStringLiteral("gone")));

    DoubleClick(form->DirectoryListBox1, FolderEntry(QStringLiteral("gone")));
    // Exactly one error report and no other message.
    QCOMPARE(MessageCount(RecordedMessage::ErrorReport), 1);
    QCOMPARE(sink->messages.size(), std::size_t{1});
    QCOMPARE(QDir::currentPath(), scratch->Path());
    QCOMPARE(form->DirectoryListBox1->Directory(), scratch->Path());
    QCOMPARE(form->DirectoryListBox1->count(), rows);
    QCOMPARE(form->FileListBox1->FileNames(), QStringList{QStringLiteral("kept.txt")});
}

void MainWindowTest::fullPathNameIsWrittenThereWhileTheListsStay()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // An absolute path in the file name field decides where the result goes, wherever the lists
    // point.
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("far.txt"));
    form->Edit12->setText(target);
    ClickGo();

    QCOMPARE(dialogShowings, 1);
    QVERIFY(sink->messages.empty());
    QCOMPARE(ReadLines(target).size(), 55);
    // The scratch folder stays empty and the lists still show it.
    QVERIFY(QDir(scratch->Path()).isEmpty());
    QCOMPARE(QDir::currentPath(), scratch->Path());
    QCOMPARE(form->DirectoryListBox1->Directory(), scratch->Path());
    QVERIFY(form->FileListBox1->FileNames().isEmpty());
}

void MainWindowTest::rereadAfterARunMakesItsFolderCurrentAgain()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    form->Edit12->setText(scratch->FilePath(QStringLiteral("kept.txt")));
    // The current directory is moved elsewhere behind the form's back.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    ClickGo();

    QCOMPARE(dialogShowings, 1);
    // The re-read after the run makes the list's folder current again.
    QCOMPARE(QDir::currentPath(), scratch->Path());
    QCOMPARE(form->FileListBox1->FileNames(), QStringList{QStringLiteral("kept.txt")});
}

void MainWindowTest::fileListShowsOrdinaryFilesSortedAndLeavesTheNameAlone()
{
    // Each QFile closes as it goes out of scope, leaving an empty file.
    for (const char* name : {"b.txt", "A.dat", ".hidden", "c"}) {
        QFile file(scratch->FilePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder and a dangling link whose names look like files must not be listed.
    QVERIFY(QDir(scratch->Path()).mkdir(QStringLiteral("folder.txt")));
    QVERIFY(
        QFile::link(scratch->FilePath(QStringLiteral("missing")), scratch->FilePath(QStringLiteral("broken-link"))));
    form->FileListBox1->Reread();
    // Hidden files, folders and dangling links are left out; A.dat before b.txt shows the order
    // ignores case.
    QCOMPARE(form->FileListBox1->FileNames(),
             (QStringList{QStringLiteral("A.dat"), QStringLiteral("b.txt"), QStringLiteral("c")}));

    // Row 1 is b.txt; double-clicking it selects it but leaves the file name field at its default
    // and starts no run.
    QListWidgetItem* item = form->FileListBox1->item(1);
    const QPoint centre = form->FileListBox1->visualItemRect(item).center();
    QTest::mouseClick(form->FileListBox1->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(form->FileListBox1->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(form->FileListBox1->currentItem(), item);
    QCOMPARE(form->Edit12->text(), QStringLiteral("result.txt"));
    QCOMPARE(dialogShowings, 0);
}

void MainWindowTest::driveSelectorReturnsToTheLastFolderOfADrive()
{
    TDriveComboBox* drives = form->DriveComboBox1;
    // Item 0 holds the root as its data.
    QCOMPARE(drives->itemData(0).toString(), QStringLiteral("/"));
    const QString home = drives->DriveOf(scratch->Path());
    QCOMPARE(drives->Drive(), home);
    int other = -1;
    // The first entry whose data differs from the scratch folder's own drive.
    for (int index = 0; index < drives->count() && other < 0; ++index)
        if (drives->itemData(index).toString() != home)
            other = index;
    if (other < 0)
        QSKIP("only one file system is mounted");
    const QString otherDrive = drives->itemData(other).toString();

    QVERIFY(QDir(scratch->Path()).mkdir(QStringLiteral("work")));
    const QString work = scratch->FilePath(QStringLiteral("work"));
    QVERIFY(form->DirectoryListBox1->EnterFolder(work));

    ChooseDrive(other); // never used yet: its root
    QCOMPARE(QDir::currentPath(), otherDrive);
    QCOMPARE(form->DirectoryListBox1->Directory(), otherDrive);
    QCOMPARE(form->FileListBox1->Directory(), otherDrive);

    ChooseDrive(drives->findData(home)); // back where it was left
    QCOMPARE(QDir::currentPath(), work);
    QVERIFY(sink->messages.empty());

    // A last folder that has gone: the error report, and nothing changes.
    ChooseDrive(other);
    // The work folder is removed while the other drive is current, so returning to the home drive
    // finds its last folder gone.
    QVERIFY(QDir(scratch->Path()).rmdir(QStringLiteral("work")));
    ChooseDrive(drives->findData(home));
    QCOMPARE(MessageCount(RecordedMessage::ErrorReport), 1);
    QCOMPARE(QDir::currentPath(), otherDrive);
    QCOMPARE(form->DirectoryListBox1->Directory(), otherDrive);
    QCOMPARE(drives->Drive(), otherDrive);
}

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
