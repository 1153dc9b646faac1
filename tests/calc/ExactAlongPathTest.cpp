// The exact values along a whole path against two references: the sum of a
// row alone (TExactSolution::At, bit for bit, term count and all) and the
// textbook series summed here, one exponential per term and row (to 1e-12).
// The cases are the rows that cost the most or round the most: the far rows
// of the worst case the window admits (large Fo, thousands of terms), its
// first rows that settle (tiny Fo, tens of thousands), and rows so far along
// a slow path that every factor underflows.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calc/ExactSolution.h"
#include "tests/support/March.h"
#include "tests/support/SameBits.h"
#include "tests/support/TestSupport.h"

namespace {

struct Theta {
    long double Axis = 0;
    long double Surface = 0;
    long double Mean = 0;
};

// The classical series of the convective cylinder at fourier: term n is
// 2 Bi / (lambda^2 + Bi^2) exp(-lambda^2 Fo) times 1 / J0(lambda) on the
// axis, 1 at the surface and 2 Bi / lambda^2 for the mean, summed over every
// root given or until no sum can change in long double.
Theta DirectSeries(double biot, long double fourier, const std::vector<double>& roots)
{
    Theta theta;
    const long double bi = biot;
    for (const double root : roots) {
        const long double lambda = root;
        // At a root lambda J1 = Bi J0: for Bi > 1 that form of J0 keeps its
        // digits near J0's zeros.
        const long double j0 = biot > 1.0 ? lambda * std::cyl_bessel_j(1.0, root) / bi : std::cyl_bessel_j(0.0, root);
        const long double surface = 2 * bi / (lambda * lambda + bi * bi) * std::exp(-(lambda * lambda) * fourier);
        const long double axis = surface / j0;
        const long double mean = surface * 2 * bi / (lambda * lambda);
        theta.Axis += axis;
        theta.Surface += surface;
        theta.Mean += mean;
        if (std::fabs(axis) <= 1e-21L * std::fabs(theta.Axis) && surface <= 1e-21L * theta.Surface &&
            mean <= 1e-21L * theta.Mean)
            break;
    }
    return theta;
}

double TemperatureOf(const TInputConditions& c, long double theta)
{
    return static_cast<double>(c.OuterTemperature +
                               (static_cast<long double>(c.InitialTemperature) - c.OuterTemperature) * theta);
}

struct PathCase {
    std::string name;
    TInputConditions conditions;
    std::vector<double> path;         // cm, ascending
    std::vector<std::size_t> checked; // rows of path compared with the series
    bool underflows = false;          // the first factor of the checked rows is below a double
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

// The table's z of conditions, as the window's run marches them.
std::vector<double> TablePath(const TInputConditions& c)
{
    const auto table = March(c);
    return std::vector<double>(table->Z.items.begin(), table->Z.items.begin() + table->RowCount);
}

// --diameter=200 --length=100 --increment=0.1 --layers=100: the worst case
// of the window's inputs.
TInputConditions WorstCase()
{
    TInputConditions c = DefaultConditions("unused");
    c.Diameter = 200.0;
    c.Length = 100.0;
    c.Increment = 0.1;
    c.Layers = 100;
    return c;
}

// The defaults at 1 mm/min, so slow that a few cm on the first factor
// exp(-lambda_1^2 Fo) falls below the least double, then below the least
// long double.
TInputConditions Crawling()
{
    TInputConditions c = DefaultConditions("unused");
    c.Speed = 0.001;
    return c;
}

// Where lambda_1^2 Fo reaches exponent on conditions' path, cm.
double WhereTheFirstExponentIs(const TInputConditions& c, double exponent)
{
    const TExactSolution exact(c);
    const double lambda = ConvectiveCylinderEigenvalues(exact.Biot(), 1)[0];
    return exponent / (lambda * lambda * exact.FourierNumber(1.0));
}

std::vector<PathCase> Cases()
{
    const std::vector<double> worst = TablePath(WorstCase());
    const std::size_t last = worst.size() - 1;
    const std::vector<double> defaults = TablePath(DefaultConditions("unused"));
    return {
        {"WorstCaseFarRows", WorstCase(), worst, {last - 2, last - 1, last}},
        {"WorstCaseFirstSettledRows", WorstCase(), worst, {4, 5, 6}},
        {"Defaults", DefaultConditions("unused"), defaults, {1, 2, defaults.size() / 2, defaults.size() - 1}},
        {"EveryFactorUnderflows",
         Crawling(),
         {0.0, WhereTheFirstExponentIs(Crawling(), 800.0), WhereTheFirstExponentIs(Crawling(), 12000.0),
          WhereTheFirstExponentIs(Crawling(), 1e6)},
         {1, 2, 3},
         true},
    };
}

class ExactPathRows : public ::testing::TestWithParam<PathCase> {};

TEST_P(ExactPathRows, EachRowIsItsOwnSumBitForBitAndTheSeriesToTwelveDigits)
{
    const PathCase& c = GetParam();
    TExactSolution alongThePath(c.conditions);
    const std::vector<TExactValues> rows = ExactAlongPath(c.path, alongThePath);
    ASSERT_EQ(rows.size(), c.path.size());
    TExactSolution rowByRow(c.conditions);
    int most = 0;
    for (const std::size_t k : c.checked)
        most = std::max(most, rows[k].Terms);
    const std::vector<double> roots =
        ConvectiveCylinderEigenvalues(alongThePath.Biot(), std::min(2 * most + 64, ExactSeriesMaxTerms));
    for (const std::size_t k : c.checked) {
        SCOPED_TRACE("z = " + std::to_string(c.path[k]) + " cm");
        const TExactValues& row = rows[k];
        const TExactValues own = rowByRow.At(c.path[k]);
        ASSERT_TRUE(row.Converged);
        EXPECT_TRUE(own.Converged);
        EXPECT_EQ(row.Terms, own.Terms);
        EXPECT_TRUE(SameBits(row.Axis, own.Axis));
        EXPECT_TRUE(SameBits(row.Surface, own.Surface));
        EXPECT_TRUE(SameBits(row.Mean, own.Mean));

        const Theta theta = DirectSeries(alongThePath.Biot(), alongThePath.FourierNumber(c.path[k]), roots);
        const double axis = TemperatureOf(c.conditions, theta.Axis);
        const double surface = TemperatureOf(c.conditions, theta.Surface);
        const double mean = TemperatureOf(c.conditions, theta.Mean);
        EXPECT_NEAR(row.Axis, axis, 1e-12 * std::fabs(axis));
        EXPECT_NEAR(row.Surface, surface, 1e-12 * std::fabs(surface));
        EXPECT_NEAR(row.Mean, mean, 1e-12 * std::fabs(mean));
        if (c.underflows) {
            EXPECT_EQ(row.Axis, c.conditions.OuterTemperature);
            EXPECT_EQ(row.Surface, c.conditions.OuterTemperature);
            EXPECT_EQ(row.Mean, c.conditions.OuterTemperature);
            EXPECT_EQ(row.Terms, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ExactPathRows, ::testing::ValuesIn(Cases()), CaseName());

// The worst case's first rows lie too close to z = 0 to settle: along the
// path they are marked unsettled, as a sum of their own finds them.
TEST(ExactAlongPathWorstCase, RowsNearestZeroAreUnsettledAsTheirOwnSums)
{
    const TInputConditions c = WorstCase();
    const std::vector<double> path = TablePath(c);
    TExactSolution alongThePath(c);
    const std::vector<TExactValues> rows = ExactAlongPath(path, alongThePath);
    TExactSolution rowByRow(c);
    EXPECT_TRUE(rows[0].Converged);
    for (std::size_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(rows[k].Converged);
        EXPECT_EQ(rows[k].Terms, ExactSeriesMaxTerms);
        EXPECT_FALSE(rowByRow.At(path[k]).Converged);
    }
    EXPECT_TRUE(std::all_of(rows.begin() + 4, rows.end(), [](const TExactValues& row) { return row.Converged; }));
}

} // namespace
