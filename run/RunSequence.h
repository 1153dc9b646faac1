#pragma once
// One run, from the field texts to the result file: the input checks, the
// header block, the march with its table, then the completion step. The
// window's "Go" and the command-line tool both call it; it never throws.

#include <functional>

#include "calc/InputConditions.h"
#include "run/InputChecks.h"

enum class RunOutcome {
    Refused,          // a check failed; its message was shown, nothing written
    FileNotCreated,   // "File can not open!" was shown; nothing computed
    TableNotAppended, // the two table messages were shown; the file holds the header
    WriteFailed,      // a write after opening failed; the error report was shown
    CalculationFault, // a floating-point fault or another error; the error report was shown
    Completed         // the file was written and the completion step ran
};

// completion runs only after a run that wrote its whole file (the window shows
// its dialog, the command-line tool reports success). Every error that escapes
// the run is shown through the default error report.
RunOutcome RunCalculation(TInputConditions& conditions, const TFieldTexts& texts,
                          const std::function<void()>& completion);
