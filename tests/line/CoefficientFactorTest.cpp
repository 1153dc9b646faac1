// A zone's coefficient factor: the coefficient of every model multiplied by
// it, and a constant times its factor marching exactly as the product given
// as the constant does, in both schemes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/Correlations.h"
#include "line/LineMarch.h"
#include "tests/support/LineTestSupport.h"
#include "tests/support/SameBits.h"

namespace {

struct FactorCase {
    const char* name;
    TCoefficientModel model;
    double diameter;    // m
    double surface;     // °C
    double coefficient; // W/(m²·K), the model's own by hand (tests/line/CorrelationsTest.cpp)
    double tolerance;
};

TEST(CoefficientFactor, MultipliesTheCoefficientOfEveryModel)
{
    // By hand, the air from Table A.4 at the film temperature: cross flow
    // at D = 0.2 mm, V = 5 m/s, Ts = 100 °C, Ta = 20 °C: Re = 52.0159,
    // Nu = 3.800553, h = 546.388 W/(m²·K); natural convection at D = 1 mm,
    // Ts = 300 °C, Ta = 20 °C: Ra = 4.72272, Nu = 1.030414, h = 37.2191;
    // the table 100 to 300 W/(m²·K) over 400 to 500 K: 200 at 450 K.
    const double factor = 1.3;
    const FactorCase cases[] = {
        {"constant", TCoefficientModel::Constant, 1e-3, 300.0, 12.5, 0.0},
        {"table", TCoefficientModel::SurfaceTable, 1e-3, 176.85, 200.0, 1e-9},
        {"natural convection", TCoefficientModel::NaturalConvection, 1e-3, 300.0, 37.2191, 1e-4},
        {"cross flow", TCoefficientModel::CrossFlow, 0.2e-3, 100.0, 546.388, 1e-3},
    };
    for (const FactorCase& c : cases) {
        TLine line;
        line.Wire.Diameter = QuantityFromSi(c.diameter, TQuantityKind::Length);
        line.Wire.Speed = QuantityFromSi(1.0, TQuantityKind::Speed);
        TZone zone = ConvectiveZone("zone", QuantityFromSi(1.0, TQuantityKind::Length),
                                    QuantityFromSi(12.5, TQuantityKind::HeatTransferCoefficient),
                                    In(20.0, TQuantityKind::Temperature, "\u00B0C"));
        zone.CoefficientModel = c.model;
        zone.CoefficientTable = {{400.0, 500.0}, {100.0, 300.0}};
        zone.AirSpeed = QuantityFromSi(5.0, TQuantityKind::Speed);
        zone.CoefficientFactor = QuantityFromSi(factor, TQuantityKind::Emissivity);
        line.Zones.push_back(zone);
        EXPECT_NEAR(ZoneCoefficient(line, line.Zones[0], c.surface + KelvinAtZeroCelsius), factor * c.coefficient,
                    factor * c.tolerance)
            << c.name;
    }
}

TLine TwoZones(TScheme scheme)
{
    TLine line;
    line.Wire.Diameter = In(2.0, TQuantityKind::Length, "mm");
    line.Wire.InitialTemperature = In(300.0, TQuantityKind::Temperature, "\u00B0C");
    line.Wire.Speed = In(30.0, TQuantityKind::Speed, "m/min");
    line.Material.Density = QuantityFromSi(7800.0, TQuantityKind::Density);
    line.Material.SpecificHeat = QuantityFromSi(500.0, TQuantityKind::SpecificHeat);
    line.Material.Conductivity = QuantityFromSi(40.0, TQuantityKind::Conductivity);
    line.Zones = {ConvectiveZone("air", QuantityFromSi(2.0, TQuantityKind::Length),
                                 QuantityFromSi(40.0, TQuantityKind::HeatTransferCoefficient),
                                 In(20.0, TQuantityKind::Temperature, "\u00B0C")),
                  ConvectiveZone("water", QuantityFromSi(1.0, TQuantityKind::Length),
                                 QuantityFromSi(1500.0, TQuantityKind::HeatTransferCoefficient),
                                 In(20.0, TQuantityKind::Temperature, "\u00B0C"))};
    line.Solver.Scheme = scheme;
    line.Solver.Increment = In(5.0, TQuantityKind::Length, "cm");
    return line;
}

TEST(CoefficientFactor, AConstantTimesItsFactorMarchesAsTheProductBitForBit)
{
    // The factor applied once, in SI, where the coefficient is read: the
    // same double as the product given as the constant, so the same march.
    const double factor = 0.7;
    for (const TScheme scheme : {TScheme::Accurate, TScheme::Classic}) {
        TLine factored = TwoZones(scheme);
        factored.Zones[1].CoefficientFactor = QuantityFromSi(factor, TQuantityKind::Emissivity);
        TLine product = TwoZones(scheme);
        product.Zones[1].HeatTransferCoefficient = QuantityFromSi(product.Zones[1].HeatTransferCoefficient.Si * factor,
                                                                  TQuantityKind::HeatTransferCoefficient);
        const TLineResult a = MarchLine(factored);
        const TLineResult b = MarchLine(product);
        ASSERT_EQ(a.Rows.size(), b.Rows.size());
        for (std::size_t r = 0; r < a.Rows.size(); ++r) {
            ASSERT_EQ(a.Rows[r].Nodes.size(), b.Rows[r].Nodes.size());
            for (std::size_t j = 0; j < a.Rows[r].Nodes.size(); ++j)
                ASSERT_TRUE(SameBits(a.Rows[r].Nodes[j], b.Rows[r].Nodes[j]))
                    << (scheme == TScheme::Classic ? "classic" : "accurate") << " row " << r << " node " << j;
            EXPECT_TRUE(SameBits(a.Rows[r].Mean, b.Rows[r].Mean));
        }
        // And the factor does move it: the water takes less heat.
        EXPECT_NE(a.Rows.back().Mean, MarchLine(TwoZones(scheme)).Rows.back().Mean);
    }
}

} // namespace
