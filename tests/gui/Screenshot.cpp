// Takes the pictures of the two windows' client areas that the README and
// docs/manual/the-window.md show, as the screen shows them (the caption bar
// is the window manager's and differs between managers):
//   vorelda-screenshot MAIN.png FINISH.png   (under xvfb-run)

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "platform/MessageSink.h"
#include "ui/main/Controls.h"
#include "ui/main/F_Form.h"
#include "ui/main/Form1.h"
#include "ui/common/QtMessageSink.h"

namespace {

bool GrabFromScreen(QWidget* window, const QString& path)
{
    QApplication::processEvents();
    const QRect client = window->geometry();
    const QPixmap picture = window->screen()->grabWindow(0, client.x(), client.y(), client.width(), client.height());
    return !picture.isNull() && picture.save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MAIN.png FINISH.png\n", argv[0]);
        return 2;
    }
    TQtMessageSink messageSink;
    SetMessageSink(&messageSink);
    TForm1 form1;
    Form1 = &form1;
    TFinishForm finishForm;
    FinishForm = &finishForm;
    CentreOnScreen(&form1);
    form1.show();

    int result = 0;
    // Grab once the windows have been mapped and painted.
    QTimer::singleShot(500, [&] {
        if (!GrabFromScreen(&form1, QString::fromLocal8Bit(argv[1])))
            result = 1;
        finishForm.show();
        QTimer::singleShot(500, [&] {
            if (!GrabFromScreen(&finishForm, QString::fromLocal8Bit(argv[2])))
                result = 1;
            application.quit();
        });
    });
    application.exec();
    SetMessageSink(nullptr);
    return result;
}
