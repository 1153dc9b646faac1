// Start-up: the application object, the main window, the hidden completion
// dialog, then the message loop until the main window closes.

#include <QApplication>

#include "platform/MessageSink.h"
#include "ui/Controls.h"
#include "ui/F_Form.h"
#include "ui/Form1.h"
#include "ui/QtMessageSink.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName("org.vorelda.Vorelda");
    TQtMessageSink messageSink;
    SetMessageSink(&messageSink);

    TForm1 form1;
    Form1 = &form1;
    TFinishForm finishForm;
    FinishForm = &finishForm;

    // A tool-kind window does not count as a main window everywhere, so its
    // closing ends the program explicitly.
    QObject::connect(&form1, &TForm1::Closed, &application, &QCoreApplication::quit);
    CentreOnScreen(&form1);
    form1.show();
    const int result = application.exec();

    FinishForm = nullptr;
    Form1 = nullptr;
    SetMessageSink(nullptr);
    return result;
}
