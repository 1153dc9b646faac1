#include "run/ReheatPeaks.h"

#include <algorithm>
#include <cmath>

#include "line/Units.h"
#include "platform/NumberText.h"
#include "run/LineAnswerText.h"

namespace {

struct TVertex {
    double Z = 0.0;
    double Value = 0.0;
};

// The highest point of the parabola through three steps around a highest
// one (z ascending), kept between the outer two; the middle one where they
// do not bend down.
TVertex ParabolaTop(const std::vector<double>& z, const std::vector<double>& v, std::size_t k)
{
    const long double z0 = z[k - 1], z1 = z[k], z2 = z[k + 1];
    const long double v0 = v[k - 1], v1 = v[k], v2 = v[k + 1];
    const long double s01 = (v1 - v0) / (z1 - z0), s12 = (v2 - v1) / (z2 - z1);
    const long double curvature = (s12 - s01) / (z2 - z0); // the parabola's leading coefficient
    if (!(curvature < 0.0L) || z1 <= z0 || z2 <= z1)
        return {z[k], v[k]};
    // v = v1 + b (z - z1) + a (z - z1)^2 with b the slope at z1.
    const long double slope = s01 + curvature * (z1 - z0);
    const long double top = std::clamp(z1 - slope / (2.0L * curvature), z0, z2);
    const long double value = v1 + slope * (top - z1) + curvature * (top - z1) * (top - z1);
    return {static_cast<double>(top), static_cast<double>(value)};
}

// Whether the section as a whole loses heat where step k lies: by its
// zone's balance (the mean weighted by rho c can rise while a melt
// crystallises and gives off its heat), else by the mean's fall since low.
bool Cooling(const TLineResult& result, std::size_t k, std::size_t low)
{
    const auto zone = static_cast<std::size_t>(result.Path.Zone[k]);
    if (zone < result.Zones.size())
        return result.Zones[zone].Convection + result.Zones[zone].Radiation > 0.0;
    return result.Path.Mean[k] < result.Path.Mean[low];
}

void PeaksOf(const TLine& line, const TLineResult& result, const TNamedTemperature& named,
             std::vector<TReheatPeak>& peaks)
{
    const TLinePath& path = result.Path;
    const std::vector<double>& v = NamedPath(path, named);
    const std::vector<double>& mean = path.Mean;
    if (v.size() < 3 || v.size() != path.Z.size() || mean.size() != v.size())
        return;
    const double least = line.Solver.Tolerance;
    std::size_t low = 0; // the lowest since the last peak
    for (std::size_t k = 1; k + 1 < v.size(); ++k) {
        if (v[k] < v[low])
            low = k;
        if (!(v[k] > v[k - 1] && v[k] >= v[k + 1]) || v[k] - v[low] <= least || !Cooling(result, k, low))
            continue;
        // A peak only if it falls by as much again before it rises above it.
        std::size_t after = k + 1;
        double lowest = v[k];
        while (after < v.size() && v[after] <= v[k] && v[k] - lowest <= least)
            lowest = std::min(lowest, v[after++]);
        if (v[k] - lowest <= least)
            continue;
        // A zone's end is a kink of the path (the surface condition jumps):
        // no parabola across it.
        const TVertex top = path.Zone[k - 1] == path.Zone[k + 1] ? ParabolaTop(path.Z, v, k) : TVertex{path.Z[k], v[k]};
        const auto at = std::lower_bound(path.Z.begin(), path.Z.end(), top.Z);
        const auto index = static_cast<std::size_t>(std::distance(path.Z.begin(), at));
        peaks.push_back({named, v[low], top.Value, top.Z, top.Z / line.Wire.Speed.Si,
                         path.Zone[std::min(index, path.Z.size() - 1)]});
        low = k;
    }
}

} // namespace

std::vector<TReheatPeak> ReheatPeaks(const TLine& line, const TLineResult& result)
{
    std::vector<TReheatPeak> peaks;
    for (const TNamedTemperature& named : NamedTemperatures(line))
        if (named.Kind != TNamedKind::Mean)
            PeaksOf(line, result, named, peaks);
    return peaks;
}

std::vector<TReheatPeak> AnsweredReheats(const TLine& line, const TLineResult& result)
{
    if (OfOneSolidMaterial(line))
        return {};
    return ReheatPeaks(line, result);
}

std::string ReheatText(const TLine& line, const TReheatPeak& peak, char symbol)
{
    const std::string celsius = std::string(" ") + Units::CelsiusText;
    return peak.Named.Name + " re-heats from " + DecimalText(peak.From, 3, symbol) + celsius + " to " +
           DecimalText(peak.Peak, 3, symbol) + celsius + " at z = " + FiguresText(peak.Z, 4, symbol) +
           " m, t = " + FiguresText(peak.Time, 4, symbol) + " s, in " + ZoneText(line, peak.Zone);
}
