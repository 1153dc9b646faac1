#pragma once
// Helpers of the window tests: a watchdog for modal windows, and a scratch folder that is the
// current directory for the length of a test.

#include <QDir>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/RecordingSink.h"

// Polls the active modal widget every 50 ms. A handler may claim it (and
// close it); anything it does not claim is recorded as unexpected and closed,
// so that a test fails instead of hanging.
class TModalWatchdog : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QWidget* modal)>;
    explicit TModalWatchdog(Handler handler = {});

    QStringList unexpected;

private:
    void Poll();

    Handler handler_;
    QTimer timer_;
};

// A fresh folder made the current directory; the previous one is restored.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    bool IsValid() const { return folder_.isValid() && entered_; }
    // The folder's canonical path, as the current directory reports it.
    QString Path() const { return path_; }
    QString FilePath(const QString& name) const { return path_ + QLatin1Char('/') + name; }

private:
    QString previous_;
    QTemporaryDir folder_;
    QString path_;
    bool entered_ = false;
};

// The lines of a text file split at CR LF.
QStringList ReadLines(const QString& path);

// The shared probes and the recorded messages as lists that QCOMPARE prints.
QStringList DescribeOpenDescriptors();
QStringList DescribeFolderTree(const QString& root);
QStringList Describe(const std::vector<RecordedMessage>& messages);
