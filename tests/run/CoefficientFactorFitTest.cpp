// A correlation's coefficient fitted through its zone's factor: synthetic
// measurements of a refined run (its answer at a tolerance a thousand
// times below their sigma) with a known factor, fitted from a factor of 1.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "report/UncertaintyEntry.h"
#include "run/LineFit.h"
#include "tests/support/LineTestSupport.h"

namespace {

// A 1 mm steel wire in air blown across it at 5 m/s (the cross-flow
// correlation, h about 250 W/(m²·K)), and then still air.
TLine BlownLine()
{
    TLine line;
    line.Wire.Diameter = In(1.0, TQuantityKind::Length, "mm");
    line.Wire.InitialTemperature = In(300.0, TQuantityKind::Temperature, "\u00B0C");
    line.Wire.Speed = QuantityFromSi(0.5, TQuantityKind::Speed);
    line.Material.Density = QuantityFromSi(7800.0, TQuantityKind::Density);
    line.Material.SpecificHeat = QuantityFromSi(500.0, TQuantityKind::SpecificHeat);
    line.Material.Conductivity = QuantityFromSi(40.0, TQuantityKind::Conductivity);
    TZone blown = ConvectiveZone("blown", QuantityFromSi(3.0, TQuantityKind::Length),
                                 QuantityFromSi(0.0, TQuantityKind::HeatTransferCoefficient),
                                 In(20.0, TQuantityKind::Temperature, "\u00B0C"));
    blown.CoefficientModel = TCoefficientModel::CrossFlow;
    blown.AirSpeed = QuantityFromSi(5.0, TQuantityKind::Speed);
    line.Zones = {blown, ConvectiveZone("still", QuantityFromSi(1.0, TQuantityKind::Length),
                                        QuantityFromSi(10.0, TQuantityKind::HeatTransferCoefficient),
                                        In(20.0, TQuantityKind::Temperature, "\u00B0C"))};
    line.Solver.Increment = In(5.0, TQuantityKind::Length, "cm");
    return line;
}

const std::string Factor = "zone.blown.coefficient_factor";

TEST(CoefficientFactorFit, RecoversTheFactorOfARefinedRunWithinItsStandardError)
{
    const double truth = 1.3;
    const double sigma = 0.05; // K
    TLine refined = BlownLine();
    refined.Zones[0].CoefficientFactor = QuantityFromSi(truth, TQuantityKind::Emissivity);
    refined.Solver.Tolerance = sigma / 1000.0;
    const TLineResult result = MarchLine(refined);
    TMeasurements measured{TMeasurementPlace::Position, true, {}};
    int row = 2;
    for (const TLineRow& r : result.Rows)
        if (r.Z > 0.0 && r.Zone == 0)
            measured.Rows.push_back({row++, r.Z, r.Mean + KelvinAtZeroCelsius, TMeasuredTemperature::Mean, sigma});
    ASSERT_GE(measured.Rows.size(), 5u);

    const TLine start = BlownLine();
    ASSERT_EQ(start.Zones[0].CoefficientFactor.Si, 1.0);
    // The key takes an uncertainty, as a constant coefficient does.
    std::string why;
    EXPECT_TRUE(ReadUncertainInput(start, Factor, "\u00B110%", why)) << why;

    const TLineFitReply reply = FitLine(start, measured, {Factor});
    ASSERT_TRUE(reply.Fit) << reply.Refusal;
    const TFittedValue& value = reply.Fit->Values.front();
    ASSERT_TRUE(value.Identifiable);
    EXPECT_GT(value.StandardError, 0.0);
    EXPECT_LT(value.StandardError, 0.01 * truth);
    EXPECT_NEAR(value.Value, truth, value.StandardError);
    EXPECT_LT(value.Low, truth);
    EXPECT_GT(value.High, truth);
}

} // namespace
