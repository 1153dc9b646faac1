#include "line/MarchPhysics.h"

#include <stdexcept>
#include <string>

double Celsius(const TQuantity& temperature)
{
    // Found once: the search normalises spellings, too slow for every zone of every march.
    static const TUnit& celsius = [] () -> const TUnit& {
        const TUnit* unit = FindUnit(TQuantityKind::Temperature, "\xC2\xB0" "C");
        if (!unit)
            throw std::logic_error("no unit \xC2\xB0" "C");
        return *unit;
    }();
    return ValueIn(temperature, celsius);
}

TMarchPhysics MarchPhysicsOf(const TLine& line)
{
    const TMaterial& m = line.Material;
    const double t = line.Wire.InitialTemperature.Si;
    auto at = [t](const TPropertyTable& table, const TQuantity& constant) {
        return table.Empty() ? constant.Si : table.At(t);
    };
    return {line.Wire.Diameter.Si / 2.0,
            at(m.ConductivityTable, m.Conductivity) / (at(m.DensityTable, m.Density) * at(m.SpecificHeatTable, m.SpecificHeat)),
            line.Wire.Speed.Si, Celsius(line.Wire.InitialTemperature), at(m.ConductivityTable, m.Conductivity)};
}
