#pragma once
// The history of one run: rows numbered from 1, nodes numbered from 1 (the
// axis) to Layers + 1 (the surface).

#include <cstdint>

#include "linalg/LinEq.h"
#include "linalg/OneBasedArray.h"

// 1000 increments after the untouched bar.
constexpr int MaxRows = 1001;
// Layers give one node more than they count; MaxNodes is the solver's capacity.
constexpr int MaxLayers = MaxNodes - 1;

struct TResultTable {
    OneBasedArray<double, MaxRows> Z;                          // position, cm
    OneBasedArray<OneBasedArray<double, MaxNodes>, MaxRows> T; // T[i][m], C
    OneBasedArray<double, MaxRows> TAV;                        // area-weighted mean, C
    std::int32_t RowCount = 0;
};
