#pragma once
// The tool's answers beside the result file: where a temperature reaches a
// target, the exact solution beside the march, the fastest line speed, and
// sweeps over a grid of inputs.

#include <optional>

#include <QCommandLineParser>

#include "calc/InputConditions.h"
#include "cli/ExitCodes.h"
#include "run/InputChecks.h"

// --target, --of, --exact, --solve, --sweep, --jobs; a sweep also reads the
// export's --csv (its summary as CSV).
void AddAnswerOptions(QCommandLineParser& parser);

// Reads the answer options. Returns an exit code when they end the program
// before the run: a usage error, a refused target, or the answers that replace
// the run (the speed search and sweeps, which write no result file). Returns
// nothing when the run goes ahead as usual.
std::optional<int> AnswerInsteadOfRun(const QCommandLineParser& parser, const TFieldTexts& texts);

// After a run that completed: the target crossings and the exact solution,
// when asked for, on standard output. Returns the exit code.
int AnswerAfterRun(const QCommandLineParser& parser, const TInputConditions& conditions);
