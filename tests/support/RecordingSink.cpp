/*
 * Records messages in order, tagged by kind, while this sink is the installed one. Construction
 * installs it and keeps the sink it replaced, and destruction puts that one back, so nested sinks
 * must end in the reverse of the order they began.
 */
#include "tests/support/RecordingSink.h"

std::ostream& operator<<(std::ostream& out, const RecordedMessage& message)
{
    return out << (message.kind == RecordedMessage::Message ? "message " : "error report ") << '"' << message.text
               << '"';
}

std::string Describe(const RecordedMessage& message)
{
    return (message.kind == RecordedMessage::Message ? "message: " : "error report: ") + message.text;
}

RecordingSink::RecordingSink() : previous_(SetMessageSink(this)) {}

RecordingSink::~RecordingSink() { SetMessageSink(previous_); }

void RecordingSink::ShowMessage(std::string_view text)
{
    messages.push_back({RecordedMessage::Message, std::string(text)});
}

void RecordingSink::ShowErrorReport(std::string_view text)
{
    messages.push_back({RecordedMessage::ErrorReport, std::string(text)});
}

// Drops the kinds, for tests that compare only the words.
std::vector<std::string> RecordingSink::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& message : messages)
        texts.push_back(message.text);
    return texts;
}
