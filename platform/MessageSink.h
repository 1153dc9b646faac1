#pragma once
// The system's two ways of telling the user something: the modal message box
// (a text and one OK button) and the default error report for an error that no
// operation handles. The window, the command-line tool and the tests each
// install their own sink; the calculation only ever calls ShowMessage and
// ShowErrorReport.

#include <string_view>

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
