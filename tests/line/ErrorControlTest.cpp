// The error control on its own, driven by a fake stepping whose error is
// known exactly, so that what the control estimates and how it refines can
// be checked against the truth rather than against another estimate.

#include "line/ErrorControl.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

// The points of a line of 1 m whose first interval is cut by quarters
// towards its start, as the control's own points are; rows at 0, 1/4, 1/2,
// 3/4 and 1 m.
TMarchPoints FakePoints()
{
    TMarchPoints points;
    for (const double z : {0.0, 1.0 / 64.0, 1.0 / 16.0, 0.25, 0.5, 0.75, 1.0})
        points.Points.push_back({z, 0});
    points.Rows = {0, 3, 4, 5, 6};
    return points;
}

// A smooth cooling curve for each of axis, surface and mean (°C).
double Exact(int quantity, double z)
{
    const double amplitude[] = {380.0, 300.0, 350.0};
    const double rate[] = {3.0, 4.0, 3.5};
    return 20.0 + amplitude[quantity] * std::exp(-rate[quantity] * z);
}

struct Asked {
    TAccurateGrid Grid;
    TMarchKind Kind;
};

// A stepping whose answer at point p lies above the exact curves by exactly
//   Axial · sum over the intervals before p of h² + Radial / N²,
// h an interval's step length, N the layers: second order in each
// resolution apart, so a Richardson estimate of it is exact. The damped
// pilot sees the radial constant PilotRadial instead, as a pilot whose
// coarse layers miss a thin surface layer would. The path, which only the
// pilot's third differences read, is kept for damped marches alone (the
// exact curves and the radial error), so that marches of many steps cost
// nothing. Every march asked for is kept in Asked; the march numbered
// CancelAt (from 1) comes back cancelled.
struct FakeStepping {
    TMarchPoints Points = FakePoints();
    double Axial = 0.0;
    double Radial = 0.0;
    double PilotRadial = 0.0;
    int CancelAt = 0;
    std::vector<Asked> Marches;

    double RadialError(const TAccurateGrid& grid, bool damped) const
    {
        const double n = grid.Layers;
        return (damped ? PilotRadial : Radial) / (n * n);
    }
    double AxialError(const TAccurateGrid& grid, std::size_t point) const
    {
        double sum = 0.0;
        for (std::size_t s = 0; s < point; ++s) {
            const double h = (Points.Points[s + 1].Z - Points.Points[s].Z) / static_cast<double>(grid.Steps[s]);
            sum += h * h;
        }
        return Axial * sum;
    }
    // The true error of the answer at the table's last row, where it is largest.
    double TrueError(const TAccurateGrid& grid) const
    {
        return AxialError(grid, Points.Points.size() - 1) + RadialError(grid, false);
    }

    TLineResult March(const TAccurateGrid& grid, TMarchKind kind)
    {
        Marches.push_back({grid, kind});
        TLineResult result;
        result.Layers = grid.Layers;
        result.Steps = TotalSteps(grid);
        result.Marches = 1;
        if (static_cast<int>(Marches.size()) == CancelAt) {
            result.Outcome = TLineOutcome::Cancelled;
            return result;
        }
        for (std::size_t p = 0; p < Points.Points.size(); ++p) {
            const double z = Points.Points[p].Z;
            const double error = p == 0 ? 0.0 : AxialError(grid, p) + RadialError(grid, kind.Damped);
            TLineRow row;
            row.Z = z;
            row.Nodes = {Exact(0, z) + error, Exact(1, z) + error};
            row.Mean = Exact(2, z) + error;
            result.Rows.push_back(row);
        }
        if (kind.KeepPath && kind.Damped)
            KeepPath(grid, result.Path);
        return result;
    }
    void KeepPath(const TAccurateGrid& grid, TLinePath& path) const
    {
        const double radial = RadialError(grid, true);
        auto add = [&](double z) {
            path.Z.push_back(z);
            path.Zone.push_back(0);
            path.Axis.push_back(Exact(0, z) + radial);
            path.Surface.push_back(Exact(1, z) + radial);
            path.Mean.push_back(Exact(2, z) + radial);
        };
        add(0.0);
        for (std::size_t s = 0; s + 1 < Points.Points.size(); ++s) {
            const double from = Points.Points[s].Z, to = Points.Points[s + 1].Z;
            for (std::int64_t k = 1; k <= grid.Steps[s]; ++k)
                add(from + (to - from) * static_cast<double>(k) / static_cast<double>(grid.Steps[s]));
        }
    }

    TLineResult Control(double tolerance)
    {
        return ControlledMarch(Points, tolerance,
                               [this](const TAccurateGrid& grid, TMarchKind kind) { return March(grid, kind); });
    }
    // The grid of the reported run: the last finer run of a comparison, the
    // last march asked for with its path and undamped.
    const TAccurateGrid& Reported() const
    {
        const auto last = std::find_if(Marches.rbegin(), Marches.rend(),
                                       [](const Asked& a) { return a.Kind.KeepPath && !a.Kind.Damped; });
        return last->Grid;
    }
};

struct ErrorCase {
    std::string name;
    double axial, radial, pilotRadial;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

FakeStepping FakeOf(const ErrorCase& c)
{
    FakeStepping fake;
    fake.Axial = c.axial;
    fake.Radial = c.radial;
    fake.PilotRadial = c.pilotRadial;
    return fake;
}

double Work(const TAccurateGrid& grid) { return grid.Layers * static_cast<double>(TotalSteps(grid)); }

constexpr double Tolerance = 0.01;

// How the control refines a part of its estimate: by the square root of the
// part's ratio to a quarter of the tolerance, within 1.5 and 8; not at all
// at or below that quarter.
double FactorFor(double part)
{
    const double share = Tolerance / 4.0;
    return part > share ? std::clamp(std::sqrt(part / share), 1.5, 8.0) : 1.0;
}

class ControlWithKnownError : public ::testing::TestWithParam<ErrorCase> {};

// Whatever the pilot's guess, the control ends within the tolerance, and its
// estimate at every row is the true error of the run it reports.
TEST_P(ControlWithKnownError, EndsWithinToleranceAndItsEstimateIsTheTrueError)
{
    FakeStepping fake = FakeOf(GetParam());
    const TLineResult result = fake.Control(Tolerance);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    EXPECT_EQ(result.Marches, static_cast<int>(fake.Marches.size()));
    const TAccurateGrid& reported = fake.Reported();
    EXPECT_LE(fake.TrueError(reported), Tolerance);
    EXPECT_NEAR(result.LargestError, fake.TrueError(reported), 1e-9);
    ASSERT_EQ(result.Rows.size(), fake.Points.Rows.size());
    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        const std::size_t point = fake.Points.Rows[r];
        EXPECT_EQ(result.Rows[r].Z, fake.Points.Points[point].Z);
        const double truth = point == 0 ? 0.0 : fake.AxialError(reported, point) + fake.RadialError(reported, false);
        for (const double estimate : result.Rows[r].Error)
            EXPECT_NEAR(estimate, truth, 1e-9) << "row " << r;
    }
}

// A comparison that misses is split by a third run, the coarser's layers on
// the finer's steps, into the finer's radial and axial errors, and each
// resolution is refined by its own part alone: an error all across the
// radius refines only the layers, one all along the path only the steps.
TEST_P(ControlWithKnownError, AMissedComparisonRefinesEachResolutionByItsOwnPart)
{
    FakeStepping fake = FakeOf(GetParam());
    fake.Control(Tolerance);
    // The pilot and its radial partner, then the first pair and the run between.
    ASSERT_GE(fake.Marches.size(), 6u);
    const TAccurateGrid& coarse = fake.Marches[2].Grid;
    const TAccurateGrid& fine = fake.Marches[3].Grid;
    const TAccurateGrid& between = fake.Marches[4].Grid;
    ASSERT_GT(fake.TrueError(fine), Tolerance) << "the first comparison should miss";
    EXPECT_EQ(between.Layers, coarse.Layers);
    EXPECT_EQ(between.Steps, fine.Steps);

    const double radialFactor = FactorFor(fake.RadialError(fine, false));
    const double axialFactor = FactorFor(fake.AxialError(fine, fake.Points.Points.size() - 1));
    // Refined at most twice in each, the next pair would start from the
    // finer run just made; these errors all refine one resolution further.
    ASSERT_TRUE(radialFactor > 2.0 || axialFactor > 2.0);
    const TAccurateGrid& next = fake.Marches[5].Grid;
    EXPECT_EQ(next.Layers, static_cast<int>(std::ceil(coarse.Layers * radialFactor)));
    for (std::size_t s = 0; s < coarse.Steps.size(); ++s)
        EXPECT_EQ(next.Steps[s],
                  static_cast<std::int64_t>(std::ceil(static_cast<double>(coarse.Steps[s]) * axialFactor)))
            << "interval " << s;
    if (fake.Axial == 0.0) {
        EXPECT_EQ(next.Steps, coarse.Steps);
    }
    if (fake.Radial == 0.0) {
        EXPECT_EQ(next.Layers, coarse.Layers);
    }
}

// Errors the pilot cannot foresee: the axial constant is not the pilot's
// curves' (their third differences guess it), and the radial one is fifteen
// times what the pilot sees (a hundred times, far across the radius). Each
// misses the first comparison by a part whose factor lies within the bounds
// of 1.5 and 8, but the last, whose factor is held at 8.
INSTANTIATE_TEST_SUITE_P(Errors, ControlWithKnownError,
                         ::testing::Values(ErrorCase{"AcrossTheRadiusAlone", 0.0, 150.0, 10.0},
                                           ErrorCase{"AlongThePathAlone", 100.0, 0.0, 0.0},
                                           ErrorCase{"Both", 100.0, 150.0, 10.0},
                                           ErrorCase{"FarAcrossTheRadius", 0.0, 1000.0, 10.0}),
                         CaseName());

// An error beyond what the bounded work can bring within the tolerance:
// across the radius (it needs more than MaxAccurateLayers; the pilot sees
// enough of it to start at half the bound, where a full factor would pass
// it) or along the path (more steps than MaxAccurateWork allows). The
// control refines as far as the bound lets, never past it, and says
// WorkLimit with its estimate, the true error, above the tolerance.
TEST(ControlAtTheBounds, GivesUpAsWorkLimitOnlyNearTheBound)
{
    for (const ErrorCase& c : {ErrorCase{"radial", 0.0, 1e6, 14000.0}, ErrorCase{"axial", 1e15, 0.0, 0.0}}) {
        FakeStepping fake = FakeOf(c);
        const TLineResult result = fake.Control(Tolerance);
        ASSERT_EQ(result.Outcome, TLineOutcome::WorkLimit) << c.name;
        for (const Asked& asked : fake.Marches) {
            EXPECT_LE(asked.Grid.Layers, MaxAccurateLayers) << c.name;
            EXPECT_LE(Work(asked.Grid), MaxAccurateWork) << c.name;
        }
        const TAccurateGrid& reported = fake.Reported();
        EXPECT_GT(result.LargestError, Tolerance) << c.name;
        EXPECT_NEAR(result.LargestError, fake.TrueError(reported), 1e-9 * fake.TrueError(reported)) << c.name;
        EXPECT_EQ(result.Rows.size(), fake.Points.Rows.size()) << c.name;
        if (c.radial > 0.0)
            EXPECT_GT(reported.Layers, MaxAccurateLayers / 2) << c.name;
        else
            EXPECT_GT(Work(reported), MaxAccurateWork / 2) << c.name;
    }
}

// A march that comes back cancelled, whichever of the control's marches it
// is, ends the control at once with that march's outcome.
TEST(ControlCancelled, StopsAtTheMarchThatWasCancelled)
{
    for (int cancelAt = 1; cancelAt <= 6; ++cancelAt) {
        FakeStepping fake;
        fake.Radial = 1000.0;
        fake.PilotRadial = 10.0;
        fake.CancelAt = cancelAt;
        const TLineResult result = fake.Control(Tolerance);
        EXPECT_EQ(result.Outcome, TLineOutcome::Cancelled) << cancelAt;
        EXPECT_EQ(static_cast<int>(fake.Marches.size()), cancelAt);
    }
}

} // namespace
