/*
 * Builds the line that a new file starts from, and runs the line window with a Qt message sink
 * installed, restoring the previous sink once the message loop ends.
 */
#include "ui/line/LineStartUp.h"

#include <QApplication>

#include <utility>

#include "line/LineKeys.h"
#include "platform/MessageSink.h"
#include "ui/common/QtMessageSink.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineWindowFields.h"

// Each quantity that has a unit is rounded to 12 significant digits in its SI unit, once per zone
// for a zone's key and once for any other key; quantities without a unit are left as they are.
TLine NewLine()
{
    TLine line = DefaultLine();
    for (const TLineKey& key : LineKeys()) {
        const std::size_t parts = key.Table == TLineTable::Zone ? line.Zones.size() : 1;
        for (std::size_t zone = 0; zone < parts; ++zone)
            if (const TQuantity* held = QuantityOf(key, std::as_const(line), zone); held && held->Unit)
                *QuantityOf(key, line, zone) = RoundedIn(*held, SystemUnit(key.Kind, TUnitSystem::Si), 12);
    }
    return line;
}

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
