#include "line/MaterialLibrary.h"

#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

constexpr double Celsius(double degrees) { return degrees + 273.15; }

TMaterial Library(const char* name)
{
    const std::optional<TMaterial> material = LibraryMaterial(name);
    EXPECT_TRUE(material) << name;
    return material.value_or(TMaterial{});
}

// EN 1993-1-2 by hand, each formula of the range that holds at θ:
//   20 °C:   425 + 0.773·20 − 1.69e-3·20² + 2.22e-6·20³ = 425 + 15.46 − 0.676 + 0.01776 = 439.80176
//   400 °C:  425 + 309.2 − 270.4 + 142.08 = 605.88
//   500 °C:  425 + 386.5 − 422.5 + 277.5 = 666.5
//   600 °C:  666 + 13002 / (738 − 600) = 666 + 94.2174 = 760.2174 (the range from 600 holds)
//   735 °C:  545 + 17820 / (735 − 731) = 5000, the peak (666 + 13002 / 3 = 5000 from below too)
//   800 °C:  545 + 17820 / 69 = 803.2609
//   1000 °C: 650
// and λ_a = 54 − 0.0333 θ below 800 °C, 27.3 from there:
//   20 °C: 53.334, 400 °C: 40.68, 500 °C: 37.35, 600 °C: 34.02, 735 °C: 29.5245, 800 °C: 27.3.
struct SteelCase {
    std::string name;
    double celsius;
    double specificHeat; // J/(kg·K)
    double conductivity; // W/(m·K)
};

void PrintTo(const SteelCase& c, std::ostream* out) { *out << c.name; }

class CarbonSteelFormulas : public ::testing::TestWithParam<SteelCase> {};

TEST_P(CarbonSteelFormulas, GiveTheTableAtItsPoints)
{
    const SteelCase& c = GetParam();
    const TMaterial steel = Library("carbon steel");
    EXPECT_NEAR(steel.SpecificHeatTable.At(Celsius(c.celsius)), c.specificHeat, 1e-9 * c.specificHeat);
    EXPECT_NEAR(steel.ConductivityTable.At(Celsius(c.celsius)), c.conductivity, 1e-9 * c.conductivity);
}

INSTANTIATE_TEST_SUITE_P(MaterialLibrary, CarbonSteelFormulas,
                         ::testing::Values(SteelCase{"Room", 20.0, 439.80176, 53.334},
                                           SteelCase{"Cubic", 400.0, 605.88, 40.68},
                                           SteelCase{"CubicFalling", 500.0, 666.5, 37.35},
                                           SteelCase{"SecondRange", 600.0, 666.0 + 13002.0 / 138.0, 34.02},
                                           SteelCase{"Peak", 735.0, 5000.0, 29.5245},
                                           SteelCase{"FallingFromPeak", 800.0, 545.0 + 17820.0 / 69.0, 27.3},
                                           SteelCase{"Austenite", 1000.0, 650.0, 27.3}),
                         CaseName());

TEST(MaterialLibrary, CarbonSteelPeaksAt735Celsius)
{
    const TPropertyTable& table = Library("carbon steel").SpecificHeatTable;
    std::size_t peak = 0;
    for (std::size_t k = 0; k < table.Values.size(); ++k)
        if (table.Values[k] > table.Values[peak])
            peak = k;
    EXPECT_DOUBLE_EQ(table.Temperatures[peak], Celsius(735.0));
    EXPECT_DOUBLE_EQ(table.Values[peak], 5000.0);
}

// The heat from 20 to 900 °C: the closed form of the formulas against the
// exact integral of the linear table (trapezoids between its own points).
//   ∫20..600 (425 + 0.773θ − 1.69e-3θ² + 2.22e-6θ³) dθ
//       = 425·580 + 0.3865 (600² − 20²) − 5.6333e-4 (600³ − 20³) + 5.55e-7 (600⁴ − 20⁴) = 335737.82
//   ∫600..735 (666 + 13002/(738 − θ)) dθ = 666·135 + 13002 ln(138/3) = 139690.00
//   ∫735..900 (545 + 17820/(θ − 731)) dθ = 545·165 + 17820 ln(169/4)  = 156636.03
//   total 632063.84 J/kg; the table gives 632305.8 J/kg, 0.04 % above. The
//   library promises 0.1 %.
TEST(MaterialLibrary, CarbonSteelTableKeepsTheHeatOfTheFormulas)
{
    const double cubic = 425.0 * 580.0 + 0.773 / 2.0 * (600.0 * 600.0 - 20.0 * 20.0) -
                         1.69e-3 / 3.0 * (std::pow(600.0, 3) - std::pow(20.0, 3)) +
                         2.22e-6 / 4.0 * (std::pow(600.0, 4) - std::pow(20.0, 4));
    const double rising = 666.0 * 135.0 + 13002.0 * std::log(138.0 / 3.0);
    const double falling = 545.0 * 165.0 + 17820.0 * std::log(169.0 / 4.0);
    const double formulas = cubic + rising + falling;
    EXPECT_NEAR(formulas, 632063.84, 0.01);

    const TPropertyTable& table = Library("carbon steel").SpecificHeatTable;
    const double from = Celsius(20.0);
    const double to = Celsius(900.0);
    double tabulated = 0.0;
    for (std::size_t k = 1; k < table.Temperatures.size(); ++k) {
        const double low = std::max(table.Temperatures[k - 1], from);
        const double high = std::min(table.Temperatures[k], to);
        if (high > low)
            tabulated += 0.5 * (high - low) * (table.At(low) + table.At(high));
    }
    EXPECT_NEAR(tabulated, 632305.8, 0.5);
    EXPECT_LT(std::fabs(tabulated - formulas) / formulas, 0.001);
}

// Table A.1 read in kelvin, and 20 °C interpolated by hand between its 200
// and 300 K points: copper c_p = 356 + 0.9315·(385 − 356) = 383.0135,
// k = 413 − 0.9315·12 = 401.822; aluminium c_p = 798 + 0.9315·105 = 895.8075.
TEST(MaterialLibrary, MetalsReadTheirTableInKelvin)
{
    const TMaterial copper = Library("copper");
    EXPECT_DOUBLE_EQ(copper.SpecificHeatTable.At(300.0), 385.0);
    EXPECT_DOUBLE_EQ(copper.ConductivityTable.At(600.0), 379.0);
    EXPECT_NEAR(copper.SpecificHeat.Si, 383.0135, 1e-9);
    EXPECT_NEAR(copper.Conductivity.Si, 401.822, 1e-9);
    EXPECT_DOUBLE_EQ(copper.Density.Si, 8933.0);
    const TMaterial aluminium = Library("aluminium");
    EXPECT_DOUBLE_EQ(aluminium.SpecificHeatTable.At(600.0), 1033.0);
    EXPECT_NEAR(aluminium.SpecificHeat.Si, 895.8075, 1e-9);
    EXPECT_DOUBLE_EQ(aluminium.Density.Si, 2702.0);
}

void ExpectTableSound(const TPropertyTable& table, const std::string& what)
{
    ASSERT_EQ(table.Temperatures.size(), table.Values.size()) << what;
    for (std::size_t k = 0; k < table.Temperatures.size(); ++k) {
        EXPECT_TRUE(std::isfinite(table.Values[k]) && table.Values[k] > 0.0) << what << " point " << k;
        if (k > 0) {
            EXPECT_GT(table.Temperatures[k], table.Temperatures[k - 1]) << what << " point " << k;
        }
    }
}

// Every entry: its tables strictly increasing in temperature with positive
// values, its constants the tables' values at 20 °C, a band with solidus
// below liquidus inside the tables, and a line of it passing the line's own
// checks.
TEST(MaterialLibrary, EveryMaterialIsSound)
{
    for (const TLibraryMaterial& entry : MaterialLibrary()) {
        SCOPED_TRACE(entry.Name);
        const TMaterial material = entry.Material();
        EXPECT_EQ(material.Library, entry.Name);
        EXPECT_GT(std::string(entry.Source).size(), 20u);
        EXPECT_FALSE(material.SpecificHeatTable.Empty());
        EXPECT_FALSE(material.ConductivityTable.Empty());
        ExpectTableSound(material.DensityTable, "density");
        ExpectTableSound(material.SpecificHeatTable, "specific heat");
        ExpectTableSound(material.ConductivityTable, "conductivity");
        const double room = Celsius(20.0);
        if (!material.DensityTable.Empty()) {
            EXPECT_DOUBLE_EQ(material.Density.Si, material.DensityTable.At(room));
        }
        EXPECT_GT(material.Density.Si, 0.0);
        EXPECT_DOUBLE_EQ(material.SpecificHeat.Si, material.SpecificHeatTable.At(room));
        EXPECT_DOUBLE_EQ(material.Conductivity.Si, material.ConductivityTable.At(room));
        if (material.LatentHeat) {
            EXPECT_GT(material.LatentHeat->Si, 0.0);
            EXPECT_LT(material.SolidusTemperature.Si, material.LiquidusTemperature.Si);
            EXPECT_GT(material.SolidusTemperature.Si, material.SpecificHeatTable.Temperatures.front());
            EXPECT_LT(material.LiquidusTemperature.Si, material.SpecificHeatTable.Temperatures.back());
        }
        TLine line;
        line.Wire.Diameter = QuantityFromSi(0.001, TQuantityKind::Length);
        line.Wire.InitialTemperature = QuantityFromSi(Celsius(300.0), TQuantityKind::Temperature);
        line.Wire.Speed = QuantityFromSi(1.0, TQuantityKind::Speed);
        line.Material = material;
        line.Zones.push_back(ConvectiveZone("air", QuantityFromSi(1.0, TQuantityKind::Length),
                                            QuantityFromSi(20.0, TQuantityKind::HeatTransferCoefficient),
                                            QuantityFromSi(Celsius(20.0), TQuantityKind::Temperature)));
        const std::optional<TLineProblem> problem = CheckLine(line);
        EXPECT_FALSE(problem) << problem->Key << ": " << problem->Message;
    }
}

// The semicrystalline polymers crystallise, the others release no latent
// heat; no heat of crystallisation may exceed the heat of fusion of the
// fully crystalline polymer (Wunderlich's values: polyethylene 293 J/g,
// polypropylene 207 J/g, PA6 230 J/g, PET 140 J/g), which a J/g read as
// kJ/kg or the like would.
TEST(MaterialLibrary, SemicrystallinePolymersReleaseLessThanTheirCrystal)
{
    const std::pair<const char*, double> crystalline[] = {
        {"HDPE", 293e3}, {"LDPE", 293e3}, {"PP", 207e3}, {"PA6", 230e3}, {"PET", 140e3}};
    for (const auto& [name, fusion] : crystalline) {
        const TMaterial polymer = Library(name);
        ASSERT_TRUE(polymer.LatentHeat) << name;
        EXPECT_LT(polymer.LatentHeat->Si, fusion) << name;
        EXPECT_GT(polymer.LatentHeat->Si, 0.2 * fusion) << name;
    }
    for (const char* name : {"carbon steel", "copper", "aluminium", "PS", "PVC"})
        EXPECT_FALSE(Library(name).LatentHeat) << name;
}

TEST(MaterialLibrary, NamesAreFoundRegardlessOfCase)
{
    std::set<std::string> lowered;
    for (const TLibraryMaterial& entry : MaterialLibrary()) {
        std::string name = entry.Name;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(lowered.insert(name).second) << entry.Name << " twice";
        const std::optional<TMaterial> found = LibraryMaterial(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->Library, entry.Name);
    }
    EXPECT_EQ(LibraryMaterial("Carbon STEEL")->Library, "carbon steel");
    EXPECT_EQ(LibraryMaterial("hdpe")->Library, "HDPE");
    EXPECT_FALSE(LibraryMaterial("steel"));
    EXPECT_FALSE(LibraryMaterial("carbon steel "));
    EXPECT_FALSE(LibraryMaterial(""));
}

TEST(MaterialLibrary, NearestNameForATypo)
{
    const std::pair<const char*, const char*> typos[] = {{"carbon stel", "carbon steel"},
                                                         {"Carbon-Steel", "carbon steel"},
                                                         {"aluminum", "aluminium"},
                                                         {"coper", "copper"},
                                                         {"HPDE", "HDPE"},
                                                         {"ldpe", "LDPE"},
                                                         {"PA 6", "PA6"},
                                                         {"PVCC", "PVC"}};
    for (const auto& [typo, name] : typos)
        EXPECT_EQ(NearestMaterialName(typo), name) << typo;
}

} // namespace
