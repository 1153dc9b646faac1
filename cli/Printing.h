#pragma once
// The tool's lines: answers on standard output, errors on standard error,
// one line each, and the fixed-width columns of its tables.

#include <cstdio>
#include <string>

// Answers go to standard output unless a picture or a table is written there
// (--csv -, --plot -): then to standard error, as the tool's report lines do.
void SetAnswerStream(std::FILE* stream);

void Print(const std::string& line);
void PrintError(const std::string& text);

// text right-aligned in width characters (never cut).
std::string Padded(const std::string& text, std::size_t width);

// Temperatures in the tool's tables: two decimals.
std::string Temperature(double value, char decimalSymbol);
