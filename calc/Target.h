#pragma once
// Where a temperature of the bar first reaches a target: the mean, the axis or
// the surface, from the march's table by linear interpolation between rows.

#include <array>
#include <cstdint>
#include <span>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"

enum class TargetQuantity { Mean, Axis, Surface };

inline constexpr std::array<TargetQuantity, 3> TargetQuantities = {TargetQuantity::Mean, TargetQuantity::Axis,
                                                                   TargetQuantity::Surface};

// "mean", "axis", "surface".
const char* TargetQuantityName(TargetQuantity quantity);

struct TTargetCrossing {
    bool Reached = false;
    double Z = 0.0;    // cm along the path
    double Time = 0.0; // s in the surroundings, z / v
};

// A target can only be reached when it lies between the initial temperature
// and the surroundings' (both ends included); anything else is refused.
bool TargetWithinRange(double target, const TInputConditions& conditions);

// The travel speed in cm/s, formed as the march forms it.
double TravelSpeed(const TInputConditions& conditions);

// The first position at which values reaches target, interpolated linearly
// between the row before (not yet reached) and the row where it is reached;
// a row that holds the target exactly gives its own z. Cooling (initial above
// surroundings) reaches the target at or below it, heating at or above it.
// z and values hold one entry per row, in row order. Time is left 0.
TTargetCrossing FirstCrossing(std::span<const double> z, std::span<const double> values, double initial, double outer,
                              double target);

// The crossing of values along a path marched from conditions, with its time
// at their speed: every crossing of the march, from a table or from a file,
// is found here.
TTargetCrossing CrossingAlongPath(std::span<const double> z, std::span<const double> values,
                                  const TInputConditions& conditions, double target);

// The column of the table that a quantity reads: TAV, node 1 or node Layers + 1.
OneBasedArray<double, MaxRows> TableColumn(const TResultTable& table, std::int32_t layers, TargetQuantity quantity);

// The crossing of one quantity in a table marched from conditions; the time
// uses the conditions' speed.
TTargetCrossing FindTargetCrossing(const TResultTable& table, const TInputConditions& conditions,
                                   TargetQuantity quantity, double target);
