/*
 * Implements the linked choosers. The folder list changes the directory: it changes the process's
 * current directory first, and only if that succeeds does it refill itself, pass the folder to the
 * file list and tell the drive selector, which records the folder as that drive's last one.
 * Choosing a drive asks the folder list to enter the folder remembered for that drive. Selections
 * made by code run under a QSignalBlocker, and slot bodies run through RunReportingErrors, so
 * exceptions end as error reports instead of reaching the event loop.
 */
#include "ui/main/FolderChoosers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/MessageSink.h"
#include "ui/main/ListRows.h"

namespace {

// Each folder row stores its full path under PathRole and its depth under the row delegate's
// LevelRole.
constexpr int PathRole = Qt::UserRole;
constexpr int LevelRole = TListRowDelegate::LevelRole;

void ReportError(const QString& text) { ShowErrorReport(text.toLocal8Bit().toStdString()); }

// Slots must not let an exception reach the event loop.
template <typename Action>
void Guarded(Action&& action)
{
    RunReportingErrors(std::forward<Action>(action));
}

bool Contains(const QString& drive, const QString& folder)
{
    // True when folder is the drive itself or lies below it, or when the drive is the root. '/mnt'
    // contains '/mnt' and '/mnt/data' but not '/mntx', which the added slash rules out.
    return folder == drive || drive == QStringLiteral("/") || folder.startsWith(drive + QLatin1Char('/'));
}

} // namespace

bool ChangeCurrentDirectory(const QString& folder, QString* reason)
{
    std::error_code error;
    // The error_code overload reports failure instead of throwing. QFile::encodeName gives the
    // path in the file system's byte form.
    std::filesystem::current_path(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error && reason)
        *reason = QString::fromLocal8Bit(error.message());
    return !error;
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : TElidingComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    ReadDrives();
    connect(this, &QComboBox::activated, this, [this](int index) { Guarded([&] { ChooseDrive(index); }); });
}

void TDriveComboBox::SetDirectoryList(TDirectoryListBox* directoryList) { directoryList_ = directoryList; }

void TDriveComboBox::ReadDrives()
{
    QStringList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Bind-mounted single files show among the mounts too.
        if (volume.isValid() && volume.isReady() && QFileInfo(root).isDir() && !drives.contains(root))
            drives.append(root);
    }
    if (!drives.contains(QStringLiteral("/")))
        drives.append(QStringLiteral("/"));
    // Puts '/' before everything and orders the rest by plain string comparison. Two roots compare
    // false, which keeps the comparator a strict weak ordering.
    std::sort(drives.begin(), drives.end(), [](const QString& a, const QString& b) {
        if (a == QStringLiteral("/") || b == QStringLiteral("/"))
            return a == QStringLiteral("/") && b != QStringLiteral("/");
        return a < b;
    });
    // Signals are blocked while the list is cleared and refilled, so the index changes this causes
    // emit nothing.
    const QSignalBlocker blocker(this);
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QString& drive : drives)
        addItem(icon, drive, drive);
}

void TDriveComboBox::showPopup()
{
    Guarded([this] {
        ReadDrives();
        const QSignalBlocker blocker(this);
        if (directoryList_)
            setCurrentIndex(findData(DriveOf(directoryList_->Directory())));
    });
    TElidingComboBox::showPopup();
}

QString TDriveComboBox::DriveOf(const QString& folder) const
{
    QString best;
    for (int index = 0; index < count(); ++index) {
        const QString drive = itemData(index).toString();
        // The longest containing mount wins: for '/home/u/x' with mounts '/', '/home' and
        // '/home/u', the answer is '/home/u'. Since ReadDrives always adds '/', the answer is
        // empty only before the drives are read.
        if (Contains(drive, folder) && drive.size() > best.size())
            best = drive;
    }
    return best;
}

QString TDriveComboBox::Drive() const { return currentData().toString(); }

void TDriveComboBox::FollowFolder(const QString& folder)
{
    const QString drive = DriveOf(folder);
    // One folder per drive; a later folder on the same drive replaces the earlier one.
    lastFolders_.insert(drive, folder);
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(drive));
}

void TDriveComboBox::ChooseDrive(int index)
{
    const QString drive = itemData(index).toString();
    // Falls back to the drive's own root when no folder has been recorded for it.
    const QString folder = lastFolders_.value(drive, drive);
    if (directoryList_ && directoryList_->EnterFolder(folder))
        return;
    const QSignalBlocker blocker(this);
    // On failure the selection returns to the folder list's drive, or to nothing when no list is
    // linked. EnterFolder has already reported the reason.
    setCurrentIndex(directoryList_ ? findData(DriveOf(directoryList_->Directory())) : -1);
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new TListRowDelegate(this, 16, 8));
    setUniformItemSizes(true);
    setIconSize(QSize(14, 14));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Guarded([&] { EnterItem(item); }); });
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList) { fileList_ = fileList; }

void TDirectoryListBox::SetDriveSelector(TDriveComboBox* driveSelector) { driveSelector_ = driveSelector; }

bool TDirectoryListBox::EnterFolder(const QString& folder)
{
    // Relative names resolve against the shown folder, and cleanPath removes '.' and '..', so
    // entering '..' from '/a/b' targets '/a'. Absolute paths from row data stay as they are.
    const QString target = QDir::cleanPath(QDir(directory_).absoluteFilePath(folder));
    QString reason;
    if (!ChangeCurrentDirectory(target, &reason)) {
        ReportError(QStringLiteral("Cannot change to folder \"%1\": %2").arg(QDir::toNativeSeparators(target), reason));
        return false;
    }
    // The process changes directory first. The list, the file list and the drive selector then all
    // follow the path read back from the process.
    directory_ = QDir::currentPath();
    Fill();
    if (fileList_)
        fileList_->SetDirectory(directory_);
    if (driveSelector_)
        driveSelector_->FollowFolder(directory_);
    return true;
}

void TDirectoryListBox::EnterItem(QListWidgetItem* item)
{
    if (item)
        EnterFolder(item->data(PathRole).toString());
}

void TDirectoryListBox::Fill()
{
    clear();
    const QIcon openFolder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedFolder = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto addEntry = [this](const QIcon& icon, const QString& text, const QString& path, int level) {
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(PathRole, path);
        item->setData(LevelRole, level);
        return item;
    };

    // Rows run from the root down: '/' at level 0, then one row per path component at increasing
    // levels. '/a/b' gives '/', 'a' and 'b' at levels 0, 1 and 2, and the last of these becomes
    // the current row.
    QString path = QStringLiteral("/");
    QListWidgetItem* current = addEntry(openFolder, path, path, 0);
    int level = 0;
    for (const QString& part : directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = QDir::cleanPath(path + QLatin1Char('/') + part);
        current = addEntry(openFolder, part, path, ++level);
    }
    // Subfolders exclude '.' and '..', are sorted by name ignoring case, and sit one level below
    // the current folder.
    const QFileInfoList subfolders =
        QDir(directory_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& subfolder : subfolders)
        addEntry(closedFolder, subfolder.fileName(), subfolder.absoluteFilePath(), level + 1);
    setCurrentItem(current);
    scrollToItem(current);
}

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new TListRowDelegate(this, 12, 0));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item)
            emit FileActivated(QDir(directory_).absoluteFilePath(item->text()));
    });
}

void TFileListBox::SetDirectory(const QString& folder)
{
    directory_ = folder;
    Reread();
}

void TFileListBox::Reread()
{
    QString reason;
    // If the folder can no longer be entered, the error is reported and the old entries stay
    // shown.
    if (!ChangeCurrentDirectory(directory_, &reason)) {
        ReportError(
            QStringLiteral("Cannot change to folder \"%1\": %2").arg(QDir::toNativeSeparators(directory_), reason));
        return;
    }
    clear();
    // Without QDir::Hidden and QDir::System: hidden files, devices, sockets
    // and broken links stay out, like subfolders.
    addItems(QDir(directory_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QStringList TFileListBox::FileNames() const
{
    QStringList names;
    // Returns the names in display order, which is the case-insensitive name order Reread filled
    // them in.
    for (int row = 0; row < count(); ++row)
        names.append(item(row)->text());
    return names;
}
