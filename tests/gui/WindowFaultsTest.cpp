// Bad luck and bad input end to end through the main window: each case is
// typed into a real window and run with a click on Go. Every case gives its
// exact messages, shows the completion dialog only when the whole file was
// written, leaves no descriptor open, leaves the file with what was written
// before the failure and nothing else, leaves the window as it was, and the
// next run in the same window completes.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>

#include "GuiTestSupport.h"
#include "tests/support/ProcessProbes.h"
#include "calc/March.h"
#include "platform/DecimalSymbol.h"
#include "platform/FloatingPoint.h"
#include "report/ResultFile.h"
#include "run/Calculate.h"
#include "run/InputChecks.h"
#include "ui/main/FolderChoosers.h"
#include "ui/main/Form1.h"

namespace fs = std::filesystem;

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList CannotOpen{QStringLiteral("message: File can not open!")};

QStringList Report(const char* text) { return {QStringLiteral("error report: ") + QString::fromUtf8(text)}; }

// What the window shows and the process's current directory.
struct TWindowState {
    QStringList texts;
    QString folder;
    QStringList folderEntries;
    int folderRow = -1;
    QStringList files;
    QString currentDirectory;
};

} // namespace

class WindowFaultsTest;

struct TWindowFault {
    const char* name;
    // Types the case into the window and prepares the disk or the lists.
    std::function<void(WindowFaultsTest&)> prepare;
    QStringList messages;
    bool completes;
    // Lines of the result file afterwards; 0: nothing created or changed on disk.
    int keptLines;
    // Right after the click (a resource limit lifted).
    std::function<void(WindowFaultsTest&)> afterRun = {};
    // Before the next run (a folder to go back to).
    std::function<void(WindowFaultsTest&)> beforeNextRun = {};
};

class WindowFaultsTest : public QObject {
    Q_OBJECT

public:
    // Replaces the text of an enabled box by typing, as a user would.
    void Type(QLineEdit* edit, const QString& text);
    void DoubleClick(QListWidgetItem* item);
    // The folder list's entry for the scratch folder itself, on the path shown.
    QListWidgetItem* ScratchEntry() const;

    // A file-size limit makes the next write beyond it fail with EFBIG, the
    // nearest a process can come to a disk that fills up mid-file.
    void LimitFileSize(std::uintmax_t bytes) { fileSizeLimit.emplace(bytes); }
    void RestoreFileSize() { fileSizeLimit.reset(); }

    std::unique_ptr<TScratchFolder> scratch;
    std::unique_ptr<TForm1> form;
    // Bytes of the header block with the window's defaults, from the warm-up run.
    qint64 headerBytes = 0;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void faultLeavesTheWindowAsItWasAndTheNextRunWorks_data();
    void faultLeavesTheWindowAsItWasAndTheNextRunWorks();

private:
    void ClickGo() { QTest::mouseClick(form->Start, Qt::LeftButton); }
    void WarmUp();
    TWindowState State() const;
    QList<QLineEdit*> Edits() const;
    QByteArray ReferenceFile(const QString& path);

    std::unique_ptr<QTemporaryDir> elsewhere;
    std::unique_ptr<RecordingSink> sink;
    std::unique_ptr<TModalWatchdog> watchdog;
    QStringList defaultTexts;
    int completions = 0;
    QStringList filesDuringCompletion;
    std::optional<FileSizeLimit> fileSizeLimit;
};

namespace {

constexpr qint64 RowBytes = 78 + 2;
constexpr int RowsBeforeTheDiskFills = 3;

const TWindowFault WindowFaults[] = {
    {"full disk during the header",
     [](WindowFaultsTest& test) { test.Type(test.form->Edit12, QStringLiteral("/dev/full")); },
     Report("Cannot write to the file \"/dev/full\": No space left on device"), false, 0},
    {"disk fills during the table",
     [](WindowFaultsTest& test) {
         test.LimitFileSize(std::uintmax_t(test.headerBytes + RowsBeforeTheDiskFills * RowBytes));
     },
     Report("Cannot write to the file \"result.txt\": File too large"), false, 14 + RowsBeforeTheDiskFills,
     [](WindowFaultsTest& test) { test.RestoreFileSize(); }},
    {"folder of that name",
     [](WindowFaultsTest& test) {
         QVERIFY(QDir(test.scratch->Path()).mkdir(QStringLiteral("folder.txt")));
         test.Type(test.form->Edit12, QStringLiteral("folder.txt"));
     },
     CannotOpen, false, 0},
    {"path under a regular file",
     [](WindowFaultsTest& test) {
         QFile plain(test.scratch->FilePath(QStringLiteral("plain.txt")));
         QVERIFY(plain.open(QIODevice::WriteOnly));
         plain.write("keep\r\n");
         plain.close();
         test.Type(test.form->Edit12, QStringLiteral("plain.txt/result.txt"));
     },
     CannotOpen, false, 0},
    {"folder that does not exist",
     [](WindowFaultsTest& test) { test.Type(test.form->Edit12, QStringLiteral("missing/result.txt")); }, CannotOpen,
     false, 0},
    {"folder removed after it was chosen",
     [](WindowFaultsTest& test) {
         QVERIFY(QDir(test.scratch->Path()).mkdir(QStringLiteral("chosen")));
         // Entering the folder shown again lists the new subfolder.
         test.DoubleClick(test.ScratchEntry());
         const auto found = test.form->DirectoryListBox1->findItems(QStringLiteral("chosen"), Qt::MatchExactly);
         QCOMPARE(found.size(), 1);
         test.DoubleClick(found.first());
         QCOMPARE(test.form->DirectoryListBox1->Directory(), test.scratch->FilePath(QStringLiteral("chosen")));
         QVERIFY(QDir(test.scratch->Path()).rmdir(QStringLiteral("chosen")));
     },
     CannotOpen,
     false,
     0,
     {},
     [](WindowFaultsTest& test) { test.DoubleClick(test.ScratchEntry()); }},
    {"name of 300 characters",
     [](WindowFaultsTest& test) { test.Type(test.form->Edit12, QString(300, QLatin1Char('n'))); }, CannotOpen, false,
     0},
    {"name with blanks and umlauts",
     [](WindowFaultsTest& test) { test.Type(test.form->Edit12, QStringLiteral("Ergebnis Ä ü.txt")); },
     {},
     true,
     14 + 41},
    {"name with blanks and ideographs",
     [](WindowFaultsTest& test) { test.Type(test.form->Edit12, QStringLiteral("結果 1.txt")); },
     {},
     true,
     14 + 41},
    {"name with blanks around it",
     [](WindowFaultsTest& test) { test.Type(test.form->Edit12, QStringLiteral(" result file .txt ")); },
     {},
     true,
     14 + 41},
    {"division by zero in the march",
     [](WindowFaultsTest& test) { test.Type(test.form->Edit4, QStringLiteral("1e-323")); },
     Report("Floating point division by zero"), false, 14},
    {"overflow in the march", [](WindowFaultsTest& test) { test.Type(test.form->Edit8, QStringLiteral("1.7e308")); },
     Report("Floating point overflow"), false, 14},
    {"invalid operation in the march",
     [](WindowFaultsTest& test) {
         // The material boxes are disabled: no user can type there, but every run reads them.
         test.form->Edit1->setText(QStringLiteral("1e308"));
         test.form->Edit2->setText(QStringLiteral("1e308"));
         test.form->Edit3->setText(QStringLiteral("1e-300"));
         test.Type(test.form->Edit8, QStringLiteral("1e308"));
         test.Type(test.form->Edit4, QStringLiteral("1e-323"));
     },
     Report("Invalid floating point operation"), false, 14},
};

} // namespace

void WindowFaultsTest::initTestCase() { SetDecimalSymbol('.'); }

void WindowFaultsTest::cleanupTestCase() { SetDecimalSymbol(std::nullopt); }

void WindowFaultsTest::init()
{
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    elsewhere = std::make_unique<QTemporaryDir>();
    QVERIFY(elsewhere->isValid());
    sink = std::make_unique<RecordingSink>();
    // No modal window is expected at all: the completion goes through the hook.
    watchdog = std::make_unique<TModalWatchdog>();
    completions = 0;
    filesDuringCompletion.clear();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->ShowCompletion = [this] {
        ++completions;
        filesDuringCompletion = form->FileListBox1->FileNames();
    };
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    defaultTexts.clear();
    for (const QLineEdit* edit : Edits())
        defaultTexts.append(edit->text());
}

void WindowFaultsTest::cleanup()
{
    RestoreFileSize();
    QVERIFY2(watchdog->unexpected.isEmpty(), qPrintable(watchdog->unexpected.join(QStringLiteral(", "))));
    watchdog.reset();
    Form1 = nullptr;
    form.reset();
    sink.reset();
    elsewhere.reset();
    scratch.reset();
}

QList<QLineEdit*> WindowFaultsTest::Edits() const
{
    return {form->Edit1, form->Edit2, form->Edit3,  form->Edit4, form->Edit5,  form->Edit7,
            form->Edit8, form->Edit9, form->Edit11, form->Edit6, form->Edit10, form->Edit12};
}

void WindowFaultsTest::Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    for (const QChar character : text) {
        if (character.unicode() < 0x80)
            QTest::keyClick(edit, char(character.unicode()));
        else // no key of its own: the text alone, as a keyboard layout or an input method sends it
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    QCOMPARE(edit->text(), text);
}

void WindowFaultsTest::DoubleClick(QListWidgetItem* item)
{
    QVERIFY(item);
    QListWidget* list = item->listWidget();
    list->scrollToItem(item);
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

QListWidgetItem* WindowFaultsTest::ScratchEntry() const
{
    // Entry 0 is "/", then one entry per part of the path down to the folder shown.
    const auto parts = scratch->Path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QListWidgetItem* entry = form->DirectoryListBox1->item(static_cast<int>(parts.size()));
    return entry && entry->text() == parts.last() ? entry : nullptr;
}

TWindowState WindowFaultsTest::State() const
{
    TWindowState state;
    for (const QLineEdit* edit : Edits())
        state.texts.append(edit->text());
    state.folder = form->DirectoryListBox1->Directory();
    for (int row = 0; row < form->DirectoryListBox1->count(); ++row)
        state.folderEntries.append(form->DirectoryListBox1->item(row)->text());
    state.folderRow = form->DirectoryListBox1->currentRow();
    state.files = form->FileListBox1->FileNames();
    state.currentDirectory = QDir::currentPath();
    return state;
}

// A first run in the window, to another folder: it opens whatever Qt opens
// lazily on first use, so that the descriptors compared later are the run's own.
void WindowFaultsTest::WarmUp()
{
    const QString warmUp = QDir(elsewhere->path()).filePath(QStringLiteral("warm-up.txt"));
    form->Edit12->setText(warmUp);
    ClickGo();
    QCOMPARE(Describe(sink->messages), QStringList());
    QCOMPARE(completions, 1);
    headerBytes = qint64(FirstLines(ReadBytes(warmUp).toStdString(), 14).size());
    form->Edit12->setText(defaultTexts.last());
    completions = 0;
    filesDuringCompletion.clear();
}

// What a clean run writes for the window's current texts, as far as the march
// gets without a fault, written to another folder.
QByteArray WindowFaultsTest::ReferenceFile(const QString& path)
{
    TFieldTexts texts = form->FieldTexts();
    texts[SaveFileNameField] = QFile::encodeName(path).toStdString();
    TInputConditions reference;
    if (!CheckConditions(reference, texts).Passed() || !WriteHeader(reference))
        return {};
    try {
        Calculate(reference);
    } catch (const FloatingPointFault&) {}
    return ReadBytes(path);
}

void WindowFaultsTest::faultLeavesTheWindowAsItWasAndTheNextRunWorks_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < static_cast<int>(std::size(WindowFaults)); ++index)
        QTest::newRow(WindowFaults[index].name) << index;
}

void WindowFaultsTest::faultLeavesTheWindowAsItWasAndTheNextRunWorks()
{
    QFETCH(int, index);
    const TWindowFault& fault = WindowFaults[index];

    WarmUp();
    if (QTest::currentTestFailed())
        return;
    // Made behind the file list's back: a re-read of the list would show it.
    QFile late(scratch->FilePath(QStringLiteral("late.txt")));
    QVERIFY(late.open(QIODevice::WriteOnly));
    late.close();
    fault.prepare(*this);
    if (QTest::currentTestFailed())
        return;
    const TWindowState before = State();
    const QStringList treeBefore = DescribeFolderTree(scratch->Path());
    const QStringList descriptorsBefore = DescribeOpenDescriptors();
    ClickGo();
    const QStringList descriptorsAfter = DescribeOpenDescriptors();
    if (fault.afterRun)
        fault.afterRun(*this);
    const TWindowState after = State();

    QCOMPARE(Describe(sink->messages), fault.messages);
    QCOMPARE(completions, fault.completes ? 1 : 0);
    QVERIFY(form->isVisible());
    QVERIFY(form->Start->isEnabled());
    QCOMPARE(descriptorsAfter, descriptorsBefore);

    QCOMPARE(after.texts, before.texts);
    QCOMPARE(after.folder, before.folder);
    QCOMPARE(after.folderEntries, before.folderEntries);
    QCOMPARE(after.folderRow, before.folderRow);
    QCOMPARE(after.currentDirectory, before.currentDirectory);
    const QString name = before.texts.last();
    if (fault.completes) {
        QVERIFY2(filesDuringCompletion == before.files, "the file list is re-read only after the dialog");
        QVERIFY2(after.files.contains(name), qPrintable(after.files.join(QLatin1Char('|'))));
        QCOMPARE(after.files, QDir(after.folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    } else {
        QVERIFY2(after.files == before.files, "a run without the dialog does not re-read the file list");
    }

    QStringList treeAfter = DescribeFolderTree(scratch->Path());
    if (fault.keptLines > 0) {
        // The entry bears exactly the name as typed, blanks and all.
        QVERIFY2(QDir(scratch->Path()).entryList(QDir::Files).contains(name),
                 qPrintable(treeAfter.join(QLatin1Char('|'))));
        const QString path = scratch->FilePath(name);
        const QByteArray written = ReadBytes(path);
        const QByteArray reference = ReferenceFile(QDir(elsewhere->path()).filePath(QStringLiteral("reference.txt")));
        QCOMPARE(ReadLines(path).size(), fault.keptLines);
        QVERIFY2(written.toStdString() == FirstLines(reference.toStdString(), std::size_t(fault.keptLines)),
                 "the file holds what a clean run writes up to the failure, and nothing else");
        treeAfter.removeIf([&](const QString& entry) { return entry.startsWith(name + QStringLiteral(" (")); });
    }
    QCOMPARE(treeAfter, treeBefore);

    // The same window, back to its defaults, runs again.
    if (fault.beforeNextRun)
        fault.beforeNextRun(*this);
    if (QTest::currentTestFailed())
        return;
    const QList<QLineEdit*> edits = Edits();
    for (qsizetype field = 0; field < edits.size(); ++field)
        edits[field]->setText(defaultTexts[field]);
    sink->messages.clear();
    completions = 0;
    ClickGo();
    QCOMPARE(Describe(sink->messages), QStringList());
    QCOMPARE(completions, 1);
    QCOMPARE(form->DirectoryListBox1->Directory(), scratch->Path());
    QCOMPARE(ReadLines(scratch->FilePath(QStringLiteral("result.txt"))).size(), 14 + 41);
    QVERIFY(form->FileListBox1->FileNames().contains(QStringLiteral("result.txt")));
}

QTEST_MAIN(WindowFaultsTest)
#include "WindowFaultsTest.moc"
