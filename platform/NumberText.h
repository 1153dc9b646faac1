#pragma once
// Number texts for people and for other programs, independent of the C
// library's locale: only the decimal symbol is the caller's (the user's, or
// '.' for files meant for other programs). Every number the answers, the
// charts and the CSV files show is formed here.

#include <string>

// Exactly decimals decimals, rounded to nearest; "-0" never appears.
std::string DecimalText(double value, int decimals, char decimalSymbol = '.');

// At most digits significant digits, trailing zeros dropped, the exponent
// form only for very large or small magnitudes; "-0" never appears.
std::string SignificantText(double value, int digits, char decimalSymbol = '.');

// figures significant figures with the trailing zeros kept ("72.00",
// "0.6250"), so that figures beside one another read alike; zero is "0", and
// magnitudes of figures digits or more show no decimals.
std::string FiguresText(double value, int figures, char decimalSymbol = '.');

// The shortest text that reads back as the same double ("0.1", "190",
// "1e-05").
std::string ShortestText(double value, char decimalSymbol = '.');

// The decimals that show a whole number of steps: those of the shortest
// fixed text of step, at most 6.
int DecimalsForStep(double step);
