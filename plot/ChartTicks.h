#pragma once
// The ticks of a chart's axis for the room it has, chosen by one routine
// for every picture that draws the chart: the window's view and the
// command-line tool's plot.

#include <functional>
#include <vector>

// Nice tick values: steps of 1, 2 or 5 times a power of ten, at whole
// multiples of the step.
struct ChartTicks {
    double low = 0.0;  // the axis ends: multiples of step around the data,
    double high = 1.0; // or the data's own ends for an exact or fitted axis
    double step = 1.0;
    int decimals = 0; // as many as the step needs
    std::vector<double> values;
};

// About `target` ticks over [low, high]; the axis ends at multiples of the
// step around the data unless exact.
ChartTicks NiceTicks(double low, double high, int target, bool exact = false);

// How an axis takes its ticks.
enum class ChartTickChoice {
    // About one tick in 40 pixels, fewer while their labels crowd, the axis
    // ending at multiples of the step around the data (or at its ends if
    // exact). At a small size the step may grow until the axis reaches far
    // beyond the data: kept for the pictures recorded with it.
    Rounded,
    // The axis runs over the data's own range. The step is the finest that
    // leaves 40 pixels and 2.5 labels' extent between ticks; where that
    // gives fewer than four ticks, the coarsest that gives four or more
    // whose labels stand apart; else the finest whose labels stand apart.
    Fitted,
};

// The extent (height or width) of the widest label of the ticks, in pixels.
using ChartLabelExtent = std::function<double(const ChartTicks&)>;

// The ticks of an axis `length` pixels long over [low, high], none of whose
// labels crowds its neighbour (a label's extent plus 30% at most the
// spacing) where any choice allows that.
ChartTicks AxisTicks(double low, double high, bool exact, double length, ChartTickChoice choice,
                     const ChartLabelExtent& labelExtent);
