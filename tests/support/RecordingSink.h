#pragma once
// A message sink that records instead of showing, for the core's and the
// window's tests alike. Installed while it lives; the previous sink comes
// back afterwards.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessageSink.h"

struct RecordedMessage {
    enum Kind { Message, ErrorReport } kind;
    std::string text;
    bool operator==(const RecordedMessage&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RecordedMessage& message);

// "message: <text>" or "error report: <text>".
std::string Describe(const RecordedMessage& message);

class RecordingSink final : public MessageSink {
public:
    RecordingSink();
    ~RecordingSink() override;
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    void ShowMessage(std::string_view text) override;
    void ShowErrorReport(std::string_view text) override;

    std::vector<std::string> Texts() const;

    std::vector<RecordedMessage> messages;

private:
    MessageSink* previous_;
};
