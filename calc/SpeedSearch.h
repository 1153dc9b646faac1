#pragma once
// The fastest line speed at which a temperature of the bar still reaches a
// target within the path: a bisection on whole marches of the table, nothing
// written anywhere.

#include "calc/InputConditions.h"
#include "calc/Target.h"

enum class SpeedSearchOutcome {
    Found,               // Speed reaches the target, FasterSpeed does not, within the tolerance
    ReachedAtEverySpeed, // even the fastest probe reached it (Speed is that probe)
    NeverReached,        // not even the slowest probe reached it (FasterSpeed is that probe)
};

struct TSpeedSearch {
    SpeedSearchOutcome Outcome = SpeedSearchOutcome::NeverReached;
    double Speed = 0.0;              // m/min, the fastest probe that reached the target
    double FasterSpeed = 0.0;        // m/min, the slowest probe that did not
    TTargetCrossing CrossingAtSpeed; // where the target is reached at Speed
    int Runs = 0;                    // marches made
};

// How far the probes go from the given speed, up or down, before the search
// gives up: a factor of 2^40 either way.
inline constexpr int SpeedSearchDoublings = 40;

// Starts at the conditions' speed, doubles or halves it until the target is
// reached at one probe and missed at the next, then bisects until the two
// differ by at most relativeTolerance of the slower. A probe at which the
// march raises a floating-point fault lies outside the speeds the march can
// answer and ends the search in that direction. The conditions must have
// passed the input checks and the target must lie within their range.
TSpeedSearch FindFastestSpeed(const TInputConditions& conditions, TargetQuantity quantity, double target,
                              double relativeTolerance = 0.001);

// The figures an answer shows of a found speed.
inline constexpr int SpeedFigures = 4;

// The found speed as it is shown: rounded down to figures significant digits,
// never up, since a speed even a little above the one found may no longer
// reach the target within the length. Values that are not positive and finite
// are returned as they are.
double SpeedRoundedDown(double speed, int figures = SpeedFigures);

// Whether quantity reaches target within the length when the bar runs at
// speed (m/min), by one march.
bool ReachesTargetAtSpeed(const TInputConditions& conditions, double speed, TargetQuantity quantity, double target,
                          TTargetCrossing* crossing = nullptr);
