// A section's named temperatures: the names each kind of section has, the
// names refused, each one's value, path and error, and a crossing of an
// interface against a refined run of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "line/LineAnswers.h"
#include "line/LineMarch.h"
#include "line/NamedTemperatures.h"

namespace {

TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }
TQuantity Celsius(double value) { return Si(value + KelvinAtZeroCelsius, TQuantityKind::Temperature); }

TMaterial Material(double conductivity, double density, double specificHeat)
{
    TMaterial m;
    m.Density = Si(density, TQuantityKind::Density);
    m.SpecificHeat = Si(specificHeat, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(conductivity, TQuantityKind::Conductivity);
    return m;
}

const TMaterial Polyethylene = Material(0.4, 950.0, 2000.0);
const TMaterial Copper = Material(400.0, 8900.0, 385.0);
const TMaterial Pvc = Material(0.17, 1400.0, 1000.0);

TLine BaseLine(double diameter, double speed, std::vector<TZone> zones)
{
    TLine line;
    line.Wire.Diameter = Si(diameter, TQuantityKind::Length);
    line.Wire.InitialTemperature = Celsius(200.0);
    line.Wire.Speed = Si(speed, TQuantityKind::Speed);
    line.Material = Polyethylene;
    line.Zones = std::move(zones);
    line.Solver.Tolerance = 0.02;
    return line;
}

TZone Zone(const char* name, double length, double h, double ambient)
{
    return ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                          Celsius(ambient));
}

TLayer Layer(const char* name, const TMaterial& material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = material;
    layer.OuterDiameter = Si(outerDiameter, TQuantityKind::Length);
    return layer;
}

TLine Solid() { return BaseLine(0.01, 0.1, {Zone("water", 10.0, 500.0, 20.0)}); }

TLine Pipe()
{
    TLine line = BaseLine(0.110, 0.1, {Zone("water", 30.0, 1000.0, 20.0)});
    line.Wire.Bore = Si(0.080, TQuantityKind::Length);
    return line;
}

// Copper to 1 mm, PE to 2 mm, PVC to 2.6 mm, from 200 C through water and air.
TLine Cable()
{
    TLine line = BaseLine(0.0052, 1.0, {Zone("water", 10.0, 500.0, 20.0), Zone("air", 10.0, 10.0, 25.0)});
    line.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Polyethylene, 0.004),
                   Layer("jacket", Pvc, 0.0052)};
    return line;
}

TLine CableWithContact()
{
    TLine line = Cable();
    line.Layers[1].ContactConductance = Si(2000.0, TQuantityKind::HeatTransferCoefficient);
    return line;
}

TLine UnnamedLayers()
{
    TLine line = Cable();
    line.Layers.pop_back();
    line.Wire.Diameter = Si(0.004, TQuantityKind::Length);
    for (TLayer& layer : line.Layers)
        layer.Name.clear();
    return line;
}

std::vector<std::string> Names(const TLine& line)
{
    std::vector<std::string> names;
    for (const TNamedTemperature& named : NamedTemperatures(line))
        names.push_back(named.Name);
    return names;
}

struct TNamesCase {
    const char* Kind;
    TLine (*Make)();
    std::vector<std::string> Names;
};

TEST(NamedTemperatures, EachKindOfSectionHasItsNames)
{
    const TNamesCase cases[] = {
        {"solid of one material", Solid, {"axis", "surface", "mean"}},
        {"hollow pipe", Pipe, {"bore", "surface", "mean"}},
        {"cable in perfect contact",
         Cable,
         {"axis", "conductor/insulation", "insulation/jacket", "surface", "conductor mean", "insulation mean",
          "jacket mean", "mean"}},
        {"cable with a contact conductance",
         CableWithContact,
         {"axis", "conductor/insulation (conductor side)", "conductor/insulation (insulation side)",
          "insulation/jacket", "surface", "conductor mean", "insulation mean", "jacket mean", "mean"}},
        {"layers without names",
         UnnamedLayers,
         {"axis", "layer 1/layer 2", "surface", "layer 1 mean", "layer 2 mean", "mean"}},
    };
    for (const TNamesCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(Names(c.Make()), c.Names);
    }
}

TEST(NamedTemperatures, ANameTheLineDoesNotHaveIsRefused)
{
    const TLine cable = CableWithContact();
    for (const char* name : {"bore", "conductor/insulation", "Conductor mean", "conductor mean ", "", "layer 1 mean"})
        EXPECT_FALSE(FindNamedTemperature(cable, name)) << name;
    EXPECT_FALSE(FindNamedTemperature(Pipe(), "axis"));
    EXPECT_FALSE(FindNamedTemperature(Solid(), "bore"));
    const auto found = FindNamedTemperature(cable, "conductor/insulation (insulation side)");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Kind, TNamedKind::InterfaceOuter);
    EXPECT_EQ(found->Index, 0u);
}

// The values read from a row are the nodes at the interfaces and the layers'
// means the march recorded; the path's last entry is the last row's; each
// one's estimate is there and no larger than the largest.
TEST(NamedTemperatures, ValuesPathsAndErrorsOfEveryNamedTemperature)
{
    const TLine line = CableWithContact();
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    ASSERT_EQ(result.Interfaces.size(), 2u);
    const TLineRow& last = result.Rows.back();
    for (const TNamedTemperature& named : NamedTemperatures(line)) {
        SCOPED_TRACE(named.Name);
        const std::vector<double>& path = NamedPath(result.Path, named);
        ASSERT_EQ(path.size(), result.Path.Z.size());
        EXPECT_EQ(path.back(), NamedValue(result, last, named));
        EXPECT_EQ(path.front(), NamedValue(result, result.Rows.front(), named));
        for (std::size_t r = 1; r < result.Rows.size(); ++r) {
            const double error = NamedError(result.Rows[r], named);
            EXPECT_GE(error, 0.0);
            EXPECT_LE(error, result.LargestError);
        }
        EXPECT_EQ(NamedError(result.Rows.front(), named), 0.0);
    }
    const auto inner = *FindNamedTemperature(line, "conductor/insulation (conductor side)");
    const auto outer = *FindNamedTemperature(line, "conductor/insulation (insulation side)");
    EXPECT_EQ(NamedValue(result, last, inner), last.Nodes[result.Interfaces[0].Inner]);
    EXPECT_EQ(NamedValue(result, last, outer), last.Nodes[result.Interfaces[0].Outer]);
    // The contact holds the copper above the insulation's inner face while it cools.
    EXPECT_GT(NamedValue(result, result.Rows[3], inner), NamedValue(result, result.Rows[3], outer));
    EXPECT_EQ(NamedValue(result, last, *FindNamedTemperature(line, "jacket mean")), last.LayerMeans[2]);
}

// The reference: the same line on a grid far finer than the error control's
// (four times its layers, eight times its steps), its value interpolated
// along its path at the crossing found.
double ValueAlong(const std::vector<double>& z, const std::vector<double>& values, double at)
{
    const auto upper = std::upper_bound(z.begin(), z.end(), at);
    const auto k = static_cast<std::size_t>(std::distance(z.begin(), upper));
    if (k == 0 || k >= z.size())
        return k == 0 ? values.front() : values.back();
    const double f = (at - z[k - 1]) / (z[k] - z[k - 1]);
    return values[k - 1] + f * (values[k] - values[k - 1]);
}

TEST(NamedTemperatures, AnInterfaceCrossesTheTargetWhereARefinedRunDoes)
{
    const TLine line = CableWithContact();
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    const std::vector<TReportPoint> points = ReportPoints(line);
    TAccurateGrid fine{4 * result.Layers, std::vector<std::int64_t>(points.size() - 1, 0)};
    const std::int64_t steps = 8 * result.Steps / static_cast<std::int64_t>(points.size() - 1) + 8;
    std::fill(fine.Steps.begin(), fine.Steps.end(), steps);
    const TLineResult refined = MarchAccurate(line, points, fine, true);
    for (const char* name : {"conductor/insulation (insulation side)", "conductor/insulation (conductor side)",
                             "insulation/jacket", "insulation mean"}) {
        SCOPED_TRACE(name);
        const TNamedTemperature named = *FindNamedTemperature(line, name);
        for (const double target : {170.0, 120.0}) {
            const TLineCrossing crossing = LineCrossing(line, result, named, target);
            ASSERT_TRUE(crossing.Reached) << target;
            const double there = ValueAlong(refined.Path.Z, NamedPath(refined.Path, named), crossing.Z);
            // The tolerance the march promises, and the interpolation between its steps.
            EXPECT_NEAR(there, target, 2 * line.Solver.Tolerance) << target;
        }
    }
}

// The solve reaches a named temperature's target as a crossing does.
TEST(NamedTemperatures, TheSolveForAnInterfaceReachesItsTarget)
{
    const TLine line = CableWithContact();
    TLineSolveRequest request{TLineUnknown::ZoneLength, 0, TLineQuantity::Mean, 60.0, 0.001};
    request.Named = *FindNamedTemperature(line, "insulation/jacket");
    const TLineSolve solve = SolveLine(line, request);
    ASSERT_EQ(solve.Outcome, TLineSolveOutcome::Found);
    TLine at = line;
    at.Zones[0].Length = Si(solve.Value, TQuantityKind::Length);
    const TLineResult result = MarchLine(at);
    const double end = NamedValue(result, ZoneEndsOf(at, result).front().Row[0], *request.Named);
    EXPECT_LE(end, 60.0 + 2 * line.Solver.Tolerance);
    // The mean, asked the same, needs another length: the request's name counted.
    const TLineSolve mean = SolveLine(line, {TLineUnknown::ZoneLength, 0, TLineQuantity::Mean, 60.0, 0.001});
    EXPECT_GT(std::fabs(mean.Value - solve.Value), 0.01 * solve.Value);
}

// A layer that enters hotter than the wire passes temperatures above the
// wire's: a target there is no target beyond reach, one above every start
// and ambient still is.
TEST(NamedTemperatures, ALayersOwnStartBoundsWhatItCanReach)
{
    TLine line = Cable();
    line.Layers[2].InitialTemperature = Celsius(250.0);
    TLineSolveRequest request{TLineUnknown::ZoneLength, 0, TLineQuantity::Mean, 220.0, 0.001};
    request.Named = *FindNamedTemperature(line, "jacket mean");
    const TLineSolve solve = SolveLine(line, request);
    EXPECT_FALSE(solve.Unreachable);
    EXPECT_TRUE(solve.Outcome == TLineSolveOutcome::Found || solve.Outcome == TLineSolveOutcome::AlwaysReached);
    request.Target = 260.0;
    const TLineSolve beyond = SolveLine(line, request);
    ASSERT_TRUE(beyond.Unreachable);
    EXPECT_EQ(*beyond.Unreachable, 250.0);
    EXPECT_EQ(beyond.Runs, 0);
}

} // namespace
