#pragma once
// Number texts and refusals of the answers beside a run (target crossings, the
// exact solution, the speed search, sweeps), independent of the C library's
// locale: only the decimal symbol comes from the user's settings.

#include <string>

#include "calc/InputConditions.h"

// Exactly decimals decimals, rounded to nearest; "-0" never appears.
std::string DecimalText(double value, int decimals, char decimalSymbol);

// At most digits significant digits, trailing zeros dropped, the exponent
// form only for very large or small magnitudes.
std::string SignificantText(double value, int digits, char decimalSymbol);

// The shortest text that reads back as the same double.
std::string ShortestText(double value, char decimalSymbol);

// The decimals that show a whole number of increments: those of the shortest
// text of increment, at most 6.
int DecimalsForStep(double increment);

// Why a target temperature is refused: it lies outside the range between the
// initial and the surroundings' temperature, so the bar never reaches it.
std::string TargetRefusalText(double target, const TInputConditions& conditions, char decimalSymbol);
