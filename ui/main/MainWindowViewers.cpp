#include "ui/main/MainWindowViewers.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include "platform/MessageSink.h"
#include "ui/main/FolderChoosers.h"
#include "ui/viewer/ResultsViewer.h"

namespace {

// Closes the viewers once the main window is closed for good (a close box
// that is refused leaves them open; minimising sends no close event), and
// re-reads the file list when a viewer writes into its folder.
class TMainWindowWatch : public QObject {
public:
    TMainWindowWatch(QWidget* mainWindow, TFileListBox* fileList)
        : QObject(mainWindow)
        , mainWindow_(mainWindow)
        , fileList_(fileList)
    {
        mainWindow->installEventFilter(this);
    }

    void Written(const QString& path)
    {
        if (QFileInfo(path).absoluteDir() == QDir(fileList_->Directory()))
            fileList_->Reread();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mainWindow_ && event->type() == QEvent::Close)
            QTimer::singleShot(0, this, [this] {
                if (!mainWindow_->isVisible())
                    for (TResultsViewer* viewer : OpenResultsViewers())
                        viewer->close();
            });
        return false;
    }

private:
    QWidget* mainWindow_;
    TFileListBox* fileList_;
};

} // namespace

void AttachResultsViewers(QWidget* mainWindow, TFileListBox* fileList)
{
    fileList->setToolTip(QStringLiteral("Double-click a result file to view its curves and table"));
    auto* watch = new TMainWindowWatch(mainWindow, fileList);
    QObject::connect(fileList, &TFileListBox::FileActivated, mainWindow, [mainWindow, watch](const QString& path) {
        RunReportingErrors([&] {
            // A viewer brought forward again is connected once.
            if (TResultsViewer* viewer = OpenResultsViewer(path, mainWindow))
                QObject::connect(viewer, &TResultsViewer::FileWritten, watch, &TMainWindowWatch::Written,
                                 Qt::UniqueConnection);
        });
    });
}
