#include "ui/common/MessageBoxes.h"

#include "platform/MessageSink.h"
#include "ui/common/QtMessageSink.h"

void ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    // The sink has no getter: it is read by putting it back.
    MessageSink* const sink = SetMessageSink(nullptr);
    SetMessageSink(sink);
    const std::string local = text.toLocal8Bit().toStdString();
    if (auto* boxes = dynamic_cast<TQtMessageSink*>(sink))
        boxes->Show(icon, caption, local);
    else
        ShowMessage(local);
}
