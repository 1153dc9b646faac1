#pragma once
// The texts of a line's answers, worded once for the tool and the line
// window: the table along the line, the march's accuracy, each zone's end,
// the target crossings, the solved speed or length, the sweep's lines.
// Positions in m, times in s, temperatures in °C (UTF-8); numbers by
// platform/NumberText with the caller's decimal symbol.

#include <string>
#include <vector>

#include "line/Line.h"
#include "line/LineAnswers.h"
#include "line/LineExact.h"
#include "line/LineMarch.h"
#include "run/LineSweep.h"

// "zone 2 \"trough\""
std::string ZoneText(const TLine& line, int zone);

// The table's lines, a header first, the columns aligned: z, zone, axis,
// surface, mean and the largest of the row's three error estimates.
std::vector<std::string> LineTableLines(const TLine& line, const TLineResult& result, char decimalSymbol);

// How the answer was reached and how accurate it is: the scheme, its grid,
// the marches, and the largest estimate against the tolerance (or why there
// is none).
std::string LineAccuracyText(const TLine& line, const TLineResult& result, char decimalSymbol);

// One line per zone: where it ends and its temperatures there.
std::vector<std::string> ZoneEndLines(const TLine& line, const TLineResult& result, char decimalSymbol);

// "mean reaches 40 °C at z = 1.234 m, t = 1.122 s, in zone 2 \"trough\"",
// or that it does not within the line.
std::string LineCrossingText(const TLine& line, TLineQuantity quantity, double target, const TLineCrossing& crossing,
                             char decimalSymbol);

std::string LineCrossingText(const TLine& line, const TNamedTemperature& named, double target,
                             const TLineCrossing& crossing, char decimalSymbol);

// The names a line's temperatures are asked by, the mean first: "mean, axis
// or surface".
std::string NamedTemperatureChoices(const TLine& line);

// The solved speed (rounded down, so that the figure shown still reaches the
// target) or zone length (rounded up, likewise) as SpeedAsShown and
// LengthAsShown give them, with the bracket and the runs, or why there is
// none. A failed solve names the probe that failed; one with no run counted
// (a march raised, and Value is nothing marched) names none.
std::string LineSolveText(const TLine& line, const TLineSolveRequest& request, const TLineSolve& solve,
                          char decimalSymbol);

// A quantity as written: its number and unit ("0.5 m", "20 °C").
std::string QuantityText(const TQuantity& quantity, char decimalSymbol);

// The sweep's header and one line per point, aligned.
std::string LineSweepHeader(const TLineSweepRequest& request, char decimalSymbol);
std::string LineSweepLine(const TLineSweepRequest& request, std::size_t index, const TLineSweepPoint& point,
                          char decimalSymbol);

// The exact series beside the march at each row where its sums settled: z,
// zone, the exact axis, surface and mean, and the march's largest departure
// from them; rows whose sums did not settle say so.
std::vector<std::string> LineExactTableLines(const TLine& line, const TLineResult& result,
                                             const std::vector<TLineExactValues>& exact, char decimalSymbol);

// One line per zone of the accurate scheme: the coefficient it used (its
// model, and the range it took over the zone's surface temperatures), the
// heat that left by convection and by radiation, the wire's change of
// enthalpy, and how closely they balance. Per kilogram of wire.
std::vector<std::string> ZoneBalanceLines(const TLine& line, const TLineResult& result, char decimalSymbol);

// The library's materials, one per line, each with its source.
std::vector<std::string> MaterialLibraryLines();
