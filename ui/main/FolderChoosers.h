#pragma once
// The three linked folder choosers of the main window. The folder they show is
// always the process's current directory: the drive selector picks a mounted
// file system, the folder list walks its folders, the file list shows the
// files of the folder list's folder.

#include <QHash>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include "ui/common/ElidingComboBox.h"

class TDirectoryListBox;
class TFileListBox;

// Lists the mounted file systems, the root first. Remembers the folder last
// used on each, so that choosing one returns there (its root at first).
class TDriveComboBox : public TElidingComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent);
    void SetDirectoryList(TDirectoryListBox* directoryList);

    // The mount point holding folder (the longest one that contains it).
    QString DriveOf(const QString& folder) const;
    QString Drive() const;
    // Selects the drive of folder and records folder as its last-used one;
    // called by the folder list whenever its folder changes.
    void FollowFolder(const QString& folder);
    // What choosing entry index does: enters the drive's last-used folder, or
    // reports the error and keeps the previous drive.
    void ChooseDrive(int index);

    // Reads the mounted file systems again, so that one mounted since shows.
    void showPopup() override;

private:
    void ReadDrives();

    TDirectoryListBox* directoryList_ = nullptr;
    QHash<QString, QString> lastFolders_;
};

// The path from the root down to the current folder (marked), then the
// current folder's subfolders, sorted. A double-click enters an entry; Enter
// is left to the window (item views pass it on), where it presses the default
// button.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent);
    void SetFileList(TFileListBox* fileList);
    void SetDriveSelector(TDriveComboBox* driveSelector);

    QString Directory() const { return directory_; }
    // Makes folder the current directory and shows it. When it cannot be
    // entered the error report is shown and nothing changes.
    bool EnterFolder(const QString& folder);

private:
    void Fill();
    void EnterItem(QListWidgetItem* item);

    QString directory_;
    TFileListBox* fileList_ = nullptr;
    TDriveComboBox* driveSelector_ = nullptr;
};

// The ordinary, non-hidden files of one folder, sorted by name.
class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent);
    void SetDirectory(const QString& folder);
    QString Directory() const { return directory_; }
    // Reads the folder again, first making it the current directory again.
    void Reread();
    QStringList FileNames() const;

signals:
    // A file was double-clicked: its absolute path.
    void FileActivated(const QString& path);

private:
    QString directory_;
};

// Changes the process's current directory; on failure returns the reason.
bool ChangeCurrentDirectory(const QString& folder, QString* reason);
