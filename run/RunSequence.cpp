#include "run/RunSequence.h"

#include <exception>

#include "calc/March.h"
#include "platform/FloatingPoint.h"
#include "platform/MessageSink.h"
#include "platform/TextFile.h"
#include "report/ResultFile.h"
#include "run/Calculate.h"

RunOutcome RunCalculation(TInputConditions& conditions, const TFieldTexts& texts,
                          const std::function<void()>& completion)
{
    try {
        if (!CheckConditions(conditions, texts))
            return RunOutcome::Refused;
        // Computing into a file that could not be created would only end in
        // two more messages and a success report for nothing.
        if (!WriteHeader(conditions))
            return RunOutcome::FileNotCreated;
        if (!Calculate(conditions))
            return RunOutcome::TableNotAppended;
        if (completion)
            completion();
        return RunOutcome::Completed;
    } catch (const InOutError&) {
        ReportCurrentException();
        return RunOutcome::WriteFailed;
    } catch (...) {
        ReportCurrentException();
        return RunOutcome::CalculationFault;
    }
}
