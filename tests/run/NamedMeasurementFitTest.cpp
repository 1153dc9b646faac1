// The measurements' "of" column by a section's named temperatures: the fit
// reads each at the one named, and refuses a name the line lacks with the
// line's names.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "line/LineMarch.h"
#include "line/NamedTemperatures.h"
#include "report/MeasurementFile.h"
#include "run/LineFit.h"

namespace {

TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }

TMaterial Material(double conductivity, double density, double specificHeat)
{
    TMaterial m;
    m.Density = Si(density, TQuantityKind::Density);
    m.SpecificHeat = Si(specificHeat, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(conductivity, TQuantityKind::Conductivity);
    return m;
}

TLayer Layer(const char* name, const TMaterial& material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = material;
    layer.OuterDiameter = Si(outerDiameter, TQuantityKind::Length);
    return layer;
}

// Copper to 1 mm, PE to 2 mm across a contact, PVC to 2.6 mm, 10 s in water.
TLine Cable(double coefficient)
{
    TLine line;
    line.Wire.Diameter = Si(0.0052, TQuantityKind::Length);
    line.Wire.InitialTemperature = Si(200.0 + KelvinAtZeroCelsius, TQuantityKind::Temperature);
    line.Wire.Speed = Si(1.0, TQuantityKind::Speed);
    line.Layers = {Layer("conductor", Material(400.0, 8900.0, 385.0), 0.002),
                   Layer("insulation", Material(0.4, 950.0, 2000.0), 0.004),
                   Layer("jacket", Material(0.17, 1400.0, 1000.0), 0.0052)};
    line.Layers[1].ContactConductance = Si(2000.0, TQuantityKind::HeatTransferCoefficient);
    line.Zones = {ConvectiveZone("water", Si(10.0, TQuantityKind::Length),
                                 Si(coefficient, TQuantityKind::HeatTransferCoefficient),
                                 Si(20.0 + KelvinAtZeroCelsius, TQuantityKind::Temperature))};
    line.Solver.Tolerance = 0.01;
    return line;
}

// The named temperatures of the true line marched at 1e-4 K, at its rows.
TMeasurements Measured(const std::vector<std::string>& names)
{
    TLine truth = Cable(500.0);
    truth.Solver.Tolerance = 1e-4;
    const TLineResult result = MarchLine(truth);
    TMeasurements measured{TMeasurementPlace::Position, true, {}};
    for (std::size_t k = 1; k < result.Rows.size(); ++k) {
        const std::string& name = names[k % names.size()];
        const TNamedTemperature named = *FindNamedTemperature(truth, name);
        TMeasurement row{static_cast<int>(k + 1), result.Rows[k].Z,
                         NamedValue(result, result.Rows[k], named) + KelvinAtZeroCelsius, TMeasuredTemperature::Mean,
                         0.05};
        row.OfName = name;
        measured.Rows.push_back(row);
    }
    return measured;
}

TEST(NamedMeasurementFit, EachMeasurementIsReadAtTheTemperatureItNames)
{
    const TMeasurements measured =
        Measured({"conductor/insulation (insulation side)", "insulation/jacket", "jacket mean", "surface"});
    const TLineFitReply reply = FitLine(Cable(375.0), measured, {"zone.1.heat_transfer_coefficient"});
    ASSERT_TRUE(reply.Fit) << reply.Refusal;
    // The truth the measurements were made from, to within the fit's own
    // uncertainty at the line's tolerance.
    EXPECT_NEAR(reply.Fit->Values[0].Value, 500.0, 5.0);
    for (const TFittedMeasurement& m : reply.Fit->Measurements)
        EXPECT_NEAR(m.Fitted, m.Measurement.Temperature, 0.05)
            << m.Measurement.OfName << " line " << m.Measurement.Line;
}

TEST(NamedMeasurementFit, ANameTheLineLacksIsRefusedOnItsLine)
{
    TMeasurements measured = Measured({"surface"});
    measured.Rows[2].OfName = "bore";
    const TLineFitReply reply = FitLine(Cable(375.0), measured, {"zone.1.heat_transfer_coefficient"});
    EXPECT_FALSE(reply.Fit);
    EXPECT_EQ(reply.RefusalLine, measured.Rows[2].Line);
    EXPECT_EQ(reply.Refusal, "of: \"bore\": expected mean, axis, conductor/insulation (conductor side), "
                             "conductor/insulation (insulation side), insulation/jacket, surface, conductor mean, "
                             "insulation mean or jacket mean");
}

} // namespace
