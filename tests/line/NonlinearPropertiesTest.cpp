// The material as the nonlinear march evaluates it: the library's carbon
// steel integrated from its EN 1993-1-2 formulas, a table's pieces integrated
// exactly, and the enthalpy turned back into its temperature.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/Enthalpy.h"
#include "line/MaterialLibrary.h"

namespace {

constexpr double Kelvin = 273.15;
constexpr double SteelDensity = 7850.0;

// The antiderivative of EN 1993-1-2's c_a in J/kg at theta in C, written out
// piece by piece from the formulas and continued across 600, 735 and 900 C
// (zero at 20 C):
//   425 θ + 0.773 θ²/2 − 1.69e-3 θ³/3 + 2.22e-6 θ⁴/4      below 600
//   666 θ − 13002 ln(738 − θ)                             600 to 735
//   545 θ + 17820 ln(θ − 731)                             735 to 900
//   650 θ                                                 above 900
double SteelHeatFrom20(double theta)
{
    auto cubic = [](double t) {
        return 425.0 * t + 0.773 / 2.0 * t * t - 1.69e-3 / 3.0 * t * t * t + 2.22e-6 / 4.0 * t * t * t * t;
    };
    auto rising = [](double t) { return 666.0 * t - 13002.0 * std::log(738.0 - t); };
    auto falling = [](double t) { return 545.0 * t + 17820.0 * std::log(t - 731.0); };
    if (theta < 20.0)
        return (425.0 + 0.773 * 20.0 - 1.69e-3 * 400.0 + 2.22e-6 * 8000.0) * (theta - 20.0);
    if (theta <= 600.0)
        return cubic(theta) - cubic(20.0);
    const double at600 = cubic(600.0) - cubic(20.0);
    if (theta <= 735.0)
        return at600 + rising(theta) - rising(600.0);
    const double at735 = at600 + rising(735.0) - rising(600.0);
    if (theta <= 900.0)
        return at735 + falling(theta) - falling(735.0);
    return at735 + falling(900.0) - falling(735.0) + 650.0 * (theta - 900.0);
}

double SteelConductivityIntegral(double from, double to)
{
    auto phi = [](double t) {
        return t < 800.0 ? 54.0 * t - 3.33e-2 / 2.0 * t * t
                         : 54.0 * 800.0 - 3.33e-2 / 2.0 * 640000.0 + 27.3 * (t - 800.0);
    };
    return phi(to) - phi(from);
}

TMaterialModel Steel() { return TMaterialModel(*LibraryMaterial("carbon steel")); }

// Quenched from 900 C to 20 C the steel gives up 632 063.84 J/kg by the
// formulas (MaterialLibraryTest adds up the same three parts by hand).
TEST(NonlinearProperties, SteelQuenchedGivesUpTheFormulasHeat)
{
    const TMaterialModel steel = Steel();
    const double released = (steel.Enthalpy(900.0 + Kelvin) - steel.Enthalpy(20.0 + Kelvin)) / SteelDensity;
    EXPECT_NEAR(released, 632063.84, 1e-5 * 632063.84);
    EXPECT_NEAR(released, SteelHeatFrom20(900.0), 1e-9 * released);
}

// Between any two temperatures, across the peak's two sides and the
// formulas' breakpoints as well as within them, to 1e-6 of the heat.
TEST(NonlinearProperties, SteelEnthalpyBetweenAnyTwoTemperaturesIsTheFormulas)
{
    const TMaterialModel steel = Steel();
    const double pairs[][2] = {{20.0, 900.0},  {700.0, 780.0},  {734.0, 736.0}, {734.9, 735.1}, {600.0, 735.0},
                               {500.0, 650.0}, {850.0, 1100.0}, {25.0, 30.0},   {731.5, 737.5}, {0.0, 1300.0}};
    for (const auto& pair : pairs) {
        const double formulas = SteelHeatFrom20(pair[1]) - SteelHeatFrom20(pair[0]);
        const double model = (steel.Enthalpy(pair[1] + Kelvin) - steel.Enthalpy(pair[0] + Kelvin)) / SteelDensity;
        EXPECT_NEAR(model, formulas, 1e-6 * std::fabs(formulas)) << pair[0] << " to " << pair[1];
        const double conduction =
            steel.Kirchhoff(std::min(pair[1], 1200.0) + Kelvin) - steel.Kirchhoff(std::max(pair[0], 20.0) + Kelvin);
        EXPECT_NEAR(conduction, SteelConductivityIntegral(std::max(pair[0], 20.0), std::min(pair[1], 1200.0)),
                    1e-9 * std::fabs(conduction))
            << pair[0] << " to " << pair[1];
    }
}

// A library material whose table was edited, or a table with no library
// name, is a table: its enthalpy is the linear table's integral, 0.04 %
// above the formulas (632 305.8 J/kg, MaterialLibraryTest).
TEST(NonlinearProperties, TheSteelsTableStaysATableWhenItIsNotTheLibrarys)
{
    TMaterial edited = *LibraryMaterial("carbon steel");
    edited.Library.clear();
    const TMaterialModel table(edited);
    const double released = (table.Enthalpy(900.0 + Kelvin) - table.Enthalpy(20.0 + Kelvin)) / SteelDensity;
    EXPECT_NEAR(released, 632305.8, 0.5);
    TMaterial changed = *LibraryMaterial("carbon steel");
    changed.ConductivityTable.Values[3] += 1.0;
    EXPECT_TRUE(FormulaPieces(changed).empty());
    EXPECT_FALSE(FormulaPieces(*LibraryMaterial("carbon steel")).empty());
}

// Simpson's rule on panels far narrower than any piece: the reference for
// the integrals of rho c and k of a table, evaluated from the table itself.
template <class F>
double Simpson(F f, double a, double b, int panels)
{
    const double h = (b - a) / panels;
    double sum = f(a) + f(b);
    for (int i = 1; i < panels; ++i)
        sum += (i % 2 ? 4.0 : 2.0) * f(a + i * h);
    return sum * h / 3.0;
}

// For the library's table materials, latent heat and all: E and Phi are the
// integrals of the tables' rho c (with rho L spread over the band) and k,
// and the enthalpy's temperature is found again from far away.
TEST(NonlinearProperties, TablesIntegrateAndInvertExactly)
{
    for (const char* name : {"HDPE", "PP", "copper", "PVC", "carbon steel"}) {
        const TMaterial material = *LibraryMaterial(name);
        const TMaterialModel model(material);
        auto rho = [&](double t) {
            return material.DensityTable.Empty() ? material.Density.Si : material.DensityTable.At(t);
        };
        const bool latent = material.LatentHeat.has_value();
        auto capacity = [&](double t) {
            double c = material.SpecificHeatTable.At(t);
            if (latent && t > material.SolidusTemperature.Si && t < material.LiquidusTemperature.Si)
                c += material.LatentHeat->Si / (material.LiquidusTemperature.Si - material.SolidusTemperature.Si);
            return rho(t) * c;
        };
        const std::vector<double>& points = material.SpecificHeatTable.Temperatures;
        const double low = points.front() + 1.0, high = points.back() - 1.0;
        if (std::string(name) != "carbon steel") {
            // Simpson's panels straddle the breaks: 1e-6 of the heat is far finer than the tables' own accuracy.
            const double expected = Simpson(capacity, low, high, 400000);
            EXPECT_NEAR(model.Enthalpy(high) - model.Enthalpy(low), expected, 1e-6 * expected) << name;
            const double conduction =
                Simpson([&](double t) { return material.ConductivityTable.At(t); }, low, high, 400000);
            EXPECT_NEAR(model.Kirchhoff(high) - model.Kirchhoff(low), conduction, 1e-6 * conduction) << name;
        }
        for (double t = low; t < high; t += (high - low) / 37.0) {
            double back = 0.0;
            ASSERT_TRUE(model.Temperature(model.Enthalpy(t), t < 500.0 ? high : low, back)) << name << " " << t;
            EXPECT_NEAR(back, t, 1e-9 * t) << name;
            const TPropertiesAt at = model.At(t);
            EXPECT_EQ(at.Kirchhoff, model.Kirchhoff(t));
            EXPECT_EQ(at.Capacity, model.Capacity(t));
            EXPECT_EQ(at.Conductivity, model.Conductivity(t));
        }
    }
}

} // namespace
