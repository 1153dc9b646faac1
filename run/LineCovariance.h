#pragma once
// Inputs of a line known only within an uncertainty: their dotted keys and
// the covariance of their SI values, correlations included.

#include <cstddef>
#include <string>
#include <vector>

struct TLineCovariance {
    std::vector<std::string> Keys; // dotted keys, as FindLineKey reads them
    std::vector<double> Values;    // row-major, Keys.size() squared, in SI units squared
    double At(std::size_t row, std::size_t column) const { return Values[row * Keys.size() + column]; }
};
