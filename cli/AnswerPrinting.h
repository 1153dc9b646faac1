#pragma once
// The tool's answers on standard output: the fastest line speed, and after a
// run the exact solution beside the march and the target crossings. The
// answers themselves and their wording come from run/; this only lays them
// out as the tool's lines.

#include <optional>

#include "calc/ExactSolution.h"
#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "cli/AnswerOptions.h"
#include "run/PathAnswers.h"

// The speed search for conditions that passed the checks, with a target in
// their range. Returns the exit code.
int PrintFastestSpeed(const TAnswerRequest& answers, const TInputConditions& conditions, char decimalSymbol);

// What a run's answers computed, for the printing and for the plot alike.
struct TRunAnswers {
    std::optional<TExactComparison> Exact; // with --exact
    double Biot = 0.0;
    std::optional<TExactPath> ExactPath;   // the same values where the series settles
    std::optional<TTargetAnswers> Targets; // with --target
};

// Computes what the request asks of the run's table (nothing when it asks
// for nothing). Raises what the exact solution raises.
TRunAnswers AnswersOfRun(const TAnswerRequest& answers, const TInputConditions& conditions, const TResultTable& table);

// Prints the exact table and the crossings computed.
void PrintRunAnswers(const TRunAnswers& computed, const TInputConditions& conditions, const TResultTable& table,
                     char decimalSymbol);
