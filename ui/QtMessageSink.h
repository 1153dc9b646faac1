#pragma once
// The window's message sink: every message is a modal box with the text and
// one OK button, captioned with the executable's name; the default error
// report is the same box with the error icon.

#include <QString>

#include "platform/MessageSink.h"

class TQtMessageSink final : public MessageSink {
public:
    void ShowMessage(std::string_view text) override;
    void ShowErrorReport(std::string_view text) override;
};

// The caption of every message box: the executable's file name without its
// extension.
QString MessageCaption();
