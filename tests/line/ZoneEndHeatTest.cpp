// The heat left at each zone's end and the thickness still above the
// solidus, against hand computations of uniform sections, against the
// march's own zone balance, and against the exact series of a solid of
// constant properties.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineExact.h"
#include "line/LineMarch.h"
#include "line/SectionGrid.h"
#include "line/ZoneEndHeat.h"

namespace {

constexpr double Kelvin = 273.15;
constexpr double Pi = 3.14159265358979323846;

TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }
TQuantity Celsius(double value) { return Si(value + Kelvin, TQuantityKind::Temperature); }

TMaterial Material(double conductivity, double density, double specificHeat)
{
    TMaterial m;
    m.Density = Si(density, TQuantityKind::Density);
    m.SpecificHeat = Si(specificHeat, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(conductivity, TQuantityKind::Conductivity);
    return m;
}

TMaterial Solidifying(TMaterial m, double latentHeat, double solidus, double liquidus)
{
    m.LatentHeat = Si(latentHeat, TQuantityKind::LatentHeat);
    m.SolidusTemperature = Celsius(solidus);
    m.LiquidusTemperature = Celsius(liquidus);
    return m;
}

const TMaterial Polyethylene = Material(0.4, 950.0, 2000.0);
const TMaterial Copper = Material(400.0, 8900.0, 385.0);
const TMaterial Pvc = Material(0.17, 1400.0, 1000.0);
// Crystallising between 120 and 130 C, releasing 200 kJ/kg.
const TMaterial Crystallising = Solidifying(Polyethylene, 200e3, 120.0, 130.0);

TZone Zone(const char* name, double length, double h, double ambient)
{
    return ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                          Celsius(ambient));
}

TLine Line(double diameter, double start, double speed, std::vector<TZone> zones, double tolerance = 0.01)
{
    TLine line;
    line.Wire.Diameter = Si(diameter, TQuantityKind::Length);
    line.Wire.InitialTemperature = Celsius(start);
    line.Wire.Speed = Si(speed, TQuantityKind::Speed);
    line.Zones = std::move(zones);
    line.Solver.Tolerance = tolerance;
    return line;
}

TLayer Layer(const char* name, const TMaterial& material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = material;
    layer.OuterDiameter = Si(outerDiameter, TQuantityKind::Length);
    return layer;
}

TZoneEndHeats HeatsOf(const TLine& line, TLineResult* kept = nullptr)
{
    const TLineResult result = MarchLine(line);
    EXPECT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    std::optional<TZoneEndHeats> heats = ZoneEndHeatsOf(line, result);
    EXPECT_TRUE(heats.has_value());
    if (kept)
        *kept = result;
    return heats ? *heats : TZoneEndHeats{};
}

// A ring of the section: its area and material, for the hand computation.
struct TRing {
    double Inner, Outer; // m
    TMaterial Material;
};

struct TUniformCase {
    const char* Name;
    std::function<TLine()> Make;
    std::vector<TRing> Rings;
};

// A zone with no surface coefficient keeps a section that enters uniform
// uniform: the heat left down to ambient is then rho c (T0 - Ta) over each
// ring's area (and rho L more where the ambient lies below the solidus and
// the start above the liquidus), the same at every zone's end.
TEST(ZoneEndHeat, UniformSectionHoldsRhoCTimesExcessOverEachRing)
{
    const double start = 200.0, ambient = 20.0;
    auto still = [&] {
        return std::vector<TZone>{Zone("still", 1.0, 0.0, ambient), Zone("still too", 0.5, 0.0, ambient)};
    };
    const std::vector<TUniformCase> cases = {
        {"solid",
         [&] {
             TLine line = Line(0.004, start, 1.0, still());
             line.Material = Copper;
             return line;
         },
         {{0.0, 0.002, Copper}}},
        {"hollow",
         [&] {
             TLine line = Line(0.110, start, 0.1, still());
             line.Material = Polyethylene;
             line.Wire.Bore = Si(0.080, TQuantityKind::Length);
             return line;
         },
         {{0.040, 0.055, Polyethylene}}},
        {"layered",
         [&] {
             TLine line = Line(0.0052, start, 1.0, still());
             line.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Polyethylene, 0.004),
                            Layer("jacket", Pvc, 0.0052)};
             return line;
         },
         {{0.0, 0.001, Copper}, {0.001, 0.002, Polyethylene}, {0.002, 0.0026, Pvc}}},
        {"layered with a contact",
         [&] {
             TLine line = Line(0.0052, start, 1.0, still());
             line.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Polyethylene, 0.004),
                            Layer("jacket", Pvc, 0.0052)};
             line.Layers[2].ContactConductance = Si(500.0, TQuantityKind::HeatTransferCoefficient);
             return line;
         },
         {{0.0, 0.001, Copper}, {0.001, 0.002, Polyethylene}, {0.002, 0.0026, Pvc}}},
        {"solid that crystallises",
         [&] {
             TLine line = Line(0.0005, start, 2.0, still());
             line.Material = Crystallising;
             return line;
         },
         {{0.0, 0.00025, Crystallising}}},
        {"layered, one layer crystallising",
         [&] {
             TLine line = Line(0.0052, start, 1.0, still());
             line.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Crystallising, 0.004),
                            Layer("jacket", Pvc, 0.0052)};
             return line;
         },
         {{0.0, 0.001, Copper}, {0.001, 0.002, Crystallising}, {0.002, 0.0026, Pvc}}},
    };
    for (const TUniformCase& c : cases) {
        SCOPED_TRACE(c.Name);
        double perMetre = 0.0, mass = 0.0;
        for (const TRing& ring : c.Rings) {
            const double area = Pi * (ring.Outer * ring.Outer - ring.Inner * ring.Inner);
            const double rho = ring.Material.Density.Si;
            const double latent = ring.Material.LatentHeat ? ring.Material.LatentHeat->Si : 0.0;
            perMetre += area * rho * (ring.Material.SpecificHeat.Si * (start - ambient) + latent);
            mass += area * rho;
        }
        const TZoneEndHeats heats = HeatsOf(c.Make());
        ASSERT_EQ(heats.Ends.size(), 2u);
        for (const TZoneEndHeat& end : heats.Ends) {
            EXPECT_NEAR(end.PerMetre, perMetre, 1e-9 * perMetre);
            EXPECT_NEAR(end.PerKilogram, perMetre / mass, 1e-9 * perMetre / mass);
        }
    }
}

// With the ambient the same on both sides of a zone's start, the heat left
// at one zone's end minus the next is what the next zone took: the march's
// change of enthalpy, and its losses to within the balance's closure.
TEST(ZoneEndHeat, DifferenceOfZoneEndsIsTheZonesBalance)
{
    struct TCase {
        const char* Name;
        TLine Line;
    };
    TLine cable = Line(
        0.0052, 200.0, 1.0,
        {Zone("water", 5.0, 500.0, 20.0), Zone("more water", 5.0, 300.0, 20.0), Zone("air", 10.0, 10.0, 20.0)}, 0.02);
    cable.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Crystallising, 0.004),
                    Layer("jacket", Pvc, 0.0052)};
    TLine monofilament = Line(0.0005, 230.0, 2.0, {Zone("air", 0.3, 80.0, 25.0), Zone("trough", 1.0, 1500.0, 25.0)});
    monofilament.Material = Crystallising;
    TLine radiating = Line(0.004, 600.0, 0.5, {Zone("air", 1.0, 20.0, 30.0), Zone("radiating", 2.0, 20.0, 30.0)});
    radiating.Material = Copper;
    radiating.Zones[1].Emissivity = Si(0.8, TQuantityKind::Emissivity);
    for (const TCase& c : {TCase{"cable", cable}, TCase{"monofilament", monofilament}, TCase{"radiating", radiating}}) {
        SCOPED_TRACE(c.Name);
        TLineResult result;
        const TZoneEndHeats heats = HeatsOf(c.Line, &result);
        ASSERT_EQ(heats.Ends.size(), c.Line.Zones.size());
        for (std::size_t z = 1; z < heats.Ends.size(); ++z) {
            const double taken = heats.Ends[z - 1].PerKilogram - heats.Ends[z].PerKilogram;
            const TZoneBalance& balance = result.Zones[z];
            EXPECT_NEAR(taken, -balance.EnthalpyChange, 1e-9 * heats.Ends[0].PerKilogram);
            const double lost = balance.Convection + balance.Radiation;
            EXPECT_NEAR(taken, lost,
                        balance.Closure * (std::fabs(balance.Convection) + std::fabs(balance.Radiation)) +
                            1e-9 * heats.Ends[0].PerKilogram);
        }
    }
}

// The molten core of a solid of constant properties whose latent heat is too
// small to matter: the exact series of the same line without it gives the
// radius where the temperature is the solidus, and the place where the axis
// falls to it. The thickness is good to the march's tolerance and the
// linear interpolation between nodes (dr² |T''| / 8), each over the slope.
TEST(ZoneEndHeat, MoltenCoreAndSolidificationMatchTheExactSeries)
{
    const double solidus = 120.0;
    TLine line =
        Line(0.004, 200.0, 0.5,
             {Zone("air", 1.0, 30.0, 25.0), Zone("trough", 1.0, 800.0, 20.0), Zone("second trough", 3.0, 800.0, 20.0)});
    line.Material = Solidifying(Polyethylene, 1e-3, solidus, solidus + 1.0);
    TLineResult result;
    const TZoneEndHeats heats = HeatsOf(line, &result);
    TLine constant = line;
    constant.Material.LatentHeat.reset();
    TLineExact exact(constant);
    const double radius = 0.002, target = solidus + Kelvin;
    const double dr = radius / result.Layers;
    ASSERT_EQ(heats.Ends.size(), 3u);
    ASSERT_EQ(heats.LatentLayers, std::vector<int>{0});
    // All molten after the air, a molten core after the first trough, none
    // left after the second.
    const double expectedShare[] = {1.0, -1.0, 0.0};
    for (const TZoneEndHeat& end : heats.Ends) {
        SCOPED_TRACE(end.Zone);
        auto at = [&](double x) { return *exact.TemperatureAtRadius(end.Z, std::clamp(x, 0.0, 1.0)); };
        const double share = expectedShare[end.Zone];
        if (share >= 0.0) {
            ASSERT_EQ(at(1.0) > target, share == 1.0);
            ASSERT_EQ(at(0.0) > target, share == 1.0);
            EXPECT_NEAR(end.Molten[0], share * radius, 1e-15);
            continue;
        }
        ASSERT_GT(at(0.0), target);
        ASSERT_LT(at(1.0), target);
        double low = 0.0, high = 1.0;
        for (int i = 0; i < 60; ++i)
            ((at((low + high) / 2.0) > target) ? low : high) = (low + high) / 2.0;
        const double x = (low + high) / 2.0, h = 1e-3;
        const double slope = std::fabs(at(x + h) - at(x - h)) / (2.0 * h * radius);
        const double curvature = std::fabs(at(x + h) - 2.0 * at(x) + at(x - h)) / (h * h * radius * radius);
        const double allowed = (line.Solver.Tolerance + dr * dr * curvature / 8.0) / slope;
        EXPECT_NEAR(end.Molten[0], x * radius, allowed);
    }
    const TSolidification& found = heats.Solidification;
    ASSERT_TRUE(found.Reached);
    EXPECT_TRUE(found.FromPath);
    double low = 0.0, high = ZoneEnds(line).back();
    for (int i = 0; i < 60; ++i)
        ((exact.At((low + high) / 2.0).Axis > target) ? low : high) = (low + high) / 2.0;
    EXPECT_NEAR(found.Z, (low + high) / 2.0, found.Accuracy);
    EXPECT_LT(found.Accuracy, 0.01) << "the path's steps bracket it closely";
    EXPECT_EQ(found.Zone, 2);
}

// A layer inside the section that solidifies: its hottest node is no axis
// the path follows, so the rows bracket the place; the place is checked
// against a march with rows every centimetre, scanned here for the first
// row where every node of the layer lies below its solidus.
TEST(ZoneEndHeat, InnerLayerSolidifiesBetweenRows)
{
    TLine line = Line(0.0052, 200.0, 1.0, {Zone("water", 40.0, 500.0, 20.0)}, 0.02);
    line.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Crystallising, 0.004),
                   Layer("jacket", Pvc, 0.0052)};
    const TZoneEndHeats heats = HeatsOf(line);
    ASSERT_EQ(heats.LatentLayers, std::vector<int>{1});
    const TSolidification& found = heats.Solidification;
    ASSERT_TRUE(found.Reached);
    EXPECT_FALSE(found.FromPath);

    TLine fine = line;
    fine.Solver.ReportInterval = Si(0.01, TQuantityKind::Length);
    const TLineResult result = MarchLine(fine);
    const double solidus = Crystallising.SolidusTemperature.Si - Kelvin;
    std::optional<double> reference;
    for (const TLineRow& row : result.Rows) {
        bool molten = false;
        for (std::size_t j = 0; j < row.Nodes.size(); ++j) {
            const double r = result.NodeRadii[j];
            molten = molten || (r >= 0.001 && r <= 0.002 && row.Nodes[j] > solidus);
        }
        if (!molten) {
            reference = row.Z;
            break;
        }
    }
    ASSERT_TRUE(reference.has_value());
    EXPECT_NEAR(found.Z, *reference, found.Accuracy + 0.01);
    EXPECT_LE(found.Accuracy, 4.5) << "about one row interval, 4 m";
}

// A line too short for the core to solidify says so, and the thickness
// still molten stays within the section and is the whole of it at the start.
TEST(ZoneEndHeat, ShortLineLeavesTheSectionMolten)
{
    TLine line = Line(0.004, 200.0, 0.5, {Zone("air", 0.2, 30.0, 25.0), Zone("trough", 1.0, 800.0, 20.0)});
    line.Material = Crystallising;
    const TZoneEndHeats heats = HeatsOf(line);
    EXPECT_FALSE(heats.Solidification.Reached);
    ASSERT_EQ(heats.Ends.size(), 2u);
    EXPECT_NEAR(heats.Ends[0].Molten[0], 0.002, 1e-15) << "after 0.2 m of air all of it is still above 120 C";
    EXPECT_GT(heats.Ends[1].Molten[0], 0.0);
    EXPECT_LT(heats.Ends[1].Molten[0], 0.002);
}

// The thickness between nodes: linear in r within each interval, and only
// over the layer's own intervals (a contact's nodes share a radius).
TEST(ZoneEndHeat, ThicknessInterpolatesWithinTheLayer)
{
    TSection section;
    // Alike halves take alike intervals.
    section.Layers = {{"core", Polyethylene, 0.0, 0.001, 400.0}, {"skin", Polyethylene, 0.001, 0.002, 400.0, 1000.0}};
    const TSectionGrid grid = SectionGridOf(section, 4);
    ASSERT_EQ(grid.Radius.size(), 6u) << "two intervals a layer, the contact's two nodes at 1 mm";
    // Cooling: 500 K at the axis falling by 40 K a node, the skin's nodes at
    // 420, 380, 340 K; heating: rising alike from 300 K. The crossings lie
    // off the intervals' middles.
    const std::vector<double> cooling = {500.0, 460.0, 420.0, 420.0, 380.0, 340.0};
    const std::vector<double> heating = {300.0, 340.0, 380.0, 380.0, 420.0, 460.0};
    struct TCase {
        const std::vector<double>& Kelvin;
        int Layer;
        double Above, Thickness;
    } cases[] = {{cooling, 0, 490.0, 0.000125}, {cooling, 0, 300.0, 0.001},    {cooling, 0, 600.0, 0.0},
                 {cooling, 1, 410.0, 0.000125}, {cooling, 1, 350.0, 0.000875}, {cooling, 1, 420.0, 0.0},
                 {heating, 1, 430.0, 0.000375}, {heating, 0, 330.0, 0.000625}};
    for (const TCase& c : cases)
        EXPECT_NEAR(ThicknessAbove(grid, c.Kelvin, c.Layer, c.Above), c.Thickness, 1e-15) << c.Layer << " " << c.Above;
}

TEST(ZoneEndHeat, ClassicSchemeHasNone)
{
    TLine line = Line(0.004, 200.0, 0.5, {Zone("air", 1.0, 30.0, 25.0)});
    line.Material = Polyethylene;
    line.Solver.Scheme = TScheme::Classic;
    line.Solver.Increment = Si(0.05, TQuantityKind::Length);
    EXPECT_FALSE(ZoneEndHeatsOf(line, MarchLine(line)).has_value());
}

} // namespace
