#include "line/ClassicLine.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "line/LineMarch.h"
#include "line/MarchPhysics.h"

namespace {

const TUnit& UnitOf(TQuantityKind kind, const char* spelling)
{
    const TUnit* unit = FindUnit(kind, spelling);
    if (!unit)
        throw std::logic_error(std::string("no unit ") + spelling);
    return *unit;
}

const char* const CelsiusSpelling = "\xC2\xB0" "C";
const char* const CalorieSpecificHeat = "cal/(g \xC2\xB0" "C)";
const char* const CalorieConductivity = "cal/(s cm \xC2\xB0" "C)";
const char* const CalorieCoefficient = "cal/(cm2 s \xC2\xB0" "C)";

} // namespace

TLine LineOfConditions(const TInputConditions& c, TScheme scheme)
{
    auto in = [](double number, TQuantityKind kind, const char* unit) { return QuantityIn(number, UnitOf(kind, unit)); };
    TLine line;
    line.Wire.Diameter = in(c.Diameter, TQuantityKind::Length, "cm");
    line.Wire.InitialTemperature = in(c.InitialTemperature, TQuantityKind::Temperature, CelsiusSpelling);
    line.Wire.Speed = in(c.Speed, TQuantityKind::Speed, "m/min");
    line.Material.Density = in(c.Density, TQuantityKind::Density, "g/cm3");
    line.Material.SpecificHeat = in(c.SpecificHeat, TQuantityKind::SpecificHeat, CalorieSpecificHeat);
    line.Material.Conductivity = in(c.Conductivity, TQuantityKind::Conductivity, CalorieConductivity);
    line.Zones.push_back(ConvectiveZone("zone 1", in(c.Length, TQuantityKind::Length, "cm"),
                                        in(c.HeatTransferCoeff, TQuantityKind::HeatTransferCoefficient, CalorieCoefficient),
                                        in(c.OuterTemperature, TQuantityKind::Temperature, CelsiusSpelling)));
    line.Solver.Scheme = scheme;
    line.Solver.Layers = c.Layers;
    line.Solver.Increment = in(c.Increment, TQuantityKind::Length, "cm");
    return line;
}

TClassicConditions ConditionsOfLine(const TLine& line)
{
    const TUnit& centimetre = UnitOf(TQuantityKind::Length, "cm");
    TClassicConditions classic;
    TInputConditions& c = classic.Conditions;
    c.Density = ValueIn(line.Material.Density, UnitOf(TQuantityKind::Density, "g/cm3"));
    c.SpecificHeat = ValueIn(line.Material.SpecificHeat, UnitOf(TQuantityKind::SpecificHeat, CalorieSpecificHeat));
    c.Conductivity = ValueIn(line.Material.Conductivity, UnitOf(TQuantityKind::Conductivity, CalorieConductivity));
    c.Diameter = ValueIn(line.Wire.Diameter, centimetre);
    c.Speed = ValueIn(line.Wire.Speed, UnitOf(TQuantityKind::Speed, "m/min"));
    c.InitialTemperature = Celsius(line.Wire.InitialTemperature);
    c.Increment = ValueIn(line.Solver.Increment, centimetre);
    c.Layers = line.Solver.Layers;

    const TUnit& coefficient = UnitOf(TQuantityKind::HeatTransferCoefficient, CalorieCoefficient);
    double end = 0.0;
    for (const TZone& zone : line.Zones) {
        end += ValueIn(zone.Length, centimetre);
        classic.Zones.push_back({end, ValueIn(zone.HeatTransferCoefficient, coefficient), Celsius(zone.AmbientTemperature)});
    }
    c.Length = end;
    c.HeatTransferCoeff = classic.Zones.front().HeatTransferCoeff;
    c.OuterTemperature = classic.Zones.front().OuterTemperature;
    return classic;
}

TLineResult MarchClassic(const TLine& line)
{
    const TClassicConditions classic = ConditionsOfLine(line);
    const std::vector<TSurroundingsZone>& zones = classic.Zones;
    TLineResult result;
    result.Scheme = TScheme::Classic;
    result.Outcome = TLineOutcome::Unestimated;
    result.Layers = classic.Conditions.Layers;
    result.Marches = 1;
    result.LargestError = std::numeric_limits<double>::quiet_NaN();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MarchAlongZones(classic.Conditions, zones, MaxClassicRows, [&](const TMarchRow& row) {
        TLineRow lineRow;
        lineRow.Z = row.Z / 100.0;
        // A row on a zone's end belongs to the zone it ends.
        std::size_t zone = 0;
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
    result.Steps = static_cast<std::int64_t>(result.Rows.size()) - 1;
    return result;
}
