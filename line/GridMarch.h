#pragma once
// The seam between the error control and the stepping: the control asks for
// whole marches of the line on grids of its choosing over its points, and
// knows nothing of how a march steps. The accurate scheme's driver answers
// in the program; a fake whose error is known answers in the tests.

#include <cstdint>
#include <functional>

#include "line/LineMarch.h"

// What kind of march the control asks for: whether the path keeps every
// step (the pilot's third differences and the reported run's curves need
// it), and whether every step is two implicit half-steps (damped, for the
// pilot, whose coarse steps would leave Crank-Nicolson's stiff modes
// ringing) rather than second order with two implicit half-steps at each
// zone's start.
struct TMarchKind {
    bool KeepPath = false;
    bool Damped = false;
};

// One march on grid: a row at every one of the control's points (grid.Steps[s]
// steps from point s to point s + 1), Error left 0, Marches 1; Outcome
// Cancelled where it was stopped.
using TGridMarch = std::function<TLineResult(const TAccurateGrid& grid, TMarchKind kind)>;

inline std::int64_t TotalSteps(const TAccurateGrid& grid)
{
    std::int64_t total = 0;
    for (const std::int64_t steps : grid.Steps)
        total += steps;
    return total;
}
