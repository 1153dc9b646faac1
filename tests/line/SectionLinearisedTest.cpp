// A bar as two layers of one material marched by the section's stepper,
// against the same bar as one material marched by the solid's: both take
// TR-BDF2's linearised stages on the same volumes, so that where the
// properties vary the two agree to the inversion's and the rounding's
// error, not to a share of the tolerance.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"

namespace {

constexpr double Kelvin = 273.15;

TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }

TMaterial SteelLike()
{
    TMaterial m;
    m.Density = Si(7850.0, TQuantityKind::Density);
    m.SpecificHeat = Si(470.0, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(45.0, TQuantityKind::Conductivity);
    return m;
}

TZone Zone(const char* name, double length, double h, double ambient, double emissivity)
{
    TZone zone = ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                                Si(ambient + Kelvin, TQuantityKind::Temperature));
    zone.Emissivity = Si(emissivity, TQuantityKind::Emissivity);
    return zone;
}

// A 2 mm bar from 400 C through water and radiating air.
TLine SolidBar(const TMaterial& material)
{
    TLine line;
    line.Wire.Diameter = Si(0.002, TQuantityKind::Length);
    line.Wire.InitialTemperature = Si(400.0 + Kelvin, TQuantityKind::Temperature);
    line.Wire.Speed = Si(0.5, TQuantityKind::Speed);
    line.Zones = {Zone("water", 0.5, 2000.0, 20.0, 0.0), Zone("air", 1.0, 20.0, 25.0, 0.8)};
    line.Solver.Tolerance = 0.01;
    line.Material = material;
    return line;
}

TLine HalvedBar(const TMaterial& material)
{
    TLine line = SolidBar(material);
    TLayer core, shell;
    core.Name = "core";
    core.Material = material;
    core.OuterDiameter = Si(0.001, TQuantityKind::Length);
    shell.Name = "shell";
    shell.Material = material;
    shell.OuterDiameter = Si(0.002, TQuantityKind::Length);
    line.Layers = {core, shell};
    return line;
}

TEST(SectionLinearised, TwoAlikeLayersMarchAsTheOneMaterial)
{
    TMaterial falling = SteelLike();
    falling.ConductivityTable = {{273.15, 1273.15}, {50.0, 30.0}};
    TMaterial varying = falling;
    varying.SpecificHeatTable = {{273.15, 473.15, 673.15}, {430.0, 520.0, 610.0}};
    varying.DensityTable = {{273.15, 1273.15}, {7880.0, 7700.0}};
    TMaterial latent = varying;
    latent.LatentHeat = Si(20000.0, TQuantityKind::LatentHeat);
    latent.SolidusTemperature = Si(250.0 + Kelvin, TQuantityKind::Temperature);
    latent.LiquidusTemperature = Si(260.0 + Kelvin, TQuantityKind::Temperature);
    const struct {
        const char* Name;
        TMaterial Material;
    } cases[] = {{"conductivity falling with temperature", falling},
                 {"density, specific heat and conductivity tables", varying},
                 {"a latent band on the way", latent}};
    // They parted by 4e-6 to 2.4e-5 K here while the section solved each
    // stage by Newton's method and the solid linearised it; now by 6e-13 K.
    constexpr double Within = 1e-8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLine one = SolidBar(c.Material), two = HalvedBar(c.Material);
        ASSERT_FALSE(CheckLine(one));
        ASSERT_FALSE(CheckLine(two));
        const std::vector<TReportPoint> points = ReportPoints(one);
        ASSERT_EQ(points.size(), ReportPoints(two).size());
        const TAccurateGrid grid{20, std::vector<std::int64_t>(points.size() - 1, 40)};
        const TLineResult solid = MarchAccurate(one, points, grid, false);
        const TLineResult section = MarchAccurate(two, points, grid, false);
        ASSERT_EQ(solid.Outcome, TLineOutcome::WithinTolerance);
        ASSERT_EQ(section.Outcome, TLineOutcome::WithinTolerance);
        ASSERT_EQ(solid.Rows.size(), section.Rows.size());
        double largest = 0.0;
        for (std::size_t r = 0; r < solid.Rows.size(); ++r) {
            ASSERT_EQ(solid.Rows[r].Nodes.size(), section.Rows[r].Nodes.size());
            for (std::size_t j = 0; j < solid.Rows[r].Nodes.size(); ++j)
                largest = std::max(largest, std::fabs(solid.Rows[r].Nodes[j] - section.Rows[r].Nodes[j]));
            largest = std::max(largest, std::fabs(solid.Rows[r].Mean - section.Rows[r].Mean));
        }
        EXPECT_LT(largest, Within);
        // The bar cooled through the latent band and the properties' range.
        EXPECT_LT(solid.Rows.back().Mean, 200.0);
        for (std::size_t z = 0; z < solid.Zones.size(); ++z)
            EXPECT_NEAR(section.Zones[z].EnthalpyChange, solid.Zones[z].EnthalpyChange,
                        1e-9 * std::fabs(solid.Zones[z].EnthalpyChange));
    }
}

} // namespace
