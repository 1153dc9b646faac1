#include <cmath>
#include <memory>
#include <vector>

#include "calc/ExactSolution.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SameBits.h"
#include "tests/support/March.h"

namespace {

// Conditions whose Biot number h R / k is biot, the rest the defaults.
TInputConditions WithBiot(double biot)
{
    TInputConditions c = DefaultConditions("unused");
    c.HeatTransferCoeff = biot * c.Conductivity / (c.Diameter / 2);
    return c;
}

// The first eigenvalue and one-term coefficient of the convective cylinder, as
// heat-transfer textbooks tabulate them.
struct TextbookCase {
    std::string name;
    double biot;
    double firstEigenvalue;
    double firstCoefficient;
};

void PrintTo(const TextbookCase& c, std::ostream* out) { *out << c.name; }

class TextbookTables : public ::testing::TestWithParam<TextbookCase> {};

TEST_P(TextbookTables, FirstEigenvalueToFourDecimals)
{
    const TextbookCase& c = GetParam();
    const std::vector<double> roots = ConvectiveCylinderEigenvalues(c.biot, 20);
    ASSERT_EQ(roots.size(), 20u);
    EXPECT_NEAR(roots[0], c.firstEigenvalue, 0.5e-4);
    for (std::size_t n = 0; n < roots.size(); ++n) {
        const double lambda = roots[n];
        // A root of lambda J1 = Bi J0 to rounding, one between each pair of
        // consecutive zeros: none skipped, none twice.
        const double residual = lambda * std::cyl_bessel_j(1.0, lambda) - c.biot * std::cyl_bessel_j(0.0, lambda);
        EXPECT_LT(std::fabs(residual), 1e-14 * (lambda + c.biot)) << "root " << n + 1;
        if (n > 0) {
            EXPECT_GT(lambda - roots[n - 1], 2.5) << "root " << n + 1;
            EXPECT_LT(lambda - roots[n - 1], 3.6) << "root " << n + 1;
        }
    }
}

// Late in the cooling one term remains: the axis's theta is C1 exp(-l1^2 Fo)
// and the mean's theta that times 2 J1(l1) / l1.
TEST_P(TextbookTables, OneTermAxisAndMeanLateInTheCooling)
{
    const TextbookCase& c = GetParam();
    const TInputConditions conditions = WithBiot(c.biot);
    TExactSolution exact(conditions);
    EXPECT_NEAR(exact.Biot(), c.biot, 1e-12 * c.biot);
    const double fourier = 1.0;
    const double z = fourier / exact.FourierNumber(1.0);
    const TExactValues values = exact.At(z);
    const double difference = conditions.InitialTemperature - conditions.OuterTemperature;
    const double axisTheta = (values.Axis - conditions.OuterTemperature) / difference;
    const double meanTheta = (values.Mean - conditions.OuterTemperature) / difference;
    const double decay = std::exp(-c.firstEigenvalue * c.firstEigenvalue * fourier);
    EXPECT_NEAR(axisTheta / decay, c.firstCoefficient, 2e-4 * c.firstCoefficient);
    const double meanFactor = 2 * std::cyl_bessel_j(1.0, c.firstEigenvalue) / c.firstEigenvalue;
    EXPECT_NEAR(meanTheta / (decay * meanFactor), c.firstCoefficient, 2e-4 * c.firstCoefficient);
}

INSTANTIATE_TEST_SUITE_P(Biot, TextbookTables,
                         ::testing::Values(TextbookCase{"Tenth", 0.1, 0.4417, 1.0246},
                                           TextbookCase{"One", 1.0, 1.2558, 1.2071},
                                           TextbookCase{"Ten", 10.0, 2.1795, 1.5677}),
                         CaseName());

class ExactSolutionTest : public CoreTest {};

// The mean series against the area integral of the radial profile, by
// Simpson's rule over 200 strips, early (many terms) and late.
TEST_F(ExactSolutionTest, MeanIsTheAreaAverageOfTheProfile)
{
    const TInputConditions c = WithBiot(1.0);
    TExactSolution exact(c);
    for (const double fourier : {0.002, 0.05, 0.4}) {
        SCOPED_TRACE(fourier);
        const double z = fourier / exact.FourierNumber(1.0);
        const int strips = 200;
        double integral = 0.0;
        for (int k = 0; k <= strips; ++k) {
            const double r = static_cast<double>(k) / strips;
            const double weight = (k == 0 || k == strips) ? 1.0 : (k % 2 ? 4.0 : 2.0);
            const std::optional<double> temperature = exact.TemperatureAtRadius(z, r);
            ASSERT_TRUE(temperature);
            integral += weight * 2 * r * *temperature;
        }
        integral /= 3.0 * strips;
        const TExactValues values = exact.At(z);
        EXPECT_NEAR(values.Mean, integral, 1e-6);
        EXPECT_DOUBLE_EQ(*exact.TemperatureAtRadius(z, 0.0), values.Axis);
        EXPECT_NEAR(*exact.TemperatureAtRadius(z, 1.0), values.Surface, 1e-12);
    }
}

TEST_F(ExactSolutionTest, InitialTemperatureAtZeroAndMoreTermsNearIt)
{
    const TInputConditions c = DefaultConditions("unused");
    TExactSolution exact(c);
    const TExactValues start = exact.At(0.0);
    EXPECT_EQ(start.Axis, 190.0);
    EXPECT_EQ(start.Surface, 190.0);
    EXPECT_EQ(start.Mean, 190.0);
    EXPECT_EQ(start.Terms, 0);
    int previousTerms = 0;
    for (const double z : {200.0, 5.0, 0.1, 1e-3, 1e-5}) {
        const TExactValues values = exact.At(z);
        EXPECT_TRUE(values.Converged) << z;
        EXPECT_GE(values.Terms, previousTerms) << z;
        previousTerms = values.Terms;
    }
    EXPECT_GT(previousTerms, 50);
    // So close to the start the bar has hardly changed.
    EXPECT_NEAR(exact.At(1e-5).Axis, 190.0, 1e-9);
}

TEST_F(ExactSolutionTest, SurroundingsAtTheInitialTemperatureChangeNothing)
{
    TInputConditions c = DefaultConditions("unused");
    c.OuterTemperature = c.InitialTemperature;
    TExactSolution exact(c);
    const TExactValues values = exact.At(50.0);
    EXPECT_EQ(values.Axis, 190.0);
    EXPECT_EQ(values.Surface, 190.0);
    EXPECT_EQ(values.Mean, 190.0);
}

// At the window's defaults: the march's mean is about 8.2 C too warm at its
// first increment, and the exact mean at 50 cm is about 78.49 C.
TEST_F(ExactSolutionTest, DefaultsAgainstTheMarch)
{
    const TInputConditions c = DefaultConditions("unused");
    const auto table = March(c);
    TExactSolution exact(c);
    const TExactComparison comparison = CompareWithExact(*table, c, exact);
    ASSERT_EQ(comparison.Rows.size(), 41u);
    EXPECT_TRUE(comparison.Complete);
    EXPECT_NEAR(comparison.Rows[10].Mean, 78.49, 0.005);
    EXPECT_EQ(comparison.Mean.Z, 5.0);
    EXPECT_EQ(comparison.Mean.Row, 2);
    EXPECT_NEAR(comparison.Mean.Deviation, 8.2, 0.05);
    // At the exit the march ends about a quarter of a degree too cool.
    EXPECT_NEAR(table->TAV[41] - comparison.Rows[40].Mean, -0.25, 0.01);
    for (const TLargestDeviation* largest : {&comparison.Axis, &comparison.Surface})
        EXPECT_EQ(largest->Z, 5.0);
}

double MeanErrorAt50(int layers, double increment)
{
    TInputConditions c = DefaultConditions("unused");
    c.Layers = layers;
    c.Increment = increment;
    c.Length = 50.0;
    const auto table = March(c);
    TExactSolution exact(c);
    EXPECT_NEAR(table->Z[table->RowCount], 50.0, 1e-9);
    return table->TAV[table->RowCount] - exact.At(table->Z[table->RowCount]).Mean;
}

// Order p from errors e(h) and e(h/2): e(h) / e(h/2) = 2^p.
double Order(double coarse, double fine) { return std::log2(coarse / fine); }

// The scheme is first order in the radial step (the one-sided surface
// difference) and in the axial step (the surface condition taken at the new
// position only). Measured: halving both together halves the error; halving
// the radial step alone at a fine axial step halves it; and the axial step
// alone, from three grids, shows order one in the changes between them.
TEST_F(ExactSolutionTest, MarchConvergesAtFirstOrder)
{
    std::vector<double> joint;
    for (int k = 0; k < 4; ++k)
        joint.push_back(MeanErrorAt50(10 << k, 5.0 / (1 << k)));
    for (std::size_t k = 1; k < joint.size(); ++k) {
        EXPECT_LT(std::fabs(joint[k]), std::fabs(joint[k - 1]));
        EXPECT_NEAR(Order(joint[k - 1], joint[k]), 1.0, 0.2) << "refinement " << k;
    }
    EXPECT_LT(std::fabs(joint.back()), 0.01);

    std::vector<double> radial;
    for (int k = 0; k < 4; ++k)
        radial.push_back(MeanErrorAt50(10 << k, 0.05));
    for (std::size_t k = 1; k < radial.size(); ++k)
        EXPECT_NEAR(Order(radial[k - 1], radial[k]), 1.0, 0.1) << "radial refinement " << k;

    std::vector<double> axial;
    for (int k = 0; k < 5; ++k)
        axial.push_back(MeanErrorAt50(100, 5.0 / (1 << k)));
    for (std::size_t k = 2; k < axial.size(); ++k)
        EXPECT_NEAR(Order(axial[k - 2] - axial[k - 1], axial[k - 1] - axial[k]), 1.0, 0.1) << "axial refinement " << k;
}

// The target's dimensionless time lands on the target, and the fastest
// speed puts the exact crossing at the end of the path.
TEST_F(ExactSolutionTest, CrossingAndFastestSpeedInvertTheSeries)
{
    const TInputConditions c = DefaultConditions("unused");
    TExactSolution exact(c);
    for (const TargetQuantity quantity : TargetQuantities) {
        SCOPED_TRACE(TargetQuantityName(quantity));
        for (const double target : {189.9, 150.0, 60.0, 29.6}) {
            SCOPED_TRACE(target);
            const TTargetCrossing crossing = exact.Crossing(quantity, target);
            ASSERT_TRUE(crossing.Reached);
            const TExactValues values = exact.At(crossing.Z);
            const double reached = quantity == TargetQuantity::Mean   ? values.Mean
                                   : quantity == TargetQuantity::Axis ? values.Axis
                                                                      : values.Surface;
            EXPECT_NEAR(reached, target, 1e-9);
            EXPECT_NEAR(crossing.Time, crossing.Z / 110.0, 1e-15);

            const std::optional<double> speed = exact.FastestSpeed(quantity, target);
            ASSERT_TRUE(speed);
            TInputConditions slower = c;
            slower.Speed = *speed * (1 - 1e-9);
            const TTargetCrossing atLength = TExactSolution(slower).Crossing(quantity, target);
            EXPECT_TRUE(atLength.Reached);
            EXPECT_NEAR(atLength.Z, c.Length, 1e-8 * c.Length);
            TInputConditions faster = c;
            faster.Speed = *speed * (1 + 1e-9);
            EXPECT_FALSE(TExactSolution(faster).Crossing(quantity, target).Reached);
        }
        EXPECT_FALSE(exact.Crossing(quantity, 28.0).Reached);
        EXPECT_FALSE(exact.FastestSpeed(quantity, 28.0));
        EXPECT_FALSE(exact.FastestSpeed(quantity, 190.0));
        EXPECT_FALSE(exact.Crossing(quantity, 250.0).Reached);
        EXPECT_EQ(exact.Crossing(quantity, 190.0).Z, 0.0);
    }
    // Beyond the path: the mean reaches 29 C only after 200 cm.
    EXPECT_FALSE(exact.Crossing(TargetQuantity::Mean, 29.0).Reached);
}

// A bar 2 m thick over a 0.3 cm path: the dimensionless times are so small
// that the sums give up. Such rows are marked and left out of the deviations;
// the crossing and the speed say why they are missing.
TEST_F(ExactSolutionTest, RowsTooCloseToTheStartAreMarked)
{
    TInputConditions c = DefaultConditions("unused");
    c.Diameter = 200.0;
    c.Length = 0.3;
    c.Increment = 0.1;
    const auto table = March(c);
    TExactSolution exact(c);
    const TExactComparison comparison = CompareWithExact(*table, c, exact);
    EXPECT_FALSE(comparison.Complete);
    EXPECT_TRUE(comparison.Rows[0].Converged);
    for (std::size_t k = 1; k < comparison.Rows.size(); ++k) {
        EXPECT_FALSE(comparison.Rows[k].Converged);
        EXPECT_EQ(comparison.Rows[k].Terms, ExactSeriesMaxTerms);
    }
    EXPECT_EQ(comparison.Mean.Row, 0);
    bool converged = true;
    EXPECT_FALSE(exact.Crossing(TargetQuantity::Surface, 189.0, &converged).Reached);
    EXPECT_FALSE(converged);
    converged = true;
    EXPECT_FALSE(exact.FastestSpeed(TargetQuantity::Surface, 189.0, &converged));
    EXPECT_FALSE(converged);
    // Far enough along, the same bar's series settles again.
    EXPECT_TRUE(exact.At(1000.0).Converged);
}

// The same bar over 1 cm: the sums settle from z = 0.4 cm on. The path is
// summed from the far end and stops trying at the first row that does not
// settle, so the rows nearer z = 0 cost nothing; every row must still be
// what a sum of its own gives.
TEST_F(ExactSolutionTest, AlongThePathEveryRowIsItsOwnSumAndUnsettledRowsAreNotTried)
{
    TInputConditions c = DefaultConditions("unused");
    c.Diameter = 200.0;
    c.Length = 1.0;
    c.Increment = 0.1;
    const auto table = March(c);
    TExactSolution alongThePath(c);
    const TExactComparison comparison = CompareWithExact(*table, c, alongThePath);
    ASSERT_EQ(comparison.Rows.size(), 11u);
    TExactSolution rowByRow(c);
    for (std::size_t k = 0; k < comparison.Rows.size(); ++k) {
        SCOPED_TRACE(k);
        const TExactValues own = rowByRow.At(table->Z[static_cast<int>(k) + 1]);
        const TExactValues& row = comparison.Rows[k];
        EXPECT_EQ(row.Converged, own.Converged);
        EXPECT_EQ(row.Terms, own.Terms);
        if (own.Converged) {
            EXPECT_TRUE(SameBits(row.Axis, own.Axis));
            EXPECT_TRUE(SameBits(row.Surface, own.Surface));
            EXPECT_TRUE(SameBits(row.Mean, own.Mean));
        }
        EXPECT_EQ(row.Converged, k == 0 || k >= 4);
    }
    EXPECT_FALSE(comparison.Complete);
    EXPECT_GE(comparison.Mean.Row, 5);
}

TEST_F(ExactSolutionTest, HeatingMirrorsCooling)
{
    TInputConditions heating = DefaultConditions("unused");
    heating.InitialTemperature = 28.0;
    heating.OuterTemperature = 190.0;
    TExactSolution up(heating);
    TExactSolution down(DefaultConditions("unused"));
    for (const double z : {1.0, 20.0, 150.0}) {
        EXPECT_NEAR(up.At(z).Mean - 28.0, 190.0 - down.At(z).Mean, 1e-9);
        EXPECT_NEAR(up.At(z).Surface - 28.0, 190.0 - down.At(z).Surface, 1e-9);
    }
    EXPECT_NEAR(up.Crossing(TargetQuantity::Axis, 158.0).Z, down.Crossing(TargetQuantity::Axis, 60.0).Z, 1e-9);
}

} // namespace
