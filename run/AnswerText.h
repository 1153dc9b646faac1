#pragma once
// The texts of the answers beside a run (target crossings, the exact
// solution, refusals), worded once for the tool and the viewer. Numbers are
// formed by platform/NumberText with the caller's decimal symbol.

#include <cstddef>
#include <string>

#include "calc/InputConditions.h"
#include "calc/Target.h"
#include "platform/NumberText.h"
#include "run/PathAnswers.h"

// The four significant digits in which answers state positions, times and
// temperatures.
std::string Figure(double value, char decimalSymbol);

// "z = 69.55 cm, t = 0.6323 s"
std::string CrossingText(const TTargetCrossing& crossing, char decimalSymbol);

// Where the march reaches the target, or "not reached within the length of
// 200 cm".
std::string MarchCrossingText(const TTargetCrossing& crossing, double length, char decimalSymbol);

// "exact solution: ..." where the exact solution reaches it, that it does not
// within the length, or that its series cannot tell so close to z = 0.
std::string ExactCrossingText(const TTargetCrossing& crossing, bool converged, char decimalSymbol);

// The march's answer for quantity number q of TargetQuantities and, when the
// answers have them, the exact one after "; ".
std::string TargetAnswerText(const TTargetAnswers& answers, std::size_t q, double length, char decimalSymbol);

// Why a target temperature is refused: it lies outside the range between the
// initial and the surroundings' temperature, so the bar never reaches it.
std::string TargetRefusalText(double target, const TInputConditions& conditions, char decimalSymbol,
                              const std::string& celsius = "C");

// Why a typed target is refused before any range is considered.
std::string NotATemperatureText(char decimalSymbol);

// "+8.19 C at z = 5 cm": a largest deviation of the march from the exact
// solution, z with zDecimals decimals, in the given sign of the degree.
std::string DeviationText(const TLargestDeviation& deviation, int zDecimals, char decimalSymbol,
                          const std::string& celsius = "C");

// Why exact curves start late or are missing: empty when every row has one.
std::string ExactLeftOutText(const TExactPath& exact, char decimalSymbol);
