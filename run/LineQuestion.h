#pragma once
// A line's answers, worked out once for the tool and the line window: the
// march, where each quantity reaches a target, the exact series beside the
// march and along the chart, every text of the answers, and a solve with
// the value it shows. Outcomes are values: a march that raises comes back
// as a failure with its reason, never as an exception.

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "line/Line.h"
#include "line/LineAnswers.h"
#include "line/LineExact.h"
#include "line/LineKeys.h"
#include "line/LineMarch.h"
#include "line/NamedTemperatures.h"
#include "run/ReheatPeaks.h"

// A curve for the chart: (z in m, temperature in °C), z ascending.
using TLineCurve = std::vector<std::pair<double, double>>;

struct TLineExactCurves {
    TLineCurve Axis, Surface, Mean;
};

// Evenly spaced points of the exact curves over the line, each zone's end
// added: enough for a smooth dashed curve at any window size.
inline constexpr int ExactCurvePoints = 200;

// What of the exact series to work out, where it applies.
struct TLineExactRequest {
    bool Rows = false;   // at the march's rows, for the table beside it
    bool Curves = false; // along the line, for the chart
};

struct TLineQuery {
    std::optional<double> Target; // °C
    TLineExactRequest Exact;
    // The table along the line as text (a classic march may have 200001
    // rows: only for a client that prints it).
    bool Table = false;
};

struct TLineReply {
    // The march raised (a floating-point fault of the classic scheme, too
    // many rows): "The line's march failed: ..."; nothing else is set then.
    std::optional<std::string> Failure;
    // The cancel flag was set: the rest is incomplete.
    bool Cancelled = false;

    TLineResult Result;
    std::optional<double> Target;             // °C, as asked
    std::array<TLineCrossing, 3> Crossings{}; // indexed by TLineQuantity, with a target
    // Every named temperature of the line in the answers' order (the mean
    // first, then NamedTemperatures' order), and with a target each one's
    // crossing: the axis, surface and mean's as in Crossings.
    std::vector<TNamedTemperature> Named;
    std::vector<TLineCrossing> NamedCrossings;
    std::vector<TReheatPeak> Reheats;
    std::vector<TLineExactValues> ExactRows; // one per row of Result, when asked and where the series applies
    TLineExactCurves ExactCurves;            // when asked and where the series applies
    // Why the exact series does not apply to the line, whether asked or not.
    std::optional<std::string> NoExact;
    // The exact series applies but raised while asked for: why.
    std::optional<std::string> ExactFault;

    // The texts, with the decimal symbol asked for.
    std::vector<std::string> Table; // when asked
    std::string Accuracy;
    std::vector<std::string> ZoneEnds;
    std::vector<std::string> Balances;
    std::vector<std::string> CrossingTexts; // one per Named, with a target
    std::vector<std::string> ReheatTexts;   // one per Reheats
    // With ExactRows: a heading, then the table beside the march.
    std::vector<std::string> ExactTable;
    // The exact series was asked for and does not apply: "exact series not shown: ...".
    std::string ExactNotShown;
};

// The answers to query about line (which passed CheckLine). Setting cancel
// stops the march between steps and skips the rest (Cancelled).
TLineReply AnswerLine(const TLine& line, const TLineQuery& query, char decimalSymbol,
                      const std::atomic<bool>* cancel = nullptr);

// The positions of the exact curves: ExactCurvePoints + 1 evenly spaced
// from 0 to the line's end and each zone's end, ascending, none repeated,
// none beyond the line's end.
std::vector<double> ExactCurvePositions(const TLine& line);

// A solved value as its answer shows it: a speed in m/min rounded down to
// SpeedFigures (a speed a little above the one found may no longer reach
// the target), a length in m rounded up to as many (a length a little
// shorter may not). Values that are not positive and finite are returned as
// they are.
// In speedUnit (a unit of speed); the figure rounded down alike in any.
double SpeedAsShown(double metresPerSecond, const TUnit& speedUnit = Units::MetrePerMinute);
double LengthAsShown(double metres); // m

// The solved value of a Found solve as its text shows it, in the unit shown
// (m/min or m): what Apply sets. Nothing for any other outcome.
std::optional<TQuantity> SolvedValueAsShown(const TLineSolveRequest& request, const TLineSolve& solve,
                                            const TUnit& speedUnit = Units::MetrePerMinute);

struct TLineSolveReply {
    TLineSolve Solve;
    // A march raised: its reason (Solve is then MarchFailed with no probe).
    std::optional<std::string> Fault;
    std::string Text;
    std::optional<TQuantity> Shown; // SolvedValueAsShown
};

// SolveLine on line (which passed CheckLine), with its text and its value as shown.
TLineSolveReply SolveLineQuestion(const TLine& line, const TLineSolveRequest& request, char decimalSymbol,
                                  const std::atomic<bool>* cancel = nullptr);

// The warning of a value far outside what lines of its kind take (Unusual,
// the key's UsualMost): "8 m: an unusual diameter (above 1 m); a bare
// number is read in m", the last part where the value is in its number
// unit. Empty for a usual value.
std::string UnusualValueText(const TLineKey& key, const TQuantity& value, char decimalSymbol);
// Those of every quantity of line, a zone's led by the zone ("zone 2
// \"trough\": ...").
std::vector<std::string> UnusualValueTexts(const TLine& line, char decimalSymbol);

// The line's named temperatures in the order the answers give their
// crossings: the mean first, as they always led with it, then the others
// from the inside out.
std::vector<TNamedTemperature> AnswerOrder(const TLine& line);
