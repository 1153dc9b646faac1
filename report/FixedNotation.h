#pragma once
// The number-to-text rule of the result file.

#include <string>

// The text of value with at most precision significant digits (clamped to
// 2..18) and exactly digits decimals (clamped to 0..18), rounded half away
// from zero on the 18-digit decimal expansion of the stored double; the
// scientific form when the value has more integer digits than the precision;
// "INF", "-INF" and "NAN" for the special values.
std::string FixedNotation(double value, int precision, int digits, char decimalSeparator);
std::string FixedNotation(double value, int precision, int digits); // the user's decimal symbol

// FixedNotation with the width as the precision, blank-filled on the left to
// the width when shorter (and at least 3 characters); never cut.
std::string FormatFixed(int width, int digits, double value, char decimalSeparator);
std::string FormatFixed(int width, int digits, double value);
