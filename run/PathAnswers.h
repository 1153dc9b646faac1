#pragma once
// The answers read off a path, for every client alike: where the axis, the
// surface and the mean reach a target, by the march and by the exact
// solution, and the exact solution along the path where its series settles.
// The path is the march's table or a result file's columns.

#include <array>
#include <span>
#include <vector>

#include "calc/ExactSolution.h"
#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "calc/Target.h"

// Per row: z (cm), the axis, the surface and the mean (C).
struct TPathColumns {
    std::vector<double> Z;
    std::vector<double> Axis;
    std::vector<double> Surface;
    std::vector<double> Mean;
    const std::vector<double>& Of(TargetQuantity quantity) const;
};

TPathColumns PathColumnsOf(const TResultTable& table, std::int32_t layers);

// Where each quantity reaches a target, in the order of TargetQuantities.
struct TTargetAnswers {
    double Target = 0.0;
    std::array<TTargetCrossing, 3> March{};
    bool WithExact = false;
    std::array<TTargetCrossing, 3> Exact{};
    std::array<bool, 3> ExactConverged{true, true, true};
};

// The crossings of a path marched from conditions; the exact ones only when
// an exact solution is given. The target must lie within the conditions'
// range (TargetWithinRange).
TTargetAnswers TargetAnswersOf(const TPathColumns& path, const TInputConditions& conditions, double target,
                               TExactSolution* exact);

// The exact solution at a path's z (ascending) where its series settles;
// the rows nearest z = 0 where it does not are left out (LeftOut of them),
// rather than shown wrong. z = 0 itself is the initial temperature.
struct TExactPath {
    std::vector<double> Z;
    std::vector<double> Axis;
    std::vector<double> Surface;
    std::vector<double> Mean;
    std::size_t LeftOut = 0;
};

TExactPath ExactPathOf(std::span<const double> z, TExactSolution& exact);

// March minus exact along a path, for each quantity in the order of
// TargetQuantities, at the rows where the exact sums settled (the first row,
// the initial temperature in both, left out), with the largest of each.
struct TDeviationPath {
    std::vector<double> Z;
    std::array<std::vector<double>, 3> Deviation;
    std::array<TLargestDeviation, 3> Largest{};
};

// exact: the exact values at every row of path (ExactAlongPath).
TDeviationPath DeviationsOf(const TPathColumns& path, const std::vector<TExactValues>& exact);
// The same from values already summed along the path (ExactAlongPath).
TExactPath ExactPathOf(std::span<const double> z, const std::vector<TExactValues>& values);
