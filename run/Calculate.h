#pragma once
// The calculation of a run: the march, then the table writer.

#include <memory>
#include <string_view>
#include <vector>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "platform/MessageSink.h"

// Told after the writer's own message when the table could not be appended.
inline constexpr std::string_view TableNotWrittenMessage = "Can not write results to file";

struct TCalculation {
    std::unique_ptr<TResultTable> Table; // the march's table, on the heap (0.8 MB)
    std::vector<TMessage> Messages;      // the writer's message and ours, when it could not append
    bool Appended() const { return Messages.empty(); }
};

// Floating-point faults and failed writes propagate.
TCalculation Calculate(const TInputConditions& conditions);
