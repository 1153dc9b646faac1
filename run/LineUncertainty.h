#pragma once
// How uncertain a line's answers are, given the covariance of its inputs:
// each answer's standard uncertainty by linear propagation (central
// differences, two marches per input, on the grid the error control chose
// for the answer, held fixed so that a difference is the input's and not
// the control's), the share of each input in it, and a Monte Carlo check
// that draws the inputs from their multivariate normal and marches each
// draw on the same grid. The answers: each zone's end temperatures, the
// target crossings, the solved speed or zone length. Their texts, composed
// once for every client.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "line/Line.h"
#include "line/LineAnswers.h"
#include "line/LineMarch.h"
#include "report/UncertaintyEntry.h"
#include "run/LineCovariance.h"
#include "run/LineQuestion.h"

// Independent inputs: a diagonal covariance, each standard uncertainty squared.
TLineCovariance IndependentCovariance(const std::vector<TUncertainInput>& inputs);

struct TLineUncertaintyRequest {
    TLineCovariance Covariance;
    std::optional<double> Target; // °C: the crossings of the three quantities
    std::optional<TLineSolveRequest> Solve;
    // Of each input's value, for the central differences; an input at 0 is
    // stepped by its standard uncertainty.
    double RelativeStep = 1e-3;
};

enum class TUncertainAnswerKind { ZoneEnd, Crossing, Solved };

struct TUncertainAnswer {
    TUncertainAnswerKind Kind = TUncertainAnswerKind::ZoneEnd;
    int Zone = 0;                      // of a zone's end, or of the crossing
    TNamedKey Named{TNamedKind::Mean}; // its temperature, or the one crossing or solved for
    double Value = 0.0;                // °C, m, or m/s (a speed) or m (a length)
    double Time = 0.0;                 // s, of a crossing
    // Each input's partial derivative, answer per input SI unit; NaN where a
    // march on either side had no such answer (a crossing that left the line).
    std::vector<double> Sensitivities;
    double StandardUncertainty = 0.0; // NaN when a sensitivity is
    // Each input's share of the variance, Σ_j c_i C_ij c_j / variance: they
    // add up to 1; a correlation may make one negative. Empty for no variance.
    std::vector<double> Shares;
};

// The grids the propagation marched on, for its check.
struct TLineUncertaintyGrids;

struct TLineUncertainty {
    std::optional<std::string> Failure; // a march raised, a key cannot be stepped: why; nothing else then
    bool Cancelled = false;
    TLineResult Result;                   // the answer's own controlled march
    std::optional<TLineSolveReply> Solve; // with a solve
    std::vector<TUncertainAnswer> Answers;
    int Marches = 0; // on the fixed grids, for the differences
    std::shared_ptr<const TLineUncertaintyGrids> Grids;
};

// Linear propagation. Every key of the covariance must name an input
// (ReadUncertainInput's rules); a solved speed or length may not be one.
TLineUncertainty PropagateLineUncertainty(const TLine& line, const TLineUncertaintyRequest& request, char decimalSymbol,
                                          const std::atomic<bool>* cancel = nullptr);

struct TMonteCarloRequest {
    std::size_t Samples = 1000;
    std::uint64_t Seed = 1; // the same seed draws the same inputs, whatever the threads
    unsigned Jobs = 0;      // 0: one per core
};

struct TMonteCarloAnswer {
    std::size_t Samples = 0; // the draws that gave this answer
    double StandardDeviation = 0.0;
    double Low = 0.0, High = 0.0; // the 2.5 % and 97.5 % quantiles
};

struct TLineMonteCarlo {
    std::vector<TMonteCarloAnswer> Answers; // one per answer of the propagation
    std::size_t Drawn = 0;                  // the draws marched
    std::size_t OutOfRange = 0;             // of those, draws with an input outside its key's range, left out
    bool Cancelled = false;
};

// The lower triangular L with L Lᵀ = covariance (row-major); a direction of
// no variance (a correlation of ±1) gives a zero column. Nothing when the
// matrix is not symmetric positive semi-definite.
std::optional<std::vector<double>> CholeskyFactor(const TLineCovariance& covariance);

// The check: request.Samples draws, each marched on the propagation's grids
// (a solved value found again on them by the secant method), spread over
// the threads; progress(done, total) from the calling thread.
TLineMonteCarlo MonteCarloLineUncertainty(const TLine& line, const TLineUncertaintyRequest& request,
                                          const TLineUncertainty& linear, const TMonteCarloRequest& monteCarlo,
                                          const std::function<void(std::size_t, std::size_t)>& progress = {},
                                          const std::atomic<bool>* cancel = nullptr);

// The texts: the inputs and their uncertainties, then each answer with its
// standard uncertainty ("mean reaches 30 °C at z = 0.7575 ± 0.0041 m, ...")
// and the shares of the inputs beneath it.
std::vector<std::string> LineUncertaintyLines(const TLine& line, const TLineUncertaintyRequest& request,
                                              const TLineUncertainty& linear, char decimalSymbol);
// Its two parts: the inputs with their correlations, then the answers.
std::vector<std::string> UncertainInputLines(const TLine& line, const TLineCovariance& covariance, char decimalSymbol);
std::vector<std::string> UncertainAnswerLines(const TLine& line, const TLineUncertaintyRequest& request,
                                              const TLineUncertainty& linear, char decimalSymbol);
// The check's 95 % ranges beside the linear standard uncertainty.
std::vector<std::string> LineMonteCarloLines(const TLine& line, const TLineUncertaintyRequest& uncertainty,
                                             const TLineUncertainty& linear, const TMonteCarloRequest& request,
                                             const TLineMonteCarlo& check, char decimalSymbol);
// "12.3 ± 0.45": the uncertainty to two significant digits, the value to the same decimals.
std::string WithUncertaintyText(double value, double uncertainty, char decimalSymbol);
