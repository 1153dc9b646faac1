/*
 * Collects what the march needs from a line. Properties come from the outermost layer's material,
 * or the wire's if there are no layers. They are read at that layer's initial temperature where it
 * sets one, else at the wire's.
 */
#include "line/MarchPhysics.h"

#include <stdexcept>
#include <string>
#include <variant>

#include "line/Section.h"

double Celsius(const TQuantity& temperature) { return ValueIn(temperature, Units::Celsius); }

TMarchPhysics MarchPhysicsOf(const TLine& line)
{
    // A layered section's zones are felt first in its outermost layer.
    const TMaterial& m = line.Layers.empty() ? line.Material : line.Layers.back().Material;
    const double t = line.Layers.empty() || !line.Layers.back().InitialTemperature
                         ? line.Wire.InitialTemperature.Si
                         : line.Layers.back().InitialTemperature->Si;
    auto at = [t](const TPropertyTable& table, const TQuantity& constant) {
        // An empty table means the property is constant.
        return table.Empty() ? constant.Si : table.At(t);
    };
    // A layered line may leave its diameter to the layers.
    double radius = line.Wire.Diameter.Si / 2.0;
    if (!line.Layers.empty()) {
        const auto section = SectionOf(line);
        // Where the section is not a TSection, the radius stays half the wire's diameter.
        if (const auto* layers = std::get_if<TSection>(&section))
            radius = layers->OuterRadius();
    }
    // Diffusivity is k / (rho c): for example, 50 / (7850 × 500) ≈ 1.27e-5 m²/s.
    return {radius,
            at(m.ConductivityTable, m.Conductivity) /
                (at(m.DensityTable, m.Density) * at(m.SpecificHeatTable, m.SpecificHeat)),
            line.Wire.Speed.Si, Celsius(line.Wire.InitialTemperature), at(m.ConductivityTable, m.Conductivity)};
}
