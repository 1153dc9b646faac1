/*
 * Checks SolveLinEq bit for bit against a Gauss–Jordan oracle with partial pivoting, on hand-made,
 * random, singular and overflowing systems, and checks that one EliminateLinEq followed by
 * ReplayLinEq gives the same bits as a full solve. The oracle works on a copy whose column N + 1
 * holds B. It picks pivot rows through a permutation instead of swapping them, and it tests the
 * floating-point status after every operation, so it knows the kind of the first fault. Entries
 * outside the N equations hold signalling NaNs or fixed fills, and SameBits on whole objects shows
 * that nothing there was written.
 */
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "linalg/LinEq.h"

namespace {

// Compares object representations, so a NaN equals itself and 0.0 differs from -0.0; neither holds
// for ==.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whole objects, so entries past N count as well.
bool SameBits(const TMatrix& a, const TMatrix& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const TVector& a, const TVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Fills every item, including those past N, so a test can tell which entries a solve wrote.
TVector Filled(double value)
{
    TVector v;
    v.items.fill(value);
    return v;
}

// Everything outside the equations holds a signalling NaN, so that reading it
// would show.
TMatrix Poisoned()
{
    // Arithmetic on a signalling NaN raises FE_INVALID, so any use of these entries would show up
    // as a fault.
    TMatrix A;
    for (auto& row : A.items)
        row.items.fill(std::numeric_limits<double>::signaling_NaN());
    return A;
}

// The textbook order: the augmented column is carried along within every
// step, and the status is tested after every operation.
struct OracleResult {
    bool faulted = false;
    FaultKind kind = FaultKind::InvalidOperation;
    TVector x;
};

// Chooses as pivot the row among P[p..N] with the largest magnitude in column p; since > is
// strict, the first such row wins on ties. It divides that row, right of column p, by the pivot
// and then subtracts its multiple from every other row. Each operation is done in long double and
// rounded once to double. The first fault returns at once, with x left as constructed.
OracleResult OracleSolve(const TMatrix& A, const TVector& B, int N)
{
    OracleResult out;
    TMatrix W = A;
    int P[MaxNodes + 1];
    for (int i = 1; i <= N; ++i) {
        W[i][N + 1] = B[i];
        P[i] = i;
    }
    // Clears old flags so that only this solve's operations are tested. When several flags are
    // raised together, invalid wins over division by zero, which wins over overflow.
    std::feclearexcept(FE_ALL_EXCEPT);
    auto faulted = [&out] {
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
            W[q][j] = static_cast<double>(static_cast<long double>(W[q][j]) / W[q][p]);
            CompleteBeforeStatusTest(W[q][j]);
            if (faulted())
                return out;
        }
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
    // Row i of the solution sits in whichever row the permutation put at position i.
    for (int i = 1; i <= N; ++i)
        out.x[i] = W[P[i]][N + 1];
    return out;
}

// Turns the solver's FloatingPointFault into its kind, or gives nullopt when the solve returns
// normally.
std::optional<FaultKind> SolveFault(const TMatrix& A, TVector& X, const TVector& B, int N)
{
    try {
        SolveLinEq(A, X, B, N);
        return std::nullopt;
    } catch (const FloatingPointFault& fault) {
        return fault.Kind();
    }
}

TEST(SolveLinEq, NoEquationsTouchNothing)
{
    TMatrix A = Poisoned();
    TVector B = Filled(1.0);
    TVector X = Filled(7.0);
    SolveLinEq(A, X, B, 0);
    EXPECT_TRUE(SameBits(X, Filled(7.0)));
}

TEST(SolveLinEq, OneEquationDividesAndKeepsTheRest)
{
    TMatrix A = Poisoned();
    A[1][1] = 3.0;
    TVector B = Filled(5.0);
    TVector X = Filled(-1.0);
    SolveLinEq(A, X, B, 1);
    // 5/3 is taken in long double and rounded once, as the oracle's division does.
    EXPECT_TRUE(SameBits(X[1], static_cast<double>(5.0L / 3.0L)));
    for (int i = 2; i <= MaxNodes; ++i)
        EXPECT_EQ(X[i], -1.0);
}

// Column 1's larger entry is in row 2, so row 2 pivots first and gives x1 = 3, leaving row 1's 2
// for x2. Read back through the permutation, this gives X[1] = 3 and X[2] = 2, and X[3], outside
// the system, keeps its 9.
TEST(SolveLinEq, PivotsOnTheLargerRow)
{
    TMatrix A = Poisoned();
    A[1][1] = 0;
    A[1][2] = 1;
    A[2][1] = 1;
    A[2][2] = 0;
    TVector B = Filled(0);
    B[1] = 2;
    B[2] = 3;
    TVector X = Filled(9);
    SolveLinEq(A, X, B, 2);
    EXPECT_EQ(X[1], 3.0);
    EXPECT_EQ(X[2], 2.0);
    EXPECT_EQ(X[3], 9.0);
}

struct SingularCase {
    double b2;
    FaultKind kind;
};

void PrintTo(const SingularCase& c, std::ostream* out) { *out << "B2 = " << c.b2 << ": " << FaultText(c.kind); }

class SingularSystems : public ::testing::TestWithParam<SingularCase> {};

// Both rows are 1 2, so row 1 stays the pivot on the tie. Eliminating row 2 leaves 0 in column 2
// and B2 − 3 on the right. B2 = 4 then gives 1/0, a division by zero; B2 = 3 gives 0/0, an invalid
// operation.
TEST_P(SingularSystems, FaultWithTheirKindAndLeaveEverythingAsItWas)
{
    TMatrix A = Poisoned();
    A[1][1] = 1;
    A[1][2] = 2;
    A[2][1] = 1;
    A[2][2] = 2;
    TVector B = Filled(0);
    B[1] = 3;
    B[2] = GetParam().b2;
    const TMatrix originalA = A;
    const TVector originalB = B;
    TVector X = Filled(42);
    EXPECT_EQ(SolveFault(A, X, B, 2), GetParam().kind);
    EXPECT_TRUE(SameBits(X, Filled(42)));
    EXPECT_TRUE(SameBits(A, originalA));
    EXPECT_TRUE(SameBits(B, originalB));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SingularSystems,
                         ::testing::Values(SingularCase{4, FaultKind::DivisionByZero},
                                           SingularCase{3, FaultKind::InvalidOperation}));

// 1e300 / 1e-300 is about 1e600, past the largest double.
TEST(SolveLinEq, OverflowIsAFault)
{
    TMatrix A = Poisoned();
    A[1][1] = 1e-300;
    TVector B = Filled(0);
    B[1] = 1e300;
    TVector X = Filled(1);
    EXPECT_EQ(SolveFault(A, X, B, 1), FaultKind::Overflow);
    EXPECT_EQ(X[1], 1.0);
}

// 1e-300 / 1e300 underflows to 0; underflow does not fault, and X[1] becomes 0.
TEST(SolveLinEq, UnderflowAndDenormalsPassSilently)
{
    TMatrix A = Poisoned();
    A[1][1] = 1e300;
    TVector B = Filled(0);
    B[1] = 1e-300;
    TVector X = Filled(1);
    EXPECT_EQ(SolveFault(A, X, B, 1), std::nullopt);
    EXPECT_EQ(X[1], 0.0);
}

// X and B are the same vector. 2x + y = 3 and x + 3y = 4 give x = y = 1, so the solver has to read
// B before it writes over it.
TEST(SolveLinEq, SolutionMayOverwriteTheRightHandSide)
{
    TMatrix A = Poisoned();
    A[1][1] = 2;
    A[1][2] = 1;
    A[2][1] = 1;
    A[2][2] = 3;
    TVector B = Filled(0);
    B[1] = 3;
    B[2] = 4;
    SolveLinEq(A, B, B, 2);
    EXPECT_DOUBLE_EQ(B[1], 1.0);
    EXPECT_DOUBLE_EQ(B[2], 1.0);
}

// Random systems, 1 to 101 equations, against the textbook order: the same
// bits, the caller's A and B untouched, and nothing outside the equations read.
TEST(SolveLinEq, MatchesTheTextbookOrderBitForBit)
{
    // A fixed seed makes every run the same. The first 50 trials take 1 to 30 equations and the
    // last 10 take the full MaxNodes; about one entry in four is zero.
    std::mt19937_64 random(20260816);
    std::uniform_real_distribution<double> entry(-10.0, 10.0);
    for (int trial = 0; trial < 60; ++trial) {
        const int N = trial < 50 ? 1 + static_cast<int>(random() % 30) : MaxNodes;
        TMatrix A = Poisoned();
        // B past N holds a signalling NaN, so reading it would fault.
        TVector B = Filled(std::numeric_limits<double>::signaling_NaN());
        for (int i = 1; i <= N; ++i) {
            B[i] = entry(random);
            for (int j = 1; j <= N; ++j)
                A[i][j] = (random() % 4 == 0) ? 0.0 : entry(random);
        }
        const TMatrix originalA = A;
        const TVector originalB = B;
        const OracleResult expected = OracleSolve(A, B, N);
        TVector X = Filled(0.5);
        const std::optional<FaultKind> fault = SolveFault(A, X, B, N);
        ASSERT_EQ(fault.has_value(), expected.faulted) << "trial " << trial;
        if (!fault) {
            for (int i = 1; i <= N; ++i)
                ASSERT_TRUE(SameBits(X[i], expected.x[i])) << "trial " << trial << " X[" << i << "]";
            for (int i = N + 1; i <= MaxNodes; ++i)
                ASSERT_EQ(X[i], 0.5);
        }
        ASSERT_TRUE(SameBits(A, originalA));
        ASSERT_TRUE(SameBits(B, originalB));
    }
}

// Singular and overflowing systems whose first fault lies in the matrix part
// or in the right-hand side: the kind is that of the first faulting operation
// in the textbook order.
TEST(SolveLinEq, NamesTheFirstFaultOfTheTextbookOrder)
{
    // Entries of −1, 0 and 1 and right sides from −2 to 2 make singular systems common. About a
    // third of the trials plant 1e-308 or 1e308 in A, and about a third plant 1e308 in B.
    std::mt19937_64 random(7);
    int faults = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int N = 2 + static_cast<int>(random() % 5);
        TMatrix A = Poisoned();
        TVector B = Filled(0);
        for (int i = 1; i <= N; ++i) {
            B[i] = static_cast<double>(static_cast<int>(random() % 5) - 2);
            for (int j = 1; j <= N; ++j)
                A[i][j] = static_cast<double>(static_cast<int>(random() % 3) - 1);
        }
        if (random() % 3 == 0)
            A[1 + random() % N][1 + random() % N] = (random() % 2) ? 1e-308 : 1e308;
        if (random() % 3 == 0)
            B[1 + random() % N] = 1e308;
        const OracleResult expected = OracleSolve(A, B, N);
        TVector X = Filled(0.25);
        const std::optional<FaultKind> fault = SolveFault(A, X, B, N);
        ASSERT_EQ(fault.has_value(), expected.faulted) << "trial " << trial;
        if (fault) {
            ++faults;
            ASSERT_EQ(*fault, expected.kind) << "trial " << trial;
            ASSERT_TRUE(SameBits(X, Filled(0.25)));
        } else {
            for (int i = 1; i <= N; ++i)
                ASSERT_TRUE(SameBits(X[i], expected.x[i])) << "trial " << trial;
        }
    }
    EXPECT_GT(faults, 50) << "the cases no longer exercise faults";
}

// Zero multipliers are left out of the replay; signed zeros in B and from
// divisions must still come out exactly as in the textbook order.
TEST(SolveLinEq, SignedZerosMatchTheTextbookOrder)
{
    std::mt19937_64 random(31);
    const double values[] = {0.0, -0.0, 1.0, -1.0, 2.0, -0.5};
    int negativeZeros = 0;
    for (int trial = 0; trial < 500; ++trial) {
        const int N = 2 + static_cast<int>(random() % 8);
        TMatrix A = Poisoned();
        TVector B = Filled(0);
        for (int i = 1; i <= N; ++i) {
            B[i] = values[random() % 6];
            for (int j = 1; j <= N; ++j)
                A[i][j] = (j == i) ? (random() % 2 ? 4.0 : -4.0) : (j + 1 == i || j == i + 1) ? values[random() % 6] : 0.0;
        }
        const OracleResult expected = OracleSolve(A, B, N);
        ASSERT_FALSE(expected.faulted);
        TVector X = Filled(0.25);
        SolveLinEq(A, X, B, N);
        for (int i = 1; i <= N; ++i) {
            ASSERT_TRUE(SameBits(X[i], expected.x[i])) << "trial " << trial << " X[" << i << "]";
            // Counts results that are −0.0, which == on its own cannot tell apart from 0.0.
            negativeZeros += X[i] == 0.0 && std::signbit(X[i]);
        }
    }
    EXPECT_GT(negativeZeros, 10) << "the cases no longer produce negative zeros";
}

// A diagonal of 2 and B[i] = i give X[i] = i / 2 exactly. At N = MaxNodes the oracle's augmented
// column is MaxNodes + 1.
TEST(SolveLinEq, FullCapacityUsesTheLastColumn)
{
    TMatrix A = Poisoned();
    TVector B = Filled(0);
    for (int i = 1; i <= MaxNodes; ++i) {
        for (int j = 1; j <= MaxNodes; ++j)
            A[i][j] = (i == j) ? 2.0 : 0.0;
        B[i] = i;
    }
    TVector X = Filled(0);
    SolveLinEq(A, X, B, MaxNodes);
    for (int i = 1; i <= MaxNodes; ++i)
        ASSERT_EQ(X[i], i / 2.0);
}

// Adds 5 to each diagonal entry. Each of the 20 right sides, scaled by 1000, must replay to the
// same bits as a full solve of A.
TEST(ReplayLinEq, OneEliminationServesManyRightHandSides)
{
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    const int N = 40;
    TMatrix A = Poisoned();
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j)
            A[i][j] = entry(random) + (i == j ? 5.0 : 0.0);
    TElimination elimination;
    EliminateLinEq(A, N, elimination);
    for (int trial = 0; trial < 20; ++trial) {
        TVector B = Filled(0);
        for (int i = 1; i <= N; ++i)
            B[i] = entry(random) * 1000;
        TVector replayed = Filled(0);
        TVector solved = Filled(0);
        ReplayLinEq(elimination, B, replayed);
        SolveLinEq(A, solved, B, N);
        ASSERT_TRUE(SameBits(replayed, solved));
    }
}

} // namespace
