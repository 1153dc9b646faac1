// The carbon steel's peak held as cubics, and the enthalpy turned back into
// its temperature from guesses as near as the march's linearised answers.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "line/Enthalpy.h"
#include "line/MaterialLibrary.h"

namespace {

constexpr double Kelvin = 273.15;
constexpr double SteelDensity = 7850.0;

// EN 1993-1-2's c_a on the peak's two sides, J/(kg K), written out here.
double PeakSpecificHeat(double theta)
{
    return theta < 735.0 ? 666.0 + 13002.0 / (738.0 - theta) : 545.0 + 17820.0 / (theta - 731.0);
}

TMaterialModel Steel() { return TMaterialModel(*LibraryMaterial("carbon steel")); }

// Over the peak, at its top and at the ends of its ranges, rho c is the
// formula's within 1e-6 (the cubics claim 1.6e-7).
TEST(SteelPieces, CapacityOverThePeakIsTheFormulas)
{
    const TMaterialModel steel = Steel();
    const double temperatures[] = {600.0,  601.3, 650.0, 700.0, 725.5, 733.0, 734.2, 734.99, 735.0,
                                   735.01, 736.7, 740.0, 760.0, 799.9, 800.0, 850.3, 899.99};
    for (const double theta : temperatures) {
        const double formula = SteelDensity * PeakSpecificHeat(theta);
        EXPECT_NEAR(steel.Capacity(theta + Kelvin), formula, 1e-6 * formula) << theta;
    }
}

// From the guesses of a node that moved by up to a few kelvin, across the
// peak's cubics and the formulas' breakpoints: where one step in the piece
// is accepted it is right to 1e-8 K, and the full inversion always is.
TEST(SteelPieces, EnthalpyTurnsBackIntoItsTemperatureFromNearGuesses)
{
    const TMaterialModel steel = Steel();
    const double temperatures[] = {25.0,   300.0, 599.5, 600.2, 700.0, 730.0, 734.6, 734.999,
                                   735.02, 736.0, 745.0, 799.8, 800.3, 880.0, 899.7, 1000.0};
    const double offsets[] = {-3.0, -0.4, -0.01, -1e-4, 0.0, 1e-4, 0.01, 0.4, 3.0};
    for (const double theta : temperatures) {
        const double t = theta + Kelvin;
        const double enthalpy = steel.Enthalpy(t);
        for (const double offset : offsets) {
            double back = 0.0;
            TPropertiesAt at{};
            std::uint32_t piece = 0;
            ASSERT_TRUE(steel.Temperature(enthalpy, t + offset, back, at, piece)) << theta << " " << offset;
            EXPECT_NEAR(back, t, 1e-8) << theta << " from " << offset;
            // The capacity handed back is the next linearisation's, to first order.
            EXPECT_NEAR(at.Capacity, steel.Capacity(t), 1e-5 * at.Capacity) << theta << " from " << offset;
            EXPECT_NEAR(at.Kirchhoff, steel.Kirchhoff(t), 1e-9 * std::fabs(at.Kirchhoff) + 1e-6) << theta;
            double near = 0.0;
            const bool accepted = steel.TemperatureNear(enthalpy, t + offset, piece, near, at);
            if (accepted) {
                EXPECT_NEAR(near, t, 1e-8) << theta << " from " << offset;
            }
            // A guess this near is settled by the one step, or the march
            // would gain nothing by it.
            if (std::fabs(offset) <= 1e-4) {
                EXPECT_TRUE(accepted) << theta << " from " << offset;
            }
        }
    }
}

} // namespace
