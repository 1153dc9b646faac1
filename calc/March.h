#pragma once
// The radial march: a Crank-Nicolson finite-difference march along the bar,
// one linear system per axial increment.

#include <cstdint>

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
