#pragma once
// The accurate scheme's march on a given grid: the stepper the line's physics
// needs, driven interval by interval between the points, the rows recorded
// at the points, the path at every step, and each zone's heat balance.

#include <atomic>
#include <vector>

#include "line/GridMarch.h"

// A row at every point; grid.Steps[s] steps from points[s] to points[s + 1].
// Error left 0. Setting cancel stops before the next step (Outcome Cancelled).
TLineResult MarchOnGrid(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid,
                        TMarchKind kind, const std::atomic<bool>* cancel = nullptr);
