/*
 * Converts between the window's single-zone input conditions and a line description, and marches a
 * line with the classic scheme. LineOfConditions builds a one-zone line from the conditions;
 * ConditionsOfLine goes back, turning each zone into the cumulative end of its span. MarchClassic
 * uses that conversion, runs MarchAlongZones and copies each row into the result and its path,
 * tagged with its zone.
 */
#include "line/ClassicLine.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "line/LineMarch.h"
#include "line/MarchPhysics.h"

TLine LineOfConditions(const TInputConditions& c, TScheme scheme)
{
    TLine line;
    line.Wire.Diameter = QuantityIn(c.Diameter, Units::Centimetre);
    line.Wire.InitialTemperature = QuantityIn(c.InitialTemperature, Units::Celsius);
    line.Wire.Speed = QuantityIn(c.Speed, Units::MetrePerMinute);
    line.Material.Density = QuantityIn(c.Density, Units::GramPerCubicCentimetre);
    line.Material.SpecificHeat = QuantityIn(c.SpecificHeat, Units::CaloriePerGramCelsius);
    line.Material.Conductivity = QuantityIn(c.Conductivity, Units::CaloriePerSecondCentimetreCelsius);
    line.Zones.push_back(ConvectiveZone("zone 1", QuantityIn(c.Length, Units::Centimetre),
                                        QuantityIn(c.HeatTransferCoeff, Units::CaloriePerSquareCentimetreSecondCelsius),
                                        QuantityIn(c.OuterTemperature, Units::Celsius)));
    line.Solver.Scheme = scheme;
    line.Solver.Layers = c.Layers;
    line.Solver.Increment = QuantityIn(c.Increment, Units::Centimetre);
    return line;
}

TClassicConditions ConditionsOfLine(const TLine& line)
{
    const TUnit& centimetre = Units::Centimetre;
    TClassicConditions classic;
    TInputConditions& c = classic.Conditions;
    c.Density = ValueIn(line.Material.Density, Units::GramPerCubicCentimetre);
    c.SpecificHeat = ValueIn(line.Material.SpecificHeat, Units::CaloriePerGramCelsius);
    c.Conductivity = ValueIn(line.Material.Conductivity, Units::CaloriePerSecondCentimetreCelsius);
    c.Diameter = ValueIn(line.Wire.Diameter, centimetre);
    c.Speed = ValueIn(line.Wire.Speed, Units::MetrePerMinute);
    c.InitialTemperature = Celsius(line.Wire.InitialTemperature);
    c.Increment = ValueIn(line.Solver.Increment, centimetre);
    c.Layers = line.Solver.Layers;

    const TUnit& coefficient = Units::CaloriePerSquareCentimetreSecondCelsius;
    // Zone ends accumulate in centimetres: lengths 30 and 50 give ends 30 and 80, and the total 80
    // becomes Length.
    double end = 0.0;
    for (const TZone& zone : line.Zones) {
        end += ValueIn(zone.Length, centimetre);
        classic.Zones.push_back(
            {end, ValueIn(FactoredCoefficient(zone), coefficient), Celsius(zone.AmbientTemperature)});
    }
    c.Length = end;
    // The single-zone fields take the first zone's values, so line.Zones must hold at least one
    // zone.
    c.HeatTransferCoeff = classic.Zones.front().HeatTransferCoeff;
    c.OuterTemperature = classic.Zones.front().OuterTemperature;
    return classic;
}

namespace {

// Thrown from the row callback to leave the window's march, which has no
// stop of its own.
struct TClassicCancelled {};

} // namespace

TLineResult MarchClassic(const TLine& line, const std::atomic<bool>* cancel)
{
    const TClassicConditions classic = ConditionsOfLine(line);
    const std::vector<TSurroundingsZone>& zones = classic.Zones;
    TLineResult result;
    result.Scheme = TScheme::Classic;
    // The classic march gives no error estimate, so the outcome stays Unestimated and LargestError
    // and every row's Error are NaN.
    result.Outcome = TLineOutcome::Unestimated;
    result.Layers = classic.Conditions.Layers;
    result.Marches = 1;
    result.LargestError = std::numeric_limits<double>::quiet_NaN();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    try {
        MarchAlongZones(classic.Conditions, zones, MaxClassicRows, [&](const TMarchRow& row) {
            // Tested before each row is stored; the throw unwinds MarchAlongZones and the catch
            // below marks the result Cancelled, keeping the rows already taken.
            if (cancel && cancel->load(std::memory_order_relaxed))
                throw TClassicCancelled{};
            TLineRow lineRow;
            // row.Z is in centimetres, like the zone ends it is compared with; dividing by 100
            // gives metres.
            lineRow.Z = row.Z / 100.0;
            // A row on a zone's end belongs to the zone it ends.
            std::size_t zone = 0;
            // With ends 30 and 80, Z = 30 stays in zone 0, Z = 30.5 goes to zone 1, and a Z past
            // the last end stays in the last zone.
            while (zone + 1 < zones.size() && row.Z > zones[zone].End)
                ++zone;
            lineRow.Zone = static_cast<int>(zone);
            lineRow.Nodes.assign(row.Nodes.begin(), row.Nodes.end());
            lineRow.Mean = row.Mean;
            lineRow.Error = {nan, nan, nan};
            result.Path.Z.push_back(lineRow.Z);
            result.Path.Zone.push_back(lineRow.Zone);
            result.Path.Axis.push_back(lineRow.Axis());
            result.Path.Surface.push_back(lineRow.Surface());
            result.Path.Mean.push_back(lineRow.Mean);
            result.Rows.push_back(std::move(lineRow));
        });
    } catch (const TClassicCancelled&) {
        result.Outcome = TLineOutcome::Cancelled;
    }
    // Steps counts intervals between rows: five rows give four steps, and no rows give zero rather
    // than -1.
    result.Steps = result.Rows.empty() ? 0 : static_cast<std::int64_t>(result.Rows.size()) - 1;
    return result;
}
