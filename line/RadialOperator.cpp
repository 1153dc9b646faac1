/*
 * Builds the dimensionless finite-volume coefficients of radial conduction, then assembles and
 * factorises the step matrix for the Thomas algorithm. RadialOperatorOf runs once per grid;
 * Factorise fills a TStepMatrix that is reused between intervals and applied by SolveStep.
 */
#include "line/RadialOperator.h"

TRadialOperator RadialOperatorOf(int layers)
{
    // The layers intervals give layers + 1 nodes, from 0 at the axis to N at the surface.
    const auto count = static_cast<std::size_t>(layers) + 1;
    TRadialOperator op{std::vector<double>(count, 0.0), std::vector<double>(count, 0.0), std::vector<double>(count)};
    const double N = layers;
    // The axis disc has radius 1/2, so its area is 1/4, and its one face at 1/2 gives Upper = 2 ·
    // 0.5 / 0.25 = 4; Lower stays 0 at the axis.
    op.Area[0] = 0.25;
    op.Upper[0] = 1.0 / op.Area[0];
    for (std::size_t j = 1; j < count - 1; ++j) {
        const double radius = static_cast<double>(j);
        op.Area[j] = 2.0 * radius;
        // For j = 2: Lower = 2 · 1.5 / 4 = 0.75 and Upper = 2 · 2.5 / 4 = 1.25.
        op.Lower[j] = 2.0 * (radius - 0.5) / op.Area[j];
        op.Upper[j] = 2.0 * (radius + 0.5) / op.Area[j];
    }
    op.Area[count - 1] = N - 0.25;
    op.Lower[count - 1] = 2.0 * (N - 0.5) / op.Area[count - 1];
    return op;
}

void Factorise(const TRadialOperator& op, double kappa, double biot, TStepMatrix& m)
{
    const std::size_t count = op.Area.size();
    for (auto* v : {&m.Lower, &m.Diagonal, &m.Upper, &m.Multiplier, &m.InversePivot, &m.Explicit})
        v->resize(count);
    const double half = kappa / 2.0;
    for (std::size_t j = 0; j < count; ++j) {
        m.Lower[j] = -half * op.Lower[j];
        m.Upper[j] = -half * op.Upper[j];
        m.Diagonal[j] = 1.0 + half * (op.Lower[j] + op.Upper[j]);
    }
    // The surface loss enters the last row only, as 2 Bi over the half ring's area, with the same
    // kappa / 2 as conduction.
    m.Diagonal[count - 1] += half * 2.0 * biot / op.Area[count - 1];
    double pivot = m.Diagonal[0];
    m.InversePivot[0] = 1.0 / pivot;
    for (std::size_t j = 1; j < count; ++j) {
        // Forward elimination is done once here, so each step needs only one sweep of its
        // right-hand side followed by back substitution.
        m.Multiplier[j] = m.Lower[j] * m.InversePivot[j - 1];
        pivot = m.Diagonal[j] - m.Multiplier[j] * m.Upper[j - 1];
        m.InversePivot[j] = 1.0 / pivot;
    }
    for (std::size_t j = 0; j < count; ++j)
        m.Explicit[j] = 2.0 - m.Diagonal[j];
}
