#pragma once
// The radial operator of the accurate march's finite volumes and the
// tridiagonal solve of one step along the path.

#include <cstddef>
#include <vector>

// Scaled by dr^2 / alpha: node j at radius j dr holds the ring between
// (j - 1/2) dr and (j + 1/2) dr (a disc at the axis, a half ring at the
// surface), of area a_j dr^2 pi with a_0 = 1/4, a_j = 2 j, a_N = N - 1/4; the
// faces between them conduct in proportion to their radius; the surface
// loses 2 Bi per unit of temperature above the ambient.
struct TRadialOperator {
    std::vector<double> Lower; // towards the axis
    std::vector<double> Upper; // towards the surface
    std::vector<double> Area;  // a_j
};

TRadialOperator RadialOperatorOf(int layers);

// I - (kappa / 2) K for one step, factorised for the Thomas algorithm; the
// Crank-Nicolson right-hand side (I + (kappa / 2) K) theta is 2 theta minus
// this matrix times theta.
struct TStepMatrix {
    std::vector<double> Lower, Diagonal, Upper; // the matrix
    std::vector<double> Multiplier;             // of the elimination, row j by row j - 1
    std::vector<double> InversePivot;
    std::vector<double> Explicit; // 2 - Diagonal
};

// Into m, whose storage is reused from one interval to the next.
void Factorise(const TRadialOperator& op, double kappa, double biot, TStepMatrix& m);

// One step: Crank-Nicolson (crankNicolson) or an implicit Euler step of half
// the length, which has the same matrix. Here, so that the steppers' step
// can be specialised on it: it is called once a step.
inline void SolveStep(const TStepMatrix& m, std::vector<double>& theta, std::vector<double>& work, bool crankNicolson)
{
    const std::size_t last = theta.size() - 1;
    if (crankNicolson) {
        double previous = m.Explicit[0] * theta[0] - m.Upper[0] * theta[1];
        work[0] = previous;
        for (std::size_t j = 1; j < last; ++j) {
            const double rhs = m.Explicit[j] * theta[j] - m.Lower[j] * theta[j - 1] - m.Upper[j] * theta[j + 1];
            previous = rhs - m.Multiplier[j] * previous;
            work[j] = previous;
        }
        const double rhs = m.Explicit[last] * theta[last] - m.Lower[last] * theta[last - 1];
        work[last] = rhs - m.Multiplier[last] * previous;
    } else {
        work[0] = theta[0];
        for (std::size_t j = 1; j <= last; ++j)
            work[j] = theta[j] - m.Multiplier[j] * work[j - 1];
    }
    theta[last] = work[last] * m.InversePivot[last];
    for (std::size_t j = last; j-- > 0;)
        theta[j] = (work[j] - m.Upper[j] * theta[j + 1]) * m.InversePivot[j];
}

// The mean over the area of values at the nodes. Inline: a march that keeps
// its path takes it at every step.
inline double AreaMean(const TRadialOperator& op, const std::vector<double>& theta)
{
    double sum = 0.0;
    for (std::size_t j = 0; j < theta.size(); ++j)
        sum += op.Area[j] * theta[j];
    const double N = static_cast<double>(theta.size() - 1);
    return sum / (N * N);
}
