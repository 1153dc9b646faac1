#pragma once
// A sweep's output: one summary line per run in grid order, as a table on
// standard output or as CSV (--csv), with a progress bar on a terminal and
// Ctrl-C ending it after the lines done in order.

#include "calc/InputFields.h"
#include "cli/AnswerOptions.h"

// Returns the exit code.
int PrintSweep(const TAnswerRequest& answers, const TFieldTexts& texts, char decimalSymbol);
