#pragma once
// One run, from the field texts to the result file: the input checks, the
// header block, the march with its table. The window's "Go" and the
// command-line tool both call it; it never throws and shows nothing: it
// returns what happened, what the user is to be told, in order, and the
// table, and the client shows the messages and runs its completion step.

#include <memory>
#include <optional>
#include <vector>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "platform/MessageSink.h"
#include "run/InputChecks.h"

enum class RunOutcome {
    Refused,          // a check failed; its message is returned, nothing written
    FileNotCreated,   // "File can not open!"; nothing computed
    TableNotAppended, // the two table messages; the file holds the header
    WriteFailed,      // a write after opening failed; an error report
    CalculationFault, // a floating-point fault or another error; an error report
    Completed         // the file was written; the completion step is the client's
};

struct TRunResult {
    RunOutcome Outcome = RunOutcome::CalculationFault;
    std::vector<TMessage> Messages;       // in the order the run met them
    std::optional<TCheckRefusal> Refusal; // when Refused
    TInputConditions Conditions;          // as the checks left them
    std::unique_ptr<TResultTable> Table;  // the march's, whenever it finished
};

// The checks, then the rest of the run. conditions is the caller's parameter
// set, which the checks write as they read the texts.
TRunResult RunCalculation(TInputConditions& conditions, const TFieldTexts& texts);

// The run after conditions that passed the checks.
TRunResult RunCheckedCalculation(const TInputConditions& conditions);
