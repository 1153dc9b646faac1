/*
 * Computes, from the rows of an accurate march, the heat still above ambient at each zone's end,
 * the thickness of each latent layer still above its solidus there, and the first place where no
 * latent layer is above its solidus. ZoneEndHeatsOf checks the result and rebuilds the march's
 * grid. For each row that closes a zone it calls ResidualHeatPerMetre and ThicknessAbove.
 * Solidification runs only when some layer releases latent heat: it finds the first row with no
 * latent node above the solidus, then refines the crossing from the march path when the axis stays
 * hottest, else interpolates linearly between rows.
 */
#include "line/ZoneEndHeat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "line/Enthalpy.h"

namespace {

// A layer counts only when it has a latent heat and that heat is positive. A zero or absent latent
// heat leaves it out of LatentLayers and of the solidification search.
bool ReleasesLatentHeat(const TMaterial& material) { return material.LatentHeat && material.LatentHeat->Si > 0.0; }

// Rows hold °C, while solidus and enthalpy work in kelvin; for example, 190 °C becomes 463.15 K.
std::vector<double> Kelvin(const std::vector<double>& celsius)
{
    std::vector<double> kelvin(celsius.size());
    for (std::size_t j = 0; j < celsius.size(); ++j)
        kelvin[j] = celsius[j] + KelvinAtZeroCelsius;
    return kelvin;
}

// A node on a layer boundary touches both layers, so it is tested against each side; a negative
// side never matches, since LatentLayers holds only indices from 0.
bool Touches(const TSectionGrid& grid, std::size_t node, int layer)
{
    return grid.InnerLayer[node] == layer || grid.OuterLayer[node] == layer;
}

// How far the hottest node of a layer that solidifies lies above that
// layer's solidus (negative once all lie below), and that node.
struct TExcess {
    // Minus infinity is replaced by the first node of any latent layer; with no such node it stays
    // and counts as below the solidus.
    double Kelvin = -std::numeric_limits<double>::infinity();
    std::size_t Node = 0;
};

// Takes the largest node temperature minus solidus over every latent layer's nodes, and the strict
// > keeps the first node on ties. For example, solidus 400 K with nodes at 410 K and 395 K gives
// 10 K at the first node.
TExcess LargestExcess(const TZoneEndHeats& heats, const TSectionGrid& grid, const std::vector<double>& kelvin)
{
    TExcess largest;
    for (const int layer : heats.LatentLayers) {
        const double solidus = heats.Section.Layers[static_cast<std::size_t>(layer)].Material.SolidusTemperature.Si;
        for (std::size_t j = 0; j < kelvin.size(); ++j)
            if (Touches(grid, j, layer) && kelvin[j] - solidus > largest.Kelvin)
                largest = {kelvin[j] - solidus, j};
    }
    return largest;
}

// Returns the first zone whose end is at or beyond z; a z past every end falls to the last zone.
int ZoneAt(const TLine& line, double z)
{
    const std::vector<double> ends = ZoneEnds(line);
    for (std::size_t k = 0; k < ends.size(); ++k)
        if (z <= ends[k])
            return static_cast<int>(k);
    return static_cast<int>(ends.size()) - 1;
}

// Where a quantity falling through zero between two points crosses it,
// linearly, with the accuracy: the interval and the tolerance over the slope.
TSolidification Crossing(double za, double ea, double zb, double eb, double tolerance)
{
    TSolidification found;
    found.Reached = true;
    const double length = zb - za;
    // Linear zero of the excess; when ea is not above eb the later row is taken. For example, za 1
    // m, ea 4 K, zb 2 m, eb -1 K give Z = 1 + 1·4/5 = 1.8 m.
    found.Z = ea > eb ? za + length * ea / (ea - eb) : zb;
    const double slope = length > 0.0 ? std::fabs(eb - ea) / length : 0.0;
    // The whole interval is kept, plus the tolerance in kelvin turned into metres by the slope:
    // with the numbers above, 5 K/m and 0.01 K add 0.002 m.
    found.Accuracy = length + (slope > 0.0 ? tolerance / slope : 0.0);
    return found;
}

// The innermost node stays the hottest across the rows' interval (a solid
// cooling from its surface): its temperature at every step of the path
// finds the crossing within a step, linear between the two steps about it,
// good to their interpolation's dz² |T''| / 8 over the slope (T'' from the
// step before) besides the tolerance.
std::optional<TSolidification> PathCrossing(const TLinePath& path, double za, double zb, double solidus,
                                            double tolerance)
{
    // The path holds the axis in °C and the solidus is in kelvin.
    auto excess = [&](std::size_t i) { return path.Axis[i] + KelvinAtZeroCelsius - solidus; };
    for (std::size_t i = 1; i < path.Z.size(); ++i) {
        // Only the first step overlapping [za, zb] whose excess falls from positive to zero or
        // below is taken.
        if (path.Z[i] < za || path.Z[i - 1] > zb || !(excess(i - 1) > 0.0 && excess(i) <= 0.0))
            continue;
        const double z0 = path.Z[i - 1], z1 = path.Z[i], e0 = excess(i - 1), e1 = excess(i);
        const double step = z1 - z0;
        // The curvature needs a forward step and an earlier point strictly before z0; without them
        // nothing is returned and the caller uses the rows.
        if (!(step > 0.0) || i < 2 || !(path.Z[i - 2] < z0))
            return std::nullopt;
        const double slope = (e1 - e0) / step;
        const double before = (e0 - excess(i - 2)) / (z0 - path.Z[i - 2]);
        // Twice the change of slope over the three points' span. For example, slopes -2 K/m then
        // -4 K/m over 0.2 m give -20 K/m².
        const double curvature = 2.0 * (slope - before) / (z1 - path.Z[i - 2]);
        TSolidification found;
        found.Reached = true;
        found.FromPath = true;
        found.Z = z0 + step * e0 / (e0 - e1);
        // For example, a step of 0.1 m, |T''| of 20, tolerance 0.01 K and slope 4 K/m give (0.025
        // + 0.01) / 4 = 0.00875 m.
        found.Accuracy = (step * step * std::fabs(curvature) / 8.0 + tolerance) / std::fabs(slope);
        return found;
    }
    return std::nullopt;
}

TSolidification Solidification(const TLine& line, const TLineResult& result, const TZoneEndHeats& heats,
                               const TSectionGrid& grid)
{
    const double tolerance = line.Solver.Tolerance;
    TExcess previous = LargestExcess(heats, grid, Kelvin(result.Rows.front().Nodes));
    // With no latent node above its solidus in the first row, the section is solid from the start:
    // Reached, at Z 0 in zone 0.
    if (!(previous.Kelvin > 0.0))
        return {.Reached = true};
    // previous keeps the last row still above the solidus, so the crossing is bracketed by rows
    // r-1 and r.
    for (std::size_t r = 1; r < result.Rows.size(); ++r) {
        const TExcess now = LargestExcess(heats, grid, Kelvin(result.Rows[r].Nodes));
        if (now.Kelvin > 0.0) {
            previous = now;
            continue;
        }
        const double za = result.Rows[r - 1].Z, zb = result.Rows[r].Z;
        const int innermost = grid.OuterLayer.front();
        // The path follows only the axis, so it is used only when node 0 was hottest in both rows
        // and the layer on its outer side releases latent heat.
        const bool axisHottest = previous.Node == 0 && now.Node == 0 && innermost >= 0 &&
                                 ReleasesLatentHeat(heats.Section.Layers[static_cast<std::size_t>(innermost)].Material);
        std::optional<TSolidification> found;
        if (axisHottest)
            found = PathCrossing(
                result.Path, za, zb,
                heats.Section.Layers[static_cast<std::size_t>(innermost)].Material.SolidusTemperature.Si, tolerance);
        // Falls back to the row interval when the path gives no crossing or no curvature.
        if (!found)
            found = Crossing(za, previous.Kelvin, zb, now.Kelvin, tolerance);
        found->Zone = ZoneAt(line, found->Z);
        return *found;
    }
    // No row falls below the solidus, so Reached stays false.
    return {};
}

} // namespace

double ResidualHeatPerMetre(const TSection& section, const TSectionGrid& grid, const std::vector<double>& kelvin,
                            double ambient)
{
    // One model per layer, with its ambient enthalpy taken once, so each ring subtracts a stored
    // value.
    std::vector<TMaterialModel> models;
    std::vector<double> atAmbient;
    for (const TSectionLayer& layer : section.Layers) {
        models.emplace_back(layer.Material);
        atAmbient.push_back(models.back().Enthalpy(ambient));
    }
    // Summed in extended precision: the rings of a fine grid are many and
    // the excess over ambient small beside each enthalpy.
    long double sum = 0.0L;
    auto ring = [&](int layer, double volume, double temperature) {
        if (layer < 0)
            return;
        const auto k = static_cast<std::size_t>(layer);
        sum += static_cast<long double>(volume) * (models[k].Enthalpy(temperature) - atAmbient[k]);
    };
    // Each node adds its inner and outer ring at their own layers' enthalpies, so a boundary node
    // feeds both layers. The sum is multiplied by π once at the end, as MassOverPi is in
    // ZoneEndHeatsOf.
    for (std::size_t j = 0; j < kelvin.size(); ++j) {
        ring(grid.InnerLayer[j], grid.InnerVolume[j], kelvin[j]);
        ring(grid.OuterLayer[j], grid.OuterVolume[j], kelvin[j]);
    }
    return static_cast<double>(std::numbers::pi_v<long double> * sum);
}

double ThicknessAbove(const TSectionGrid& grid, const std::vector<double>& kelvin, int layer, double temperature)
{
    double thickness = 0.0;
    for (std::size_t f = 0; f < grid.FaceLayer.size(); ++f) {
        if (grid.FaceLayer[f] != layer)
            continue;
        const double a = kelvin[f] - temperature, b = kelvin[f + 1] - temperature;
        const double length = grid.Radius[f + 1] - grid.Radius[f];
        // Counts a whole interval above the temperature in full, and an interval with one end
        // above up to its linear crossing. For example, a = 3 K and b = -1 K over 0.004 m add
        // 0.003 m.
        if (a > 0.0 && b > 0.0)
            thickness += length;
        else if (a > 0.0)
            thickness += length * a / (a - b);
        else if (b > 0.0)
            thickness += length * b / (b - a);
    }
    return thickness;
}

std::optional<TZoneEndHeats> ZoneEndHeatsOf(const TLine& line, const TLineResult& result)
{
    // Results of the classic scheme, cancelled marches and results without rows give nothing.
    if (result.Scheme != TScheme::Accurate || result.Outcome == TLineOutcome::Cancelled || result.Rows.empty())
        return std::nullopt;
    auto section = SectionOf(line);
    if (!std::holds_alternative<TSection>(section))
        return std::nullopt;
    TZoneEndHeats heats;
    heats.Section = std::get<TSection>(std::move(section));
    // The march's own grid: a solid's nodes at j R / layers are a section
    // grid of one layer.
    const TSectionGrid grid = SectionGridOf(heats.Section, result.Layers);
    // The rebuilt grid must match the march: as many radii as nodes and, when the result records
    // radii, the same ones. Otherwise the enthalpy would be integrated on other volumes.
    if (grid.Radius.size() != result.Rows.front().Nodes.size() ||
        (!result.NodeRadii.empty() && result.NodeRadii != grid.Radius))
        return std::nullopt;
    for (std::size_t k = 0; k < heats.Section.Layers.size(); ++k)
        if (ReleasesLatentHeat(heats.Section.Layers[k].Material))
            heats.LatentLayers.push_back(static_cast<int>(k));
    const double massPerMetre = std::numbers::pi * MassOverPi(heats.Section);
    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        const TLineRow& row = result.Rows[r];
        // A row ends a zone when it is the last row or the next is in another zone; row 0 never
        // counts.
        const bool zoneEnds = r > 0 && (r + 1 == result.Rows.size() || result.Rows[r + 1].Zone != row.Zone);
        if (!zoneEnds)
            continue;
        const std::vector<double> kelvin = Kelvin(row.Nodes);
        TZoneEndHeat end;
        end.Zone = row.Zone;
        end.Z = row.Z;
        end.Ambient = line.Zones[static_cast<std::size_t>(row.Zone)].AmbientTemperature.Si;
        end.PerMetre = ResidualHeatPerMetre(heats.Section, grid, kelvin, end.Ambient);
        end.PerKilogram = end.PerMetre / massPerMetre;
        // Molten holds one thickness per entry of LatentLayers, in the same order.
        for (const int layer : heats.LatentLayers)
            end.Molten.push_back(
                ThicknessAbove(grid, kelvin, layer,
                               heats.Section.Layers[static_cast<std::size_t>(layer)].Material.SolidusTemperature.Si));
        heats.Ends.push_back(std::move(end));
    }
    // Without latent layers Solidification keeps its default, which is not Reached.
    if (!heats.LatentLayers.empty())
        heats.Solidification = Solidification(line, result, heats, grid);
    return heats;
}
