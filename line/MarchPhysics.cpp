#include "line/MarchPhysics.h"

#include <stdexcept>
#include <string>

double Celsius(const TQuantity& temperature) { return ValueIn(temperature, Units::Celsius); }

TMarchPhysics MarchPhysicsOf(const TLine& line)
{
    const TMaterial& m = line.Material;
    const double t = line.Wire.InitialTemperature.Si;
    auto at = [t](const TPropertyTable& table, const TQuantity& constant) {
        return table.Empty() ? constant.Si : table.At(t);
    };
    return {line.Wire.Diameter.Si / 2.0,
            at(m.ConductivityTable, m.Conductivity) /
                (at(m.DensityTable, m.Density) * at(m.SpecificHeatTable, m.SpecificHeat)),
            line.Wire.Speed.Si, Celsius(line.Wire.InitialTemperature), at(m.ConductivityTable, m.Conductivity)};
}
