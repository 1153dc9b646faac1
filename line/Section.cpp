/*
 * Turns a parsed line into the radial section the computation uses. SectionOf builds either one
 * layer of the line's material, hollow by whichever single bore key is given, or the listed layers
 * stacked outward from the bore's diameter, each beginning where the one inside ends. It returns
 * the first inconsistency as a problem under its dotted key. FitDiameter reruns SectionOf with the
 * wire's diameter cleared and writes back twice the outer radius. BoreKeys gathers the wire's keys
 * that may be absent.
 */
#include "line/Section.h"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"

namespace {

// The bore's radius the wire's keys give, 0 for a solid section.
std::variant<double, TLineProblem> BoreRadius(const TWire& wire, double outer)
{
    // Counting the keys present refuses any two together before a radius is worked out.
    const int given = int(wire.Bore.has_value()) + int(wire.WallThickness.has_value()) + int(wire.Sdr.has_value());
    if (given > 1)
        return TLineProblem{"wire.bore", "give one of bore, wall_thickness and sdr"};
    // With no key given, inner stays 0: a solid section. With SDR 10 and an outer radius of 0.01
    // m, the wall is 2·0.01/10 = 0.002 m, leaving 0.008 m.
    double inner = 0.0;
    if (wire.Bore)
        inner = wire.Bore->Si / 2.0;
    else if (wire.WallThickness)
        inner = outer - wire.WallThickness->Si;
    else if (wire.Sdr)
        inner = outer - 2.0 * outer / wire.Sdr->Si;
    // The negated test also refuses a NaN radius, as well as one at or below 0 or reaching the
    // outer radius.
    if (given == 1 && !(inner > 0.0 && inner < outer)) {
        const char* key = wire.Bore ? "wire.bore" : wire.WallThickness ? "wire.wall_thickness" : "wire.sdr";
        return TLineProblem{key, "leaves no wall: the bore must lie inside the outer diameter"};
    }
    return inner;
}

} // namespace

std::variant<TSection, TLineProblem> SectionOf(const TLine& line)
{
    TSection section;
    if (line.BoreSurface) {
        section.BoreCoefficient = line.BoreSurface->HeatTransferCoefficient.Si;
        section.BoreAmbientTemperature = line.BoreSurface->AmbientTemperature.Si;
    }
    const double start = line.Wire.InitialTemperature.Si;
    if (line.Layers.empty()) {
        const double outer = line.Wire.Diameter.Si / 2.0;
        auto inner = BoreRadius(line.Wire, outer);
        if (auto* problem = std::get_if<TLineProblem>(&inner))
            return *problem;
        section.Layers.push_back({"", line.Material, std::get<double>(inner), outer, start});
        return section;
    }
    // The layers' thicknesses start from the bore, so only its diameter can
    // make a layered section hollow.
    if (line.Wire.WallThickness || line.Wire.Sdr)
        return TLineProblem{line.Wire.Sdr ? "wire.sdr" : "wire.wall_thickness",
                            "a layered section is made hollow by its bore's diameter alone"};
    const double bore = line.Wire.Bore ? line.Wire.Bore->Si / 2.0 : 0.0;
    // Negated so that a negative or NaN bore diameter is refused.
    if (!(bore >= 0.0))
        return TLineProblem{"wire.bore", "leaves no wall: the bore must lie inside the outer diameter"};
    double radius = bore;
    for (std::size_t k = 0; k < line.Layers.size(); ++k) {
        const TLayer& layer = line.Layers[k];
        const std::string key = "layer." + std::to_string(k + 1);
        // Equal presence means both keys or neither were given.
        if (layer.OuterDiameter.has_value() == layer.Thickness.has_value())
            return TLineProblem{key + ".thickness", "give one of outer_diameter and thickness"};
        // A thickness adds to the running radius, while an outer diameter sets the radius
        // outright.
        const double outer = layer.OuterDiameter ? layer.OuterDiameter->Si / 2.0 : radius + layer.Thickness->Si;
        // This refuses a zero thickness, a diameter not beyond the layer inside, and NaN.
        if (!(outer > radius))
            return TLineProblem{key + (layer.OuterDiameter ? ".outer_diameter" : ".thickness"),
                                "must lie beyond the layer inside"};
        TSectionLayer shown{layer.Name, layer.Material, radius, outer,
                            layer.InitialTemperature ? layer.InitialTemperature->Si : start};
        if (layer.ContactConductance)
            shown.ContactConductance = layer.ContactConductance->Si;
        section.Layers.push_back(shown);
        // The next layer starts here, which keeps each Inner equal to the previous Outer.
        radius = outer;
    }
    // The wire's diameter, when given, names the same outer surface; a
    // millionth of a micrometre covers the sum of the thicknesses' roundings.
    const double diameter = line.Wire.Diameter.Si;
    // A diameter not above 0 skips the check. For a 0.02 m wire the tolerance is 1e-12·max(1,
    // 0.02) = 1e-12 m.
    if (diameter > 0.0 && std::fabs(diameter - 2.0 * radius) > 1e-12 * std::max(1.0, diameter))
        return TLineProblem{"wire.diameter", "must be the outermost layer's outer diameter, " +
                                                 ShortestText(2.0 * radius) + " m, or be left out"};
    return section;
}

void FitDiameter(TLine& line)
{
    if (line.Layers.empty())
        return;
    // Works on a copy, so a refused section leaves the line's diameter as it was.
    TLine unfitted = line;
    unfitted.Wire.Diameter = {};
    const auto section = SectionOf(unfitted);
    if (const auto* made = std::get_if<TSection>(&section))
        line.Wire.Diameter = QuantityFromSi(2.0 * made->OuterRadius(), TQuantityKind::Length);
}

std::span<const TLineKey* const> BoreKeys()
{
    // Built once, on the first call; the returned span views this function-local vector.
    static const std::vector<const TLineKey*> keys = [] {
        std::vector<const TLineKey*> found;
        for (const TLineKey& key : LineKeysOf(TLineTable::Wire))
            if (key.Quantity.MayBeAbsent)
                found.push_back(&key);
        return found;
    }();
    return keys;
}
