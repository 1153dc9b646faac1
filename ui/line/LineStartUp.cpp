#include "ui/line/LineStartUp.h"

#include <QApplication>

#include "platform/MessageSink.h"
#include "ui/line/LineWindow.h"
#include "ui/common/QtMessageSink.h"

int RunLineWindow(QApplication& application, const QStringList& files)
{
    TQtMessageSink messageSink;
    MessageSink* const previousSink = SetMessageSink(&messageSink);
    int result = 0;
    {
        TLineWindow window;
        messageSink.SetOwner(&window);
        window.show();
        if (!files.isEmpty())
            window.Open(files.front());
        result = application.exec();
    }
    SetMessageSink(previousSink);
    return result;
}
