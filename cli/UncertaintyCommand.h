#pragma once
// vorelda-cli --line FILE with uncertain inputs (--uncertain KEY=±X%, the
// file's [uncertainty] table): the line's answers as without them, then
// each answer's standard uncertainty and the inputs' shares, and with
// --monte-carlo N a check by N draws on every core.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "line/Line.h"
#include "report/UncertaintyEntry.h"
#include "run/LineUncertainty.h"

class QCommandLineParser;

void AddUncertaintyOptions(QCommandLineParser& parser);

// Whether an option of the uncertainty is given.
bool UncertaintyAsked(const QCommandLineParser& parser);

// The line's answers, with their uncertainties where any input has one;
// exactly AnswerLine's where none has. Returns the exit code.
int AnswerLineWithUncertainty(const QCommandLineParser& parser, char decimalSymbol);

// The answers' options beside a fit, read against its line: --target (the
// file's target without it), --of, --solve, --monte-carlo and --seed, the
// --uncertain inputs alone and with the file's table under them.
struct TAnswerUncertaintyOptions {
    std::optional<double> Target; // °C
    std::optional<TLineSolveRequest> Solve;
    std::vector<TUncertainInput> Given;  // by --uncertain
    std::vector<TUncertainInput> Inputs; // the file's table, each replaced by an --uncertain of its key
    std::optional<TMonteCarloRequest> MonteCarlo;
};

// Whether an option of the answers is given: --target, --of, --solve or one of the uncertainty.
bool AnswerOptionsGiven(const QCommandLineParser& parser);

// Nothing, with the message, on a usage error.
std::optional<TAnswerUncertaintyOptions> ReadAnswerUncertaintyOptions(const QCommandLineParser& parser,
                                                                      const TLine& line,
                                                                      const std::optional<TQuantity>& fileTarget,
                                                                      std::vector<TUncertainInput> fileInputs,
                                                                      char decimalSymbol, std::string& error);

// The Monte Carlo check of a propagation made, its progress on standard
// error and its texts printed; cancel stops it. Returns the exit code.
int PrintMonteCarlo(const TLine& line, const TLineUncertaintyRequest& request, const TLineUncertainty& linear,
                    const TMonteCarloRequest& monteCarlo, char decimalSymbol, const std::atomic<bool>* cancel);
