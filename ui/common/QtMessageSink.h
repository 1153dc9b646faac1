#pragma once
// The window's message sink: every message is a modal box with the text and
// one OK button, captioned with the executable's name; the default error
// report is the same box with the error icon.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/MessageSink.h"

class TQtMessageSink final : public MessageSink {
public:
    // The boxes belong to owner (the main window) once it is set: they stay
    // above it, and closing one is never taken for closing the program's
    // last window. They are centred on the screen all the same.
    void SetOwner(QWidget* owner) { owner_ = owner; }

    void ShowMessage(std::string_view text) override;
    void ShowErrorReport(std::string_view text) override;
    // The same box with an icon and a caption of the caller's.
    void Show(QMessageBox::Icon icon, const QString& caption, std::string_view text);

private:
    QPointer<QWidget> owner_;
};

// The caption of every message box: the executable's file name without its
// extension.
QString MessageCaption();
