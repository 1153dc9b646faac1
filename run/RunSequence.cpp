#include "run/RunSequence.h"

#include <exception>

#include "platform/TextFile.h"
#include "report/ResultFile.h"
#include "run/Calculate.h"

TRunResult RunCalculation(TInputConditions& conditions, const TFieldTexts& texts)
{
    TCheckResult check;
    try {
        check = CheckConditions(conditions, texts);
    } catch (...) {
        TRunResult result;
        result.Conditions = conditions;
        result.Messages.push_back({TMessage::Kind::ErrorReport, CurrentExceptionText()});
        return result;
    }
    if (!check.Passed()) {
        TRunResult result;
        result.Outcome = RunOutcome::Refused;
        result.Conditions = conditions;
        result.Messages.push_back({TMessage::Kind::Box, check.Refusal->Message});
        result.Refusal = std::move(check.Refusal);
        return result;
    }
    return RunCheckedCalculation(conditions);
}

TRunResult RunCheckedCalculation(const TInputConditions& conditions)
{
    TRunResult result;
    result.Conditions = conditions;
    try {
        // Computing into a file that could not be created would only end in
        // two more messages and a success report for nothing.
        if (!WriteHeader(conditions)) {
            result.Outcome = RunOutcome::FileNotCreated;
            result.Messages.push_back({TMessage::Kind::Box, std::string(HeaderNotCreatedMessage)});
            return result;
        }
        TCalculation calculation = Calculate(conditions);
        result.Table = std::move(calculation.Table);
        if (!calculation.Appended()) {
            result.Outcome = RunOutcome::TableNotAppended;
            result.Messages = std::move(calculation.Messages);
            return result;
        }
        result.Outcome = RunOutcome::Completed;
    } catch (const InOutError&) {
        result.Outcome = RunOutcome::WriteFailed;
        result.Messages.push_back({TMessage::Kind::ErrorReport, CurrentExceptionText()});
    } catch (...) {
        result.Outcome = RunOutcome::CalculationFault;
        result.Messages.push_back({TMessage::Kind::ErrorReport, CurrentExceptionText()});
    }
    return result;
}
