/*
 * Builds the finite-volume grid a section is marched on, plus the section quantities the march
 * starts from. LayerIntervals shares the interval count among the layers. SectionGridOf then
 * appends nodes, faces and half-volumes layer by layer in radial order, so face j always lies
 * between nodes j and j + 1. SectionLinear decides whether the march may keep one constant matrix.
 * Properties are read at each layer's initial temperature.
 */
#include "line/SectionGrid.h"

#include <algorithm>
#include <cmath>

#include "line/Enthalpy.h"

namespace {

bool MaterialVaries(const TMaterial& m)
{
    return Varies(m.DensityTable) || Varies(m.SpecificHeatTable) || Varies(m.ConductivityTable) ||
           (m.LatentHeat && m.LatentHeat->Si > 0.0);
}

// Thickness over sqrt(k / rho c) at the layer's start; its square is the time heat takes to cross
// the layer, so these values rank the layers by that time.
double DiffusionTime(const TSectionLayer& layer)
{
    const TMaterialModel model(layer.Material);
    const double t = layer.InitialTemperature;
    return (layer.Outer - layer.Inner) / std::sqrt(model.Conductivity(t) / model.Capacity(t));
}

} // namespace

double LayerCapacity(const TMaterial& material, double temperature)
{
    return TMaterialModel(material).Capacity(temperature);
}

double MassOverPi(const TSection& section)
{
    double mass = 0.0;
    for (const TSectionLayer& layer : section.Layers)
        mass += TMaterialModel(layer.Material).Density(layer.InitialTemperature) *
                (layer.Outer * layer.Outer - layer.Inner * layer.Inner);
    return mass;
}

std::vector<int> LayerIntervals(const TSection& section, int layers)
{
    std::vector<double> times;
    double total = 0.0;
    for (const TSectionLayer& layer : section.Layers) {
        times.push_back(DiffusionTime(layer));
        total += times.back();
    }
    // Each layer the whole part of its share, the rest to the largest
    // remainders, so that the counts make layers where the least allow.
    std::vector<int> counts;
    std::vector<double> remainders;
    int given = 0;
    for (const double time : times) {
        // For example, 10 intervals and times 3 and 1 give shares 7.5 and 2.5, whole parts 7 and 2
        // and remainders 0.5 each. The one left over goes to the first layer, since max_element
        // returns the first of equal values, giving 8 and 2. A share below one still takes one, so
        // the counts can sum to more than layers.
        const double share = layers * time / total;
        const int whole = std::max(1, static_cast<int>(std::floor(share)));
        counts.push_back(whole);
        remainders.push_back(share - whole);
        given += whole;
    }
    while (given < layers) {
        const auto largest = std::max_element(remainders.begin(), remainders.end());
        ++counts[static_cast<std::size_t>(largest - remainders.begin())];
        *largest -= 1.0;
        ++given;
    }
    return counts;
}

TSectionGrid SectionGridOf(const TSection& section, int layers)
{
    TSectionGrid grid;
    grid.Intervals = LayerIntervals(section, layers);
    auto addNode = [&grid](double radius, int inner, double innerVolume, double start) {
        grid.Radius.push_back(radius);
        grid.InnerLayer.push_back(inner);
        grid.InnerVolume.push_back(innerVolume);
        grid.OuterLayer.push_back(-1);
        grid.OuterVolume.push_back(0.0);
        grid.Start.push_back(start);
    };
    for (std::size_t k = 0; k < section.Layers.size(); ++k) {
        const TSectionLayer& layer = section.Layers[k];
        const int index = static_cast<int>(k);
        const int n = grid.Intervals[k];
        const double d = (layer.Outer - layer.Inner) / n;
        // With perfect contact the node that closed the layer below is reused, so an interface's
        // inner and outer node are the same index; otherwise the next node appended is the outer
        // one.
        const bool shared = k > 0 && std::isinf(layer.ContactConductance);
        if (k > 0) {
            grid.InterfaceInner.push_back(grid.Radius.size() - 1);
            grid.InterfaceOuter.push_back(grid.Radius.size() - (shared ? 1 : 0));
        }
        if (!shared) {
            if (k > 0) {
                grid.Face.push_back(2.0 * layer.Inner * layer.ContactConductance);
                grid.FaceLayer.push_back(-1);
            }
            addNode(layer.Inner, -1, 0.0, layer.InitialTemperature);
        }
        for (int i = 0; i <= n; ++i) {
            // The last node is put at Outer itself, not at Inner + d n, so rounding leaves no gap
            // at the interface.
            const double r = i == n ? layer.Outer : layer.Inner + d * i;
            if (i > 0) {
                // The face lies halfway between nodes: 2 pi (r - d/2) k / d over pi, with k left
                // to the march. The node's inner half-interval has area pi (r² - (r - d/2)²) over
                // pi.
                grid.Face.push_back(2.0 * (r - d / 2.0) / d);
                grid.FaceLayer.push_back(index);
                addNode(r, index, r * r - (r - d / 2.0) * (r - d / 2.0), layer.InitialTemperature);
            }
            if (i < n) {
                const std::size_t j = grid.Radius.size() - 1;
                grid.OuterLayer[j] = index;
                grid.OuterVolume[j] = (r + d / 2.0) * (r + d / 2.0) - r * r;
                if (i == 0 && shared) {
                    // The start that holds the node's heat: its two halves' capacities.
                    const TSectionLayer& below = section.Layers[k - 1];
                    const double cb = grid.InnerVolume[j] * LayerCapacity(below.Material, below.InitialTemperature);
                    const double ca = grid.OuterVolume[j] * LayerCapacity(layer.Material, layer.InitialTemperature);
                    grid.Start[j] = (cb * below.InitialTemperature + ca * layer.InitialTemperature) / (cb + ca);
                }
            }
        }
    }
    return grid;
}

bool SectionLinear(const TSection& section, const TLine& line)
{
    for (const TSectionLayer& layer : section.Layers)
        if (MaterialVaries(layer.Material))
            return false;
    for (const TZone& zone : line.Zones) {
        if (zone.Emissivity.Si > 0.0)
            return false;
        // A surface table counts as constant when its values do not vary; any other model but
        // Constant makes the march nonlinear.
        if (zone.CoefficientModel == TCoefficientModel::SurfaceTable
                ? Varies(zone.CoefficientTable)
                : zone.CoefficientModel != TCoefficientModel::Constant)
            return false;
    }
    return true;
}
