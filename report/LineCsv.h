#pragma once
// A line's table as comma-separated values, with RunCsv's conventions: one
// header row with each column's name and unit, then one row per table row;
// numbers are the shortest texts that read back to the same double, always
// with '.'; WriteCsvFile ends each line in CR LF.

#include <string>
#include <vector>

#include "line/Line.h"
#include "line/LineMarch.h"

// z (m), the zone's name, every node from the axis to the surface as the
// march computed it, the mean, and the estimated errors of axis, surface and
// mean (an empty cell where not estimated). A hollow or layered section's:
// each node at its radius with the layer it lies in ("node 3 r=1 mm
// conductor/insulation"), every named temperature (line/NamedTemperatures)
// and each one's error estimate. A name holding a comma, a quote or a line
// end is quoted, its quotes doubled.
std::vector<std::string> LineCsv(const TLine& line, const TLineResult& result);
