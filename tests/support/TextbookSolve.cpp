/*
 * Solves A x = B by Gauss-Jordan elimination on a copy, 1-based, with B carried in column N+1 and
 * the permutation P used in place of row swaps. Every operation is done in long double and rounded
 * to double. When watchFaults is set, the solve stops at the first invalid, division-by-zero or
 * overflow flag and returns with faulted set and x unfilled.
 */
#include "tests/support/TextbookSolve.h"

#include <cfenv>
#include <cmath>
#include <utility>

TextbookResult TextbookSolve(const TMatrix& A, const TVector& B, int N, bool watchFaults)
{
    TextbookResult out;
    TMatrix W = A;
    int P[MaxNodes + 1];
    for (int i = 1; i <= N; ++i) {
        W[i][N + 1] = B[i];
        P[i] = i;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    auto faulted = [&out, watchFaults] {
        if (!watchFaults)
            return false;
        const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        if (!raised)
            return false;
        out.faulted = true;
        out.kind = (raised & FE_INVALID)     ? FaultKind::InvalidOperation
                   : (raised & FE_DIVBYZERO) ? FaultKind::DivisionByZero
                                             : FaultKind::Overflow;
        return true;
    };
    for (int p = 1; p <= N; ++p) {
        int m = p;
        for (int k = p + 1; k <= N; ++k)
            if (std::fabs(W[P[k]][p]) > std::fabs(W[P[m]][p]))
                m = k;
        std::swap(P[p], P[m]);
        const int q = P[p];
        for (int j = p + 1; j <= N + 1; ++j) {
            // Column p itself is never overwritten, since it is the divisor for the whole row;
            // likewise W[r][p] stays the multiplier below.
            W[q][j] = static_cast<double>(static_cast<long double>(W[q][j]) / W[q][p]);
            CompleteBeforeStatusTest(W[q][j]);
            if (faulted())
                return out;
        }
        // Every other row is cleared, above the pivot too, so at the end row P[i] holds x[i] in
        // column N+1.
        for (int i = 1; i <= N; ++i) {
            if (i == p)
                continue;
            const int r = P[i];
            for (int j = p + 1; j <= N + 1; ++j) {
                W[r][j] = static_cast<double>(static_cast<long double>(W[r][j]) -
                                              static_cast<long double>(W[r][p]) * W[q][j]);
                CompleteBeforeStatusTest(W[r][j]);
                if (faulted())
                    return out;
            }
        }
    }
    for (int i = 1; i <= N; ++i)
        out.x[i] = W[P[i]][N + 1];
    return out;
}
