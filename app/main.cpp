// Start-up: the application object, then the main window and its message
// loop until the main window closes.

#include <QApplication>

#include "ui/main/StartUp.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Lets a desktop shell match the running windows with the menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(VORELDA_APP_ID));
    return RunMainWindow(application);
}
