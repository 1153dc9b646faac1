#pragma once
// The decimal symbol of the user's regional settings: the one character used
// between the integer and fractional digits of every number the user types and
// every number written to the result file.

#include <optional>

// The symbol in force now. Unless overridden, it is the first character of the
// decimal point of the numeric locale that LC_ALL, LC_NUMERIC and LANG select
// (in that order of precedence), or '.' when none can be read. The C library's
// own locale state is never consulted, since Qt changes it at start-up.
char DecimalSymbol();

// Pins the symbol (tests, and the tools that need a known separator);
// std::nullopt returns to the user's settings.
void SetDecimalSymbol(std::optional<char> symbol);
