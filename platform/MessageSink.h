#pragma once
// The system's two ways of telling the user something: the modal message box
// (a text and one OK button) and the default error report for an error that no
// operation handles. The window, the command-line tool and the tests each
// install their own sink. The operations below them return what they have to
// say as TMessage values; only the clients show them, through the sink.

#include <string>
#include <string_view>
#include <vector>

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Modal message box: returns once the user has dismissed it.
    virtual void ShowMessage(std::string_view text) = 0;
    // Error box of the default error report.
    virtual void ShowErrorReport(std::string_view text) = 0;
};

// Installs a sink and returns the one it replaces. nullptr restores the
// default, which writes each text as one line to standard error.
MessageSink* SetMessageSink(MessageSink* sink);

void ShowMessage(std::string_view text);
void ShowErrorReport(std::string_view text);

// Something an operation has to tell the user, kept until a client shows it.
struct TMessage {
    enum class Kind { Box, ErrorReport };
    Kind Shown = Kind::Box; // the message box, or the default error report
    std::string Text;
    friend bool operator==(const TMessage&, const TMessage&) = default;
};

// Shows each message through the sink, in order.
void ShowMessages(const std::vector<TMessage>& messages);

// The text the default error report shows for the exception being handled:
// its what() text, or one fallback text for anything that is not a
// std::exception. Call it only inside a catch block.
std::string CurrentExceptionText();

// The default error report for the exception being handled: its what() text,
// or one fallback text for anything that is not a std::exception. Call it
// only inside a catch block.
void ReportCurrentException();

// Runs action; an exception that escapes it is shown by the default error
// report instead of travelling on (into an event loop, say). Returns whether
// the action completed.
template <class Action>
bool RunReportingErrors(Action&& action)
{
    try {
        action();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}
