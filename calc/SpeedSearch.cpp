/*
 * Searches for the fastest line speed at which a chosen bar temperature still reaches a target
 * within the length, by running whole marches. A Prober holds a copy of the conditions and one
 * result table reused by every probe. Each probe changes only the speed, marches into that table,
 * reads the crossing from it and counts the march. FindFastestSpeed brackets the answer by
 * doubling or halving from the given speed and then bisects the bracket; ReachesTargetAtSpeed
 * makes a single probe, and SpeedRoundedDown trims a found speed for display.
 */
#include "calc/SpeedSearch.h"

#include <cmath>
#include <memory>
#include <optional>

#include "calc/March.h"
#include "platform/FloatingPoint.h"

namespace {

using Extended = long double;

inline double Store(Extended value) { return static_cast<double>(value); }

class Prober {
public:
    // One table serves every probe of a search; each march overwrites it, and RowCount tells how
    // many of its rows are current.
    Prober(const TInputConditions& c, TargetQuantity quantity, double target)
        : conditions_(c)
        , quantity_(quantity)
        , target_(target)
        , table_(std::make_unique<TResultTable>())
    {}

    // Reached, missed, or nullopt when the march faults at this speed.
    std::optional<bool> Reaches(double speed, TTargetCrossing& crossing)
    {
        ++runs;
        TInputConditions probe = conditions_;
        probe.Speed = speed;
        try {
            // Only FloatingPointFault becomes nullopt; a std::length_error from a path longer than
            // MaxRows rows is not caught here and leaves the caller.
            MarchTable(probe, *table_);
        } catch (const FloatingPointFault&) {
            return std::nullopt;
        }
        // The crossing is read only after a march that completed, so a faulted probe leaves the
        // caller's crossing untouched.
        crossing = FindTargetCrossing(*table_, probe, quantity_, target_);
        return crossing.Reached;
    }

    // Counts every march started, including those that faulted.
    int runs = 0;

private:
    TInputConditions conditions_;
    TargetQuantity quantity_;
    double target_;
    std::unique_ptr<TResultTable> table_;
};

} // namespace

bool ReachesTargetAtSpeed(const TInputConditions& c, double speed, TargetQuantity quantity, double target,
                          TTargetCrossing* crossing)
{
    Prober prober(c, quantity, target);
    TTargetCrossing found;
    const std::optional<bool> reached = prober.Reaches(speed, found);
    if (crossing)
        *crossing = found;
    // A fault at this speed reads as false, and found keeps its default with Reached false.
    return reached.value_or(false);
}

TSpeedSearch FindFastestSpeed(const TInputConditions& c, TargetQuantity quantity, double target,
                              double relativeTolerance)
{
    Prober prober(c, quantity, target);
    TSpeedSearch search;
    TTargetCrossing crossing;
    double reaching = 0.0; // the fastest speed known to reach
    double missing = 0.0;  // the slowest speed known to miss
    TTargetCrossing reachingCrossing;

    // Zero in reaching or missing means "no probe known yet", and the loop conditions below test
    // for it.
    const std::optional<bool> first = prober.Reaches(c.Speed, crossing);
    if (first.value_or(false)) {
        reaching = c.Speed;
        reachingCrossing = crossing;
        // Doubling from 10 m/min probes 20, 40, 80; if 80 misses, the bracket is 40 to 80. A fault
        // at a faster probe stops the doubling with missing still zero, so the result is
        // ReachedAtEverySpeed at the fastest probe that reached.
        for (int step = 0; step < SpeedSearchDoublings && missing == 0.0; ++step) {
            const double faster = Store(Extended(reaching) * 2);
            const std::optional<bool> reached = prober.Reaches(faster, crossing);
            if (!reached)
                break;
            if (*reached) {
                reaching = faster;
                reachingCrossing = crossing;
            } else {
                missing = faster;
            }
        }
        if (missing == 0.0) {
            search.Outcome = SpeedSearchOutcome::ReachedAtEverySpeed;
            search.Speed = reaching;
            search.CrossingAtSpeed = reachingCrossing;
            search.Runs = prober.runs;
            return search;
        }
    } else {
        // A fault at the given speed is treated like a miss: slower may answer.
        missing = c.Speed;
        // Halving mirrors the doubling: a fault at a slower probe stops it with reaching still
        // zero, giving NeverReached with FasterSpeed the slowest probe that missed.
        for (int step = 0; step < SpeedSearchDoublings && reaching == 0.0; ++step) {
            const double slower = Store(Extended(missing) / 2);
            const std::optional<bool> reached = prober.Reaches(slower, crossing);
            if (!reached)
                break;
            if (*reached) {
                reaching = slower;
                reachingCrossing = crossing;
            } else {
                missing = slower;
            }
        }
        if (reaching == 0.0) {
            search.Outcome = SpeedSearchOutcome::NeverReached;
            search.FasterSpeed = missing;
            search.Runs = prober.runs;
            return search;
        }
    }

    // With reaching 40, missing 80 and a tolerance of 0.001, the gap must fall to about 0.04,
    // which takes about ten halvings.
    while (Extended(missing) - reaching > Extended(relativeTolerance) * reaching) {
        const double middle = Store((Extended(reaching) + missing) / 2);
        // Once the two are adjacent doubles, the midpoint rounds onto one of them, and another
        // probe could not narrow the gap.
        if (middle <= reaching || middle >= missing)
            break;
        const std::optional<bool> reached = prober.Reaches(middle, crossing);
        // A fault at the midpoint counts as a miss, moving the upper bound down.
        if (reached.value_or(false)) {
            reaching = middle;
            reachingCrossing = crossing;
        } else {
            missing = middle;
        }
    }
    search.Outcome = SpeedSearchOutcome::Found;
    search.Speed = reaching;
    search.FasterSpeed = missing;
    search.CrossingAtSpeed = reachingCrossing;
    search.Runs = prober.runs;
    return search;
}

double SpeedRoundedDown(double speed, int figures)
{
    if (!(speed > 0) || !std::isfinite(speed))
        return speed;
    // For 123.456 and four figures, floor(log10) is 2, so scale is 10^(2-3) = 0.1; 123.456 / 0.1 =
    // 1234.56 floors to 1234, giving 123.4.
    const long double scale = std::pow(10.0L, std::floor(std::log10(static_cast<long double>(speed))) -
                                                  static_cast<long double>(figures - 1));
    // The factor keeps a speed that is a whole figure up to rounding at that figure.
    return static_cast<double>(std::floor(speed / scale * (1 + 1e-12L)) * scale);
}
