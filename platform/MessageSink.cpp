/*
 * Routes every message and error report through one process-wide sink pointer, which starts at a
 * sink writing each text as a line to standard error. SetMessageSink swaps the pointer, and the
 * free functions forward to whichever sink is current. CurrentExceptionText rethrows the exception
 * being handled to read its text, so it needs an active catch block.
 */
#include "platform/MessageSink.h"

#include <cstdio>
#include <exception>

namespace {

class StandardErrorSink final : public MessageSink {
public:
    void ShowMessage(std::string_view text) override { WriteLine(text); }
    void ShowErrorReport(std::string_view text) override { WriteLine(text); }

private:
    static void WriteLine(std::string_view text)
    {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
};

StandardErrorSink standardErrorSink;
MessageSink* currentSink = &standardErrorSink;

} // namespace

MessageSink* SetMessageSink(MessageSink* sink)
{
    MessageSink* previous = currentSink;
    // A null sink restores the default, so currentSink is never null and the forwarding functions
    // need no check.
    currentSink = sink ? sink : &standardErrorSink;
    return previous;
}

void ShowMessage(std::string_view text) { currentSink->ShowMessage(text); }
void ShowErrorReport(std::string_view text) { currentSink->ShowErrorReport(text); }

void ShowMessages(const std::vector<TMessage>& messages)
{
    for (const TMessage& message : messages) {
        if (message.Shown == TMessage::Kind::ErrorReport)
            ShowErrorReport(message.Text);
        else
            ShowMessage(message.Text);
    }
}

std::string CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

void ReportCurrentException() { ShowErrorReport(CurrentExceptionText()); }
