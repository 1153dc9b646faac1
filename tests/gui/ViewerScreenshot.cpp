// Takes the picture of the results viewer in docs/manual/the-window.md as the
// screen shows it:
//   vorelda-viewer-screenshot RESULT-FILE VIEWER.png [TARGET]   (under xvfb-run)

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "platform/MessageSink.h"
#include "ui/main/Form1.h"
#include "ui/common/QtMessageSink.h"
#include "ui/viewer/ResultsViewer.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s RESULT-FILE VIEWER.png [TARGET]\n", argv[0]);
        return 2;
    }
    TQtMessageSink messageSink;
    SetMessageSink(&messageSink);
    TForm1 form1;
    Form1 = &form1;
    TResultsViewer* viewer = OpenResultsViewer(QString::fromLocal8Bit(argv[1]), &form1);
    if (!viewer)
        return 1;
    if (argc == 4)
        viewer->TargetEdit->setText(QString::fromLocal8Bit(argv[3]));
    int result = 0;
    // Grab once the window has been mapped and painted.
    QTimer::singleShot(700, [&] {
        QApplication::processEvents();
        const QRect frame = viewer->frameGeometry();
        const QPixmap picture = viewer->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2])))
            result = 1;
        application.quit();
    });
    application.exec();
    Form1 = nullptr;
    SetMessageSink(nullptr);
    return result;
}
