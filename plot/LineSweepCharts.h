#pragma once
// A line's sweep as pictures: over one key, the exit temperatures against
// the swept value as a Chart; over two, a colour map of the answer chosen
// (the exit mean unless told).

#include <optional>
#include <vector>

#include "plot/Chart.h"
#include "plot/ColourMap.h"
#include "run/LineSweep.h"

// The points of a sweep as they arrive; refused points have no values.
struct TLineSweepOutcome {
    TLineSweepRequest Request;
    std::vector<std::optional<TLineSweepPoint>> Points; // in grid order, empty until delivered
};

// The exit axis, surface and mean against the first key's values (in the
// unit they were given in).
Chart LineSweepChart(const TLineSweepOutcome& outcome);

// The answer mapping chooses over two keys: the first across, the second
// up; a sweep of fewer keys, or one that cannot give the answer, gives a map
// without cells that says why.
TColourMap LineSweepMap(const TLineSweepOutcome& outcome, const TLineSweepMapping& mapping = {});
