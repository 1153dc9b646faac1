#pragma once
// An independent model of a whole run, written from the description of the
// scheme and of the file rather than from the code under test: its own
// derived quantities, its own equations and ring mean, the textbook solve at
// every increment, and its own number format and file layout. The code under
// test must agree with it bit for bit and byte for byte.

#include <string>
#include <vector>

#include "calc/InputConditions.h"

struct ReferenceTable {
    std::vector<double> z;
    std::vector<std::vector<double>> nodes; // nodes[row][m - 1], m = 1 .. N + 1
    std::vector<double> mean;
};

// Valid inputs only (no faults are modelled).
ReferenceTable ReferenceMarch(const TInputConditions& c);

// The text of a value with precision significant digits and digits decimals.
std::string ReferenceNotation(double value, int precision, int digits, char separator);

// The whole result file of a run.
std::string ReferenceFile(const TInputConditions& c, char separator);
