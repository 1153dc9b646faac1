#include "line/LineExact.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/ExactSolution.h"
#include "tests/support/LineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char* const Celsius = "\u00B0C";

// The window's defaults (a 0.142 mm monofilament at 66 m/min, 190 C into
// 28 C) with the coefficient that gives biot and the length that reaches
// fourier, in the window's units.
TInputConditions WithBiotAndFourier(double biot, double fourier)
{
    TInputConditions c = DefaultConditions("unused");
    c.HeatTransferCoeff = biot * c.Conductivity / (c.Diameter / 2);
    c.Length = fourier / TExactSolution(c).FourierNumber(1.0);
    return c;
}

// One more zone in the window's units: length cm, coefficient
// cal/(cm2 s C), ambient C.
void AddZone(TLine& line, double length, double coefficient, double ambient)
{
    TZone zone;
    zone.Name = "zone " + std::to_string(line.Zones.size() + 1);
    zone.Length = In(length, TQuantityKind::Length, "cm");
    zone.HeatTransferCoefficient = In(coefficient, TQuantityKind::HeatTransferCoefficient, "cal/(cm2 s \u00B0C)");
    zone.AmbientTemperature = In(ambient, TQuantityKind::Temperature, Celsius);
    line.Zones.push_back(zone);
}

// The dimensionless time per metre of line: k / (rho c v R^2).
double FourierPerMetre(const TLine& line)
{
    const double radius = line.Wire.Diameter.Si / 2;
    return line.Material.Conductivity.Si /
           (line.Material.Density.Si * line.Material.SpecificHeat.Si * line.Wire.Speed.Si * radius * radius);
}

double ZoneStart(const TLine& line, std::size_t zone) { return zone == 0 ? 0.0 : ZoneEnds(line)[zone - 1]; }

// The position (m) fourier into the zone.
double Into(const TLine& line, std::size_t zone, double fourier)
{
    return ZoneStart(line, zone) + fourier / FourierPerMetre(line);
}

// a and b agree to tolerance relative to scale, for each of axis, surface
// and mean.
void ExpectClose(const TLineExactValues& a, const TLineExactValues& b, double scale, double tolerance)
{
    EXPECT_NEAR(a.Axis, b.Axis, tolerance * scale);
    EXPECT_NEAR(a.Surface, b.Surface, tolerance * scale);
    EXPECT_NEAR(a.Mean, b.Mean, tolerance * scale);
}

// The single-zone series of the calculation as line values: its excess over
// outer (C) added to ambient (K).
TLineExactValues SingleZoneValues(TExactSolution& exact, double zCentimetres, double ambient, double outer)
{
    const TExactValues values = exact.At(zCentimetres);
    TLineExactValues line;
    line.Axis = ambient + (values.Axis - outer);
    line.Surface = ambient + (values.Surface - outer);
    line.Mean = ambient + (values.Mean - outer);
    line.Converged = values.Converged;
    return line;
}

// A one-zone line against the calculation's single-zone series for the same
// conditions, written in the window's units: the excess over the
// surroundings to 1e-12 of itself, from so near the start that hundreds of
// terms are needed to late in the cooling (where the excess is still above
// 1 K, so that the kelvin's rounding stays below 1e-13 of it). Nearer the
// start the single-zone sum itself drifts by some 1e-12 (its roots between
// 100 and 1000 are a few dozen units in the last place off); there the
// interior, which the surface has not reached (by exp(-d^2 / (4 Fo)) at a
// depth d), still has the initial temperature.
struct OneZoneCase {
    std::string name;
    double biot;
    double lateFourier;
};

void PrintTo(const OneZoneCase& c, std::ostream* out) { *out << c.name; }

class OneZoneLines : public ::testing::TestWithParam<OneZoneCase> {};

TEST_P(OneZoneLines, AgreesWithTheSingleZoneSeries)
{
    const OneZoneCase& c = GetParam();
    const TInputConditions conditions = WithBiotAndFourier(c.biot, c.lateFourier);
    TExactSolution single(conditions);
    const TLine line = WindowLine(conditions, TScheme::Accurate);
    TLineExact exact(line);
    const double ambient = line.Zones.front().AmbientTemperature.Si;
    const double entering = conditions.InitialTemperature - conditions.OuterTemperature;
    const auto expectTheta = [&](double kelvin, double celsius) {
        const double theta = celsius - conditions.OuterTemperature;
        EXPECT_NEAR(kelvin - ambient, theta, 1e-12 * std::fabs(theta));
    };
    for (const double fourier : {1e-5, 1e-3, 0.05, c.lateFourier}) {
        SCOPED_TRACE(fourier);
        const double z = fourier / single.FourierNumber(1.0);
        const TExactValues expected = single.At(z);
        const TLineExactValues values = exact.At(z / 100);
        ASSERT_TRUE(expected.Converged);
        EXPECT_TRUE(values.Converged);
        expectTheta(values.Axis, expected.Axis);
        expectTheta(values.Surface, expected.Surface);
        expectTheta(values.Mean, expected.Mean);
        const std::optional<double> half = exact.TemperatureAtRadius(z / 100, 0.5);
        const std::optional<double> expectedHalf = single.TemperatureAtRadius(z, 0.5);
        ASSERT_TRUE(half && expectedHalf);
        expectTheta(*half, *expectedHalf);
    }
    const double z = 1e-6 / single.FourierNumber(1.0) / 100;
    const TLineExactValues values = exact.At(z);
    EXPECT_TRUE(values.Converged);
    EXPECT_GT(values.Terms, 1000);
    EXPECT_NEAR(values.Axis - ambient, entering, 1e-13 * entering);
    EXPECT_NEAR(*exact.TemperatureAtRadius(z, 0.5) - ambient, entering, 1e-13 * entering);
}

INSTANTIATE_TEST_SUITE_P(LineExact, OneZoneLines,
                         ::testing::Values(OneZoneCase{"WindowDefaults", 0.0791, 30.0}, OneZoneCase{"One", 1.0, 2.0},
                                           OneZoneCase{"Ten", 10.0, 0.5}),
                         CaseName());

// Two zones of one coefficient: the equation is linear, so the excess over
// the second ambient is the single-zone series from the start into the first
// ambient plus the single-zone series from the boundary, of a wire at the
// first ambient into the second. With equal ambients the second vanishes and
// the two zones answer as one. At the boundary the first zone's end holds.
struct SameCoefficientCase {
    std::string name;
    double biot;
    double firstFourier;
    double secondFourier;
    double secondAmbient; // C; the first is the window's 28 C
};

void PrintTo(const SameCoefficientCase& c, std::ostream* out) { *out << c.name; }

class SameCoefficientZones : public ::testing::TestWithParam<SameCoefficientCase> {};

TEST_P(SameCoefficientZones, IsTheSumOfSingleZoneSeries)
{
    const SameCoefficientCase& c = GetParam();
    const TInputConditions whole = WithBiotAndFourier(c.biot, c.firstFourier + c.secondFourier);
    TInputConditions fromBoundary = WithBiotAndFourier(c.biot, c.secondFourier);
    fromBoundary.InitialTemperature = whole.OuterTemperature;
    fromBoundary.OuterTemperature = c.secondAmbient;
    TExactSolution wholeSeries(whole);
    TExactSolution boundarySeries(fromBoundary);
    const double boundary = c.firstFourier / wholeSeries.FourierNumber(1.0); // cm

    TLine line = WindowLine(WithBiotAndFourier(c.biot, c.firstFourier), TScheme::Accurate);
    AddZone(line, whole.Length - boundary, whole.HeatTransferCoeff, c.secondAmbient);
    TLineExact exact(line);
    const double firstAmbient = line.Zones[0].AmbientTemperature.Si;
    const double secondAmbient = line.Zones[1].AmbientTemperature.Si;
    const double scale = whole.InitialTemperature - whole.OuterTemperature;

    std::vector<double> path; // m
    std::vector<TLineExactValues> expected;
    for (const double fraction : {0.01, 0.3, 0.7, 1.0}) {
        const double z = fraction * boundary;
        path.push_back(z / 100);
        expected.push_back(SingleZoneValues(wholeSeries, z, firstAmbient, whole.OuterTemperature));
    }
    for (const double fourier : {1e-6, 1e-3, 0.05, c.secondFourier / 2, c.secondFourier}) {
        const double z = fourier / wholeSeries.FourierNumber(1.0);
        const TLineExactValues first =
            SingleZoneValues(wholeSeries, boundary + z, secondAmbient, whole.OuterTemperature);
        const TLineExactValues second = SingleZoneValues(boundarySeries, z, 0.0, fromBoundary.OuterTemperature);
        path.push_back(Into(line, 1, fourier));
        expected.push_back({first.Axis + second.Axis, first.Surface + second.Surface, first.Mean + second.Mean, 0,
                            first.Converged && second.Converged});
    }
    const std::vector<TLineExactValues> along = LineExactAlongPath(path, exact);
    for (std::size_t k = 0; k < path.size(); ++k) {
        SCOPED_TRACE("z = " + std::to_string(path[k]) + " m");
        ASSERT_TRUE(expected[k].Converged);
        EXPECT_TRUE(along[k].Converged);
        ExpectClose(along[k], expected[k], scale, 1e-12);
        const TLineExactValues at = exact.At(path[k]);
        EXPECT_EQ(at.Axis, along[k].Axis);
        EXPECT_EQ(at.Surface, along[k].Surface);
        EXPECT_EQ(at.Mean, along[k].Mean);
    }
}

INSTANTIATE_TEST_SUITE_P(LineExact, SameCoefficientZones,
                         ::testing::Values(SameCoefficientCase{"OneZoneSplitEarly", 0.0791, 0.05, 20.0, 28.0},
                                           SameCoefficientCase{"OneZoneSplitLate", 2.0, 0.8, 0.4, 28.0},
                                           SameCoefficientCase{"WarmerSecondAmbient", 0.5, 0.2, 1.0, 120.0},
                                           SameCoefficientCase{"ColderSecondAmbient", 5.0, 0.02, 0.3, -40.0}),
                         CaseName());

// An insulated zone keeps the wire's heat: the mean holds what the cooling
// zone left, whatever the insulated zone's ambient, and the profile evens out
// at the rate of the insulated cylinder's slowest mode, exp(-j^2 Fo) with
// j = 3.8317 the first zero of J1 (as tables give it).
TEST(LineExact, InsulatedZoneKeepsTheMeanAndEvensOut)
{
    const TInputConditions cooling = WithBiotAndFourier(1.0, 0.03);
    std::vector<std::vector<TLineExactValues>> runs;
    for (const double ambient : {28.0, 400.0}) {
        SCOPED_TRACE(ambient);
        TLine line = WindowLine(cooling, TScheme::Accurate);
        AddZone(line, 10.0, 0.0, ambient);
        TLineExact exact(line);
        EXPECT_EQ(exact.Biot(1), 0.0);
        const double boundary = ZoneEnds(line)[0];
        const TLineExactValues atBoundary = exact.At(boundary);
        const double excess = atBoundary.Mean - line.Zones[0].AmbientTemperature.Si;
        ASSERT_GT(atBoundary.Axis - atBoundary.Surface, 1.0);
        std::vector<double> path;
        for (const double fourier : {1e-6, 1e-3, 0.1, 0.4, 0.6})
            path.push_back(Into(line, 1, fourier));
        const std::vector<TLineExactValues> along = LineExactAlongPath(path, exact);
        for (std::size_t k = 0; k < path.size(); ++k) {
            EXPECT_TRUE(along[k].Converged) << k;
            EXPECT_NEAR(along[k].Mean, atBoundary.Mean, 1e-12 * excess) << k;
        }
        const double early = along[3].Axis - along[3].Surface;
        const double late = along[4].Axis - along[4].Surface;
        EXPECT_GT(early, 0.0);
        EXPECT_NEAR(std::log(early / late) / (0.6 - 0.4), 3.8317 * 3.8317, 2 * 3.8317 * 0.5e-4);
        EXPECT_LT(late, 1e-3 * (atBoundary.Axis - atBoundary.Surface));
        runs.push_back(along);
    }
    for (std::size_t k = 0; k < runs[0].size(); ++k)
        ExpectClose(runs[0][k], runs[1][k], 162.0, 1e-12);
}

// A wire that enters an insulated zone keeps its uniform temperature, and
// the zone after it then cools it as a single zone from the boundary would.
TEST(LineExact, InsulatedFirstZoneThenTheSingleZoneSeries)
{
    const TInputConditions cooling = WithBiotAndFourier(0.3, 1.5);
    TExactSolution single(cooling);
    TLine line = WindowLine(cooling, TScheme::Accurate);
    line.Zones.front().HeatTransferCoefficient = In(0.0, TQuantityKind::HeatTransferCoefficient, "W/(m2 K)");
    line.Zones.front().AmbientTemperature = In(-20.0, TQuantityKind::Temperature, Celsius);
    AddZone(line, cooling.Length, cooling.HeatTransferCoeff, cooling.OuterTemperature);
    TLineExact exact(line);
    const double initial = line.Wire.InitialTemperature.Si;
    const double ambient = line.Zones[1].AmbientTemperature.Si;
    for (const double z : {1e-4, 0.5 * cooling.Length, cooling.Length}) {
        const TLineExactValues values = exact.At(z / 100);
        EXPECT_EQ(values.Axis, initial);
        EXPECT_EQ(values.Surface, initial);
        EXPECT_EQ(values.Mean, initial);
    }
    for (const double fourier : {1e-5, 0.01, 0.3, 1.5}) {
        SCOPED_TRACE(fourier);
        const double z = fourier / single.FourierNumber(1.0);
        const TLineExactValues values = exact.At(Into(line, 1, fourier));
        EXPECT_TRUE(values.Converged);
        ExpectClose(values, SingleZoneValues(single, z, ambient, cooling.OuterTemperature), 162.0, 1e-12);
    }
}

// The projection onto the next zone's roots keeps the heat: the mean just
// after a boundary is the mean at it less what the new surface has taken
// since. The mean's rate is -2 Bi' theta_s (over the area), and the surface's
// excess theta_s runs as a + b sqrt(t) + c t + ... after a jump in the
// surface condition, so over a time t what has left is
// 2 Bi' t (theta_s(t) + 2 theta_s(t / 4)) / 3, exact up to the t^(3/2) term
// of theta_s: at t = 1e-6 what is left out is below 1e-16 of the excess.
struct BoundaryCase {
    std::string name;
    double firstBiot;
    double secondBiot;
    double secondAmbient; // C; the first is 28 C
};

void PrintTo(const BoundaryCase& c, std::ostream* out) { *out << c.name; }

class ZoneBoundaries : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(ZoneBoundaries, KeepsTheMean)
{
    const BoundaryCase& c = GetParam();
    const TInputConditions first = WithBiotAndFourier(c.firstBiot, 0.02);
    TLine line = WindowLine(first, TScheme::Accurate);
    AddZone(line, 5.0, c.secondBiot * first.Conductivity / (first.Diameter / 2), c.secondAmbient);
    TLineExact exact(line);
    const double boundary = ZoneEnds(line)[0];
    const double ambient = line.Zones[1].AmbientTemperature.Si;
    const TLineExactValues before = exact.At(boundary);
    const double excess = std::fabs(before.Mean - ambient);
    const double time = 1e-6;
    const TLineExactValues after = exact.At(Into(line, 1, time));
    const TLineExactValues quarter = exact.At(Into(line, 1, time / 4));
    ASSERT_TRUE(after.Converged && quarter.Converged);
    const double lost = 2 * c.secondBiot * time * ((after.Surface - ambient) + 2 * (quarter.Surface - ambient)) / 3;
    EXPECT_NEAR(after.Mean, before.Mean - lost, 1e-12 * excess);
    // The axis has not yet felt the new surface: it has moved as the first
    // zone's profile moves, by no more than its rate over the time.
    EXPECT_NEAR(after.Axis, before.Axis, 1e-3 * excess);
}

INSTANTIATE_TEST_SUITE_P(LineExact, ZoneBoundaries,
                         ::testing::Values(BoundaryCase{"CoefficientUp", 0.1, 8.0, 28.0},
                                           BoundaryCase{"CoefficientDown", 3.0, 0.05, 28.0},
                                           BoundaryCase{"AmbientOnly", 0.7, 0.7, 90.0},
                                           BoundaryCase{"CoefficientAndAmbient", 0.02, 1.5, -10.0},
                                           BoundaryCase{"Insulated", 1.2, 0.0, 28.0}),
                         CaseName());

// The axis lies a radius from the surface: what happens there reaches it
// only as heat diffuses across, by a part about exp(-1 / (4 Fo)) of the
// change. Until Fo = 5e-3 (exp(-50)) the axis after a change of surface goes
// on exactly as if the first zone went on, although the projected series
// needs hundreds of terms to cancel the change there.
TEST(LineExact, AxisFeelsTheNewSurfaceOnlyAfterDiffusingAcross)
{
    const TInputConditions first = WithBiotAndFourier(0.08, 0.05);
    const TInputConditions continued = WithBiotAndFourier(0.08, 0.06);
    TExactSolution single(continued);
    TLine line = WindowLine(first, TScheme::Accurate);
    AddZone(line, 1.0, 30.0 * first.HeatTransferCoeff, first.OuterTemperature - 60.0);
    TLineExact exact(line);
    for (const double fourier : {1e-4, 1e-3, 5e-3}) {
        SCOPED_TRACE(fourier);
        const double z = (0.05 + fourier) / single.FourierNumber(1.0);
        const TExactValues expected = single.At(z);
        const TLineExactValues values = exact.At(Into(line, 1, fourier));
        EXPECT_TRUE(values.Converged);
        EXPECT_NEAR(values.Axis - line.Zones[0].AmbientTemperature.Si, expected.Axis - continued.OuterTemperature,
                    1e-12 * 162.0);
    }
}

// A coefficient changed by 1e-9 changes the answer by about that part of it;
// the overlap of two nearly equal roots must not turn their rounding into
// more (the closed form (Bi' - Bi) J0 J0 / (mu^2 - lambda^2) is off by up
// to 1e-5 of the excess here). The first zone is short, so that dozens of terms cross
// the boundary with weight. The excess moves with the coefficient by less
// than (2 Bi Fo + 1) times its relative change: 1e-8 bounds it here.
TEST(LineExact, NearlyEqualCoefficientsAnswerAsEqualOnes)
{
    for (const double biot : {0.05, 4.0}) {
        SCOPED_TRACE(biot);
        const TInputConditions first = WithBiotAndFourier(biot, 2e-4);
        TLine equal = WindowLine(first, TScheme::Accurate);
        AddZone(equal, 1.0, first.HeatTransferCoeff, first.OuterTemperature);
        TLine nearly = equal;
        nearly.Zones[1].HeatTransferCoefficient.Si *= 1 + 1e-9;
        TLineExact equalExact(equal);
        TLineExact nearlyExact(nearly);
        ASSERT_NE(nearlyExact.Biot(1), equalExact.Biot(1));
        for (const double fourier : {1e-5, 1e-3, 0.1}) {
            SCOPED_TRACE(fourier);
            const TLineExactValues a = equalExact.At(Into(equal, 1, fourier));
            const TLineExactValues b = nearlyExact.At(Into(nearly, 1, fourier));
            EXPECT_TRUE(a.Converged && b.Converged);
            ExpectClose(a, b, 162.0, 1e-8);
        }
    }
}

// With Bi << 1 the section is nearly uniform and its mean follows the lumped
// law theta = theta_in exp(-2 Bi Fo) in each zone, from what the zone before
// left over the new ambient. The exact first root is lambda^2 =
// 2 Bi - Bi^2 / 2 + ..., with a mean coefficient 1 + Bi^2 / 16 and the other
// modes' share of order Bi^2: the exact mean differs from the lumped by
// Bi^2 (Fo / 2 + 1 / 8) of the excess at most, to leading order.
TEST(LineExact, TwoZonesInTheLumpedLimit)
{
    const double firstBiot = 2e-4, firstFourier = 1000.0;
    const double secondBiot = 5e-4, secondFourier = 800.0;
    const TInputConditions first = WithBiotAndFourier(firstBiot, firstFourier);
    TLine line = WindowLine(first, TScheme::Accurate);
    const double perCentimetre = FourierPerMetre(line) / 100;
    AddZone(line, secondFourier / perCentimetre, secondBiot * first.Conductivity / (first.Diameter / 2), -20.0);
    TLineExact exact(line);
    const double firstAmbient = line.Zones[0].AmbientTemperature.Si;
    const double secondAmbient = line.Zones[1].AmbientTemperature.Si;
    const double entering = line.Wire.InitialTemperature.Si - firstAmbient;

    const double atBoundary = entering * std::exp(-2 * firstBiot * firstFourier);
    const double firstBound = firstBiot * firstBiot * (firstFourier / 2 + 0.125) * std::fabs(entering);
    EXPECT_NEAR(exact.At(ZoneEnds(line)[0]).Mean - firstAmbient, atBoundary, firstBound);
    const double secondEntering = atBoundary + (firstAmbient - secondAmbient);
    for (const double fourier : {secondFourier / 4, secondFourier}) {
        SCOPED_TRACE(fourier);
        const double lumped = secondEntering * std::exp(-2 * secondBiot * fourier);
        const double bound = firstBound + secondBiot * secondBiot * (fourier / 2 + 0.125) * std::fabs(secondEntering);
        const TLineExactValues values = exact.At(Into(line, 1, fourier));
        EXPECT_TRUE(values.Converged);
        EXPECT_NEAR(values.Mean - secondAmbient, lumped, bound);
    }
}

// Just after a boundary the new series converges as slowly as the
// single-zone series near z = 0. A path's rows in a zone are summed from the
// zone's end: those that settle are exact, the first that cannot within the
// zone's terms is reported unsettled, and the rows nearer the boundary are
// not tried. The next zone's rows are not affected, and z = 0 is the initial
// temperature.
TEST(LineExact, RowsThatCannotSettleAreReportedSo)
{
    const TInputConditions first = WithBiotAndFourier(0.4, 0.1);
    TLine line = WindowLine(first, TScheme::Accurate);
    AddZone(line, 2.0, 5.0 * first.HeatTransferCoeff, 60.0);
    AddZone(line, 2.0, first.HeatTransferCoeff, 28.0);
    TLineExact exact(line);
    const std::vector<double> path = {0.0,
                                      Into(line, 1, 1e-13),
                                      Into(line, 1, 1e-11),
                                      Into(line, 1, 1e-8),
                                      Into(line, 1, 1e-3),
                                      ZoneEnds(line)[1],
                                      Into(line, 2, 1e-3)};
    ASSERT_LT(path[1], path[2]);
    const std::vector<TLineExactValues> along = LineExactAlongPath(path, exact);
    EXPECT_TRUE(along[0].Converged);
    EXPECT_EQ(along[0].Terms, 0);
    EXPECT_EQ(along[0].Mean, line.Wire.InitialTemperature.Si);
    for (const std::size_t k : {3u, 4u, 5u, 6u}) {
        EXPECT_TRUE(along[k].Converged) << k;
        EXPECT_EQ(along[k].Surface, exact.At(path[k]).Surface) << k;
    }
    EXPECT_GT(along[3].Terms, 10000);
    EXPECT_FALSE(along[2].Converged);
    EXPECT_EQ(along[2].Terms, ExactSeriesMaxTerms);
    EXPECT_FALSE(along[1].Converged);
    EXPECT_EQ(along[1].Mean, 0.0);
    EXPECT_FALSE(exact.At(path[2]).Converged);
    EXPECT_FALSE(exact.TemperatureAtRadius(path[2], 1.0));
    EXPECT_THROW(exact.At(exact.Length() * (1 + 1e-12)), std::out_of_range);
}

} // namespace
