#pragma once
// The radial march: a Crank-Nicolson finite-difference march along the bar,
// one linear system per axial increment.

#include <cstdint>
#include <functional>
#include <span>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"

// The number of rows the march records for this length and increment,
// counted exactly as the march accumulates z; counting stops at limit + 1, so
// a result above limit means "more than limit".
std::int32_t CountMarchRows(double length, double increment, std::int32_t limit = MaxRows);

// Fills table from validated conditions. The matrix is the same at every
// increment, so it is eliminated once and each increment replays the solve for
// its right-hand side. Raises FloatingPointFault at the first fault; raises
// std::length_error rather than store a row past MaxRows.
void MarchTable(const TInputConditions& conditions, TResultTable& table);

// The same march with the matrix built and solved in full at every increment:
// the straightforward path, kept as the reference for tests and benchmarks.
void MarchTableReference(const TInputConditions& conditions, TResultTable& table);

// Surroundings that change along the path: a zone's coefficient
// (cal/(cm2.s.C)) and temperature (C) hold up to its end (cm, from z = 0).
struct TSurroundingsZone {
    double End = 0.0;
    double HeatTransferCoeff = 0.0;
    double OuterTemperature = 0.0;
};

// One row of a march: z (cm), nodes 1 .. Layers + 1 (C) and the ring mean.
struct TMarchRow {
    double Z;
    std::span<const double> Nodes;
    double Mean;
};

// The same march through zones: each increment takes the zone that holds its
// midpoint, the matrix eliminated once per zone and replayed as in
// MarchTable, so one zone with the conditions' own coefficient and
// surroundings gives MarchTable's rows bit for bit. The conditions'
// coefficient and surroundings are not used. Raises std::length_error before
// a row past maxRows.
void MarchAlongZones(const TInputConditions& conditions, std::span<const TSurroundingsZone> zones, std::int32_t maxRows,
                     const std::function<void(const TMarchRow&)>& row);
