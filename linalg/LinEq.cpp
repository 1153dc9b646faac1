#include "linalg/LinEq.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Operands enter extended precision; the result is rounded to double only
// when it is stored.
inline double Divide(double dividend, double divisor)
{
    return static_cast<double>(static_cast<long double>(dividend) / static_cast<long double>(divisor));
}

inline double MultiplySubtract(double minuend, double multiplier, double factor)
{
    return static_cast<double>(static_cast<long double>(minuend) -
                               static_cast<long double>(multiplier) * static_cast<long double>(factor));
}

// Checked runs test the status after every operation, to find the first one
// that faults; they run only once an unchecked run has shown that one did.
template <bool Checked>
void Eliminate(const TMatrix& A, int N, TElimination& e)
{
    TMatrix W = A;
    e.N = N;
    e.Faulted = false;
    auto& P = e.P;
    for (int i = 1; i <= N; ++i)
        P[i] = static_cast<std::uint8_t>(i);

    for (int p = 1; p <= N; ++p) {
        // Strictly greater: on equal magnitudes the earlier position stays.
        int best = p;
        for (int k = p + 1; k <= N; ++k)
            if (std::fabs(W[P[k]][p]) > std::fabs(W[P[best]][p]))
                best = k;
        e.Exchange[p] = static_cast<std::uint8_t>(best);
        std::swap(P[p], P[best]);
        const int q = P[p];
        const double pivot = W[q][p];
        // Column p is final from here on: keep it for the replay.
        int first = N + 1;
        int last = 0;
        for (int r = 1; r <= N; ++r) {
            e.Columns[p][r] = W[r][p];
            if (r != q && W[r][p] != 0.0) {
                first = std::min(first, r);
                last = r;
            }
        }
        e.FirstRow[p] = static_cast<std::uint8_t>(first);
        e.LastRow[p] = static_cast<std::uint8_t>(last);

        for (int j = p + 1; j <= N; ++j) {
            W[q][j] = Divide(W[q][j], pivot);
            if (Checked)
                CompleteBeforeStatusTest(W[q][j]);
            if (Checked && FloatingPointFaultRaised()) {
                e.Faulted = true;
                e.FaultPosition = {p, 0};
                e.FaultKindMet = RaisedFaultKind();
                return;
            }
        }
        int phase = 0;
        for (int i = 1; i <= N; ++i) {
            if (i == p)
                continue;
            ++phase;
            const int r = P[i];
            const double multiplier = W[r][p];
            for (int j = p + 1; j <= N; ++j) {
                W[r][j] = MultiplySubtract(W[r][j], multiplier, W[q][j]);
                if (Checked)
                    CompleteBeforeStatusTest(W[r][j]);
                if (Checked && FloatingPointFaultRaised()) {
                    e.Faulted = true;
                    e.FaultPosition = {p, phase};
                    e.FaultKindMet = RaisedFaultKind();
                    return;
                }
            }
        }
    }
    CompleteBeforeStatusTest(W);
}

inline bool IsNegativeZero(double value) { return value == 0.0 && std::signbit(value); }

// The right-hand-side column of the complete solve. Within one step every row
// other than the pivot row is updated from the same pivot-row value, so the
// order of the rows changes nothing but which operation faults first: only the
// checked run follows the exact row order of each step.
template <bool Checked>
void Replay(const TElimination& e, TVector& y)
{
    const int N = e.N;
    // A -0 can enter only with B or from a division; from then on every row
    // is updated, as in the complete solve.
    bool updateEveryRow = false;
    if (!Checked)
        for (int i = 1; i <= N; ++i)
            updateEveryRow = updateEveryRow || IsNegativeZero(y[i]);
    OneBasedArray<std::uint8_t, MaxNodes> order;
    if (Checked)
        for (int i = 1; i <= N; ++i)
            order[i] = static_cast<std::uint8_t>(i);

    auto matrixFaultAt = [&e](int step, int phase) {
        return e.Faulted && e.FaultPosition.Step == step && e.FaultPosition.Phase == phase;
    };

    for (int p = 1; p <= N; ++p) {
        const int q = e.P[p];
        if (Checked) {
            std::swap(order[p], order[e.Exchange[p]]);
            if (matrixFaultAt(p, 0))
                throw FloatingPointFault(e.FaultKindMet);
        }
        const OneBasedArray<double, MaxNodes>& column = e.Columns[p];
        y[q] = Divide(y[q], column[q]);
        if (Checked)
            CompleteBeforeStatusTest(y[q]);
        if (Checked && FloatingPointFaultRaised())
            throw FloatingPointFault(RaisedFaultKind());
        const double pivotValue = y[q];
        if (Checked) {
            int phase = 0;
            for (int i = 1; i <= N; ++i) {
                if (i == p)
                    continue;
                ++phase;
                if (matrixFaultAt(p, phase))
                    throw FloatingPointFault(e.FaultKindMet);
                const int r = order[i];
                y[r] = MultiplySubtract(y[r], column[r], pivotValue);
                CompleteBeforeStatusTest(y[r]);
                if (FloatingPointFaultRaised())
                    throw FloatingPointFault(RaisedFaultKind());
            }
        } else {
            // A non-finite pivot value makes even a zero multiplier count (0 x inf).
            updateEveryRow = updateEveryRow || IsNegativeZero(pivotValue) || !std::isfinite(pivotValue);
            const int first = updateEveryRow ? 1 : e.FirstRow[p];
            const int last = updateEveryRow ? N : e.LastRow[p];
            for (int r = first; r <= last; ++r)
                if (r != q)
                    y[r] = MultiplySubtract(y[r], column[r], pivotValue);
        }
    }
}

} // namespace

void EliminateLinEq(const TMatrix& A, int N, TElimination& elimination)
{
    ClearFloatingPointStatus();
    Eliminate<false>(A, N, elimination);
    CompleteBeforeStatusTest(elimination);
    if (FloatingPointFaultRaised()) {
        ClearFloatingPointStatus();
        Eliminate<true>(A, N, elimination);
    }
    ClearFloatingPointStatus();
}

void ReplayLinEq(const TElimination& elimination, const TVector& B, TVector& X)
{
    const int N = elimination.N;
    TVector y = B;
    ClearFloatingPointStatus();
    if (!elimination.Faulted) {
        Replay<false>(elimination, y);
        CompleteBeforeStatusTest(y);
        if (!FloatingPointFaultRaised()) {
            for (int i = 1; i <= N; ++i)
                X[i] = y[elimination.P[i]];
            return;
        }
        y = B;
        ClearFloatingPointStatus();
    }
    Replay<true>(elimination, y);
    // A recorded matrix fault always lies within the solve, so a checked run
    // never gets here; the throw keeps X unwritten should it ever do so.
    throw FloatingPointFault(elimination.FaultKindMet);
}

void SolveLinEq(const TMatrix& A, TVector& X, const TVector& B, int N)
{
    TElimination elimination;
    EliminateLinEq(A, N, elimination);
    ReplayLinEq(elimination, B, X);
}
