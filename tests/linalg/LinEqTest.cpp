#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "linalg/LinEq.h"
#include "tests/support/TextbookSolve.h"
#include "tests/support/SameBits.h"

namespace {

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
    TMatrix A;
    for (auto& row : A.items)
        row.items.fill(std::numeric_limits<double>::signaling_NaN());
    return A;
}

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
    EXPECT_TRUE(SameBits(X[1], static_cast<double>(5.0L / 3.0L)));
    for (int i = 2; i <= MaxNodes; ++i)
        EXPECT_EQ(X[i], -1.0);
}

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
    std::mt19937_64 random(20260816);
    std::uniform_real_distribution<double> entry(-10.0, 10.0);
    for (int trial = 0; trial < 60; ++trial) {
        const int N = trial < 50 ? 1 + static_cast<int>(random() % 30) : MaxNodes;
        TMatrix A = Poisoned();
        TVector B = Filled(std::numeric_limits<double>::signaling_NaN());
        for (int i = 1; i <= N; ++i) {
            B[i] = entry(random);
            for (int j = 1; j <= N; ++j)
                A[i][j] = (random() % 4 == 0) ? 0.0 : entry(random);
        }
        const TMatrix originalA = A;
        const TVector originalB = B;
        const TextbookResult expected = TextbookSolve(A, B, N);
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
        auto anyIndex = [&random, N] { return 1 + static_cast<int>(random() % static_cast<std::uint64_t>(N)); };
        if (random() % 3 == 0)
            A[anyIndex()][anyIndex()] = (random() % 2) ? 1e-308 : 1e308;
        if (random() % 3 == 0)
            B[anyIndex()] = 1e308;
        const TextbookResult expected = TextbookSolve(A, B, N);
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
                A[i][j] = (j == i)                     ? (random() % 2 ? 4.0 : -4.0)
                          : (j + 1 == i || j == i + 1) ? values[random() % 6]
                                                       : 0.0;
        }
        const TextbookResult expected = TextbookSolve(A, B, N);
        ASSERT_FALSE(expected.faulted);
        TVector X = Filled(0.25);
        SolveLinEq(A, X, B, N);
        for (int i = 1; i <= N; ++i) {
            ASSERT_TRUE(SameBits(X[i], expected.x[i])) << "trial " << trial << " X[" << i << "]";
            negativeZeros += X[i] == 0.0 && std::signbit(X[i]);
        }
    }
    EXPECT_GT(negativeZeros, 10) << "the cases no longer produce negative zeros";
}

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
        ReplayLinEq(elimination, B, replayed);
        const TextbookResult solved = TextbookSolve(A, B, N);
        ASSERT_FALSE(solved.faulted);
        for (int i = 1; i <= N; ++i)
            ASSERT_TRUE(SameBits(replayed[i], solved.x[i])) << "trial " << trial << " entry " << i;
    }
}

} // namespace
