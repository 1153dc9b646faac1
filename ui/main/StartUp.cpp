/*
 * Installs a Qt message sink, builds the main window and the completion dialog on the stack, and
 * publishes them through Form1 and FinishForm. It then runs the event loop, clears both globals
 * before the windows are destroyed, and restores the previous sink last.
 */
#include "ui/main/StartUp.h"

#include <QApplication>

#include "platform/MessageSink.h"
#include "ui/main/Controls.h"
#include "ui/main/F_Form.h"
#include "ui/main/Form1.h"
#include "ui/common/QtMessageSink.h"

int RunMainWindow(QApplication& application)
{
    TQtMessageSink messageSink;
    MessageSink* const previousSink = SetMessageSink(&messageSink);
    int result = 0;
    {
        TForm1 form1;
        Form1 = &form1;
        messageSink.SetOwner(&form1);
        TFinishForm finishForm;
        FinishForm = &finishForm;

        // Closing the main window ends the program even while another
        // top-level window of ours is open.
        QObject::connect(&form1, &TForm1::Closed, &application, &QCoreApplication::quit);
        CentreOnScreen(&form1);
        form1.show();
        result = application.exec();

        FinishForm = nullptr;
        Form1 = nullptr;
    }
    SetMessageSink(previousSink);
    return result;
}
