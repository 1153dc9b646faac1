// The accurate march on hollow and layered sections, against a finite-volume
// reference of the test's own: cells centred between faces on every
// interface, each face a series of the half cells' logarithmic resistances
// and the contact's, Crank-Nicolson on fine steps (two implicit half-steps
// at each zone's start), the surface and bore temperatures from their faces'
// fluxes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "line/SectionGrid.h"

namespace {

constexpr double Kelvin = 273.15;

TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }
TQuantity Celsius(double value) { return Si(value + Kelvin, TQuantityKind::Temperature); }

TMaterial Material(double conductivity, double density, double specificHeat)
{
    TMaterial m;
    m.Density = Si(density, TQuantityKind::Density);
    m.SpecificHeat = Si(specificHeat, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(conductivity, TQuantityKind::Conductivity);
    return m;
}

const TMaterial Polyethylene = Material(0.4, 950.0, 2000.0);
const TMaterial Copper = Material(400.0, 8900.0, 385.0);
const TMaterial Pvc = Material(0.17, 1400.0, 1000.0);

TLine BaseLine(double diameter, double start, double speed, std::vector<TZone> zones, double tolerance)
{
    TLine line;
    line.Wire.Diameter = Si(diameter, TQuantityKind::Length);
    line.Wire.InitialTemperature = Celsius(start);
    line.Wire.Speed = Si(speed, TQuantityKind::Speed);
    line.Zones = std::move(zones);
    line.Solver.Tolerance = tolerance;
    return line;
}

TZone Zone(const char* name, double length, double h, double ambient)
{
    return ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                          Celsius(ambient));
}

// The PE pipe, 110 mm outside and 80 mm bore, from 200 C into water at 20 C;
// its bore insulated or open to still air at 60 C.
TLine Pipe(std::optional<double> boreCoefficient)
{
    TLine line = BaseLine(0.110, 200.0, 0.1, {Zone("water", 60.0, 1000.0, 20.0)}, 0.02);
    line.Material = Polyethylene;
    line.Wire.Bore = Si(0.080, TQuantityKind::Length);
    if (boreCoefficient)
        line.BoreSurface = TBoreSurface{Si(*boreCoefficient, TQuantityKind::HeatTransferCoefficient), Celsius(60.0)};
    return line;
}

TLayer Layer(const char* name, const TMaterial& material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = material;
    layer.OuterDiameter = Si(outerDiameter, TQuantityKind::Length);
    return layer;
}

// Copper to 1 mm, PE to 2 mm, PVC to 2.6 mm, from 200 C through water and air.
TLine Cable()
{
    TLine line = BaseLine(0.0052, 200.0, 1.0, {Zone("water", 10.0, 500.0, 20.0), Zone("air", 10.0, 10.0, 25.0)}, 0.02);
    line.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Polyethylene, 0.004),
                   Layer("jacket", Pvc, 0.0052)};
    return line;
}

TLine CableWithContact()
{
    TLine line = Cable();
    line.Layers[1].ContactConductance = Si(2000.0, TQuantityKind::HeatTransferCoefficient);
    return line;
}

TLine CableWithPreheatedCopper()
{
    TLine line = Cable();
    line.Layers[0].InitialTemperature = Celsius(120.0);
    return line;
}

struct TReferenceRow {
    double Inner, Surface, Mean; // C
};

// The reference: cellsPerLayer cells in each layer, steps Crank-Nicolson
// steps between consecutive report points.
std::vector<TReferenceRow> Reference(const TLine& line, int cellsPerLayer, int steps)
{
    const TSection section = std::get<TSection>(SectionOf(line));
    std::vector<double> centre, capacity, temperature, conductivity, low, high;
    for (const TSectionLayer& layer : section.Layers) {
        const double d = (layer.Outer - layer.Inner) / cellsPerLayer;
        const double rhoC = layer.Material.Density.Si * layer.Material.SpecificHeat.Si;
        for (int i = 0; i < cellsPerLayer; ++i) {
            const double a = layer.Inner + d * i, b = layer.Inner + d * (i + 1);
            low.push_back(a);
            high.push_back(b);
            centre.push_back((a + b) / 2.0);
            capacity.push_back(rhoC * (b * b - a * a));
            temperature.push_back(layer.InitialTemperature);
            conductivity.push_back(layer.Material.Conductivity.Si);
        }
    }
    const std::size_t n = centre.size();
    // Conductances per unit length over pi: 2 / (sum of ln(r2 / r1) / k + 1 / (r G)).
    std::vector<double> face(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double r = high[i];
        double resistance =
            std::log(r / centre[i]) / conductivity[i] + std::log(centre[i + 1] / r) / conductivity[i + 1];
        for (const TSectionLayer& layer : section.Layers)
            if (layer.Inner == r && std::isfinite(layer.ContactConductance))
                resistance += 1.0 / (r * layer.ContactConductance);
        face[i] = 2.0 / resistance;
    }
    const double outer = section.OuterRadius(), inner = section.Layers.front().Inner;
    const double hb = section.BoreCoefficient.value_or(0.0);
    const double tb = section.BoreAmbientTemperature.value_or(0.0);
    const double bore = hb > 0.0 ? 2.0 / (std::log(centre[0] / inner) / conductivity[0] + 1.0 / (inner * hb)) : 0.0;

    std::vector<TReferenceRow> rows;
    const std::vector<TReportPoint> points = ReportPoints(line);
    double h = 0.0, ta = 0.0, surface = 0.0;
    auto record = [&] {
        TReferenceRow row{};
        double sum = 0.0, total = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += capacity[i] * temperature[i];
            total += capacity[i];
        }
        row.Mean = sum / total - Kelvin;
        row.Surface =
            (h > 0.0 ? ta + surface * (temperature[n - 1] - ta) / (2.0 * outer * h) : temperature[n - 1]) - Kelvin;
        if (inner == 0.0)
            row.Inner = temperature[0] - (temperature[1] - temperature[0]) / 8.0 - Kelvin;
        else if (hb > 0.0)
            row.Inner = tb + bore * (temperature[0] - tb) / (2.0 * inner * hb) - Kelvin;
        else
            row.Inner = temperature[0] - Kelvin;
        rows.push_back(row);
    };
    // At the start the profile is the layers' own, no face's flux yet.
    rows.push_back({temperature.front() - Kelvin, temperature.back() - Kelvin, 0.0});
    {
        double sum = 0.0, total = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += capacity[i] * temperature[i];
            total += capacity[i];
        }
        rows.back().Mean = sum / total - Kelvin;
    }
    std::vector<double> lower(n), diagonal(n), upper(n), right(n);
    for (std::size_t s = 0; s + 1 < points.size(); ++s) {
        const TZone& zone = line.Zones[static_cast<std::size_t>(points[s + 1].Zone)];
        h = zone.HeatTransferCoefficient.Si;
        ta = zone.AmbientTemperature.Si;
        surface = 2.0 / (std::log(outer / centre[n - 1]) / conductivity[n - 1] + 1.0 / (outer * h));
        const double dt = (points[s + 1].Z - points[s].Z) / line.Wire.Speed.Si / steps;
        const bool zoneStarts = s == 0 || points[s].Zone != points[s + 1].Zone;
        for (int k = 0; k < steps; ++k) {
            for (int half = 0; half < (k == 0 && zoneStarts ? 2 : 1); ++half) {
                // theta 1/2, or 1 over half the step.
                const bool implicit = k == 0 && zoneStarts;
                const double span = implicit ? dt / 2.0 : dt, theta = implicit ? 1.0 : 0.5;
                for (std::size_t i = 0; i < n; ++i) {
                    const double down = i > 0 ? face[i - 1] : bore;
                    const double up = i + 1 < n ? face[i] : surface;
                    const double outside = i + 1 < n ? temperature[i + 1] : ta;
                    const double inside = i > 0 ? temperature[i - 1] : tb;
                    const double g = up * (outside - temperature[i]) + down * (inside - temperature[i]);
                    diagonal[i] = capacity[i] / span + theta * (up + down);
                    lower[i] = i > 0 ? -theta * down : 0.0;
                    upper[i] = i + 1 < n ? -theta * up : 0.0;
                    right[i] = capacity[i] / span * temperature[i] + (1.0 - theta) * g +
                               theta * (i + 1 < n ? 0.0 : up * ta) + theta * (i > 0 ? 0.0 : down * tb);
                }
                for (std::size_t i = 1; i < n; ++i) {
                    const double m = lower[i] / diagonal[i - 1];
                    diagonal[i] -= m * upper[i - 1];
                    right[i] -= m * right[i - 1];
                }
                temperature[n - 1] = right[n - 1] / diagonal[n - 1];
                for (std::size_t i = n - 1; i-- > 0;)
                    temperature[i] = (right[i] - upper[i] * temperature[i + 1]) / diagonal[i];
            }
        }
        record();
    }
    return rows;
}

double LargestDeparture(const TLineResult& result, const std::vector<TReferenceRow>& reference)
{
    double largest = 0.0;
    for (std::size_t r = 0; r < reference.size(); ++r) {
        const TLineRow& row = result.Rows[r];
        largest = std::max({largest, std::fabs(row.Axis() - reference[r].Inner),
                            std::fabs(row.Surface() - reference[r].Surface), std::fabs(row.Mean - reference[r].Mean)});
    }
    return largest;
}

struct TSectionCase {
    const char* Name;
    TLine (*Make)();
};

TLine InsulatedPipe() { return Pipe(std::nullopt); }
TLine AiredPipe() { return Pipe(5.0); }

const TSectionCase Cases[] = {{"pipe, insulated bore", InsulatedPipe},
                              {"pipe, bore air at 60 C", AiredPipe},
                              {"cable, perfect contact", Cable},
                              {"cable, contact 2000 W/(m2 K)", CableWithContact},
                              {"cable, copper preheated to 120 C", CableWithPreheatedCopper}};

TEST(SectionMarch, EveryRowWithinToleranceOfTheReferenceAndTheEstimateNearTheTrueError)
{
    for (const TSectionCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TLine line = c.Make();
        const TLineResult result = MarchLine(line);
        ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
        const std::vector<TReferenceRow> reference = Reference(line, 600, 1500);
        ASSERT_EQ(result.Rows.size(), reference.size());
        for (std::size_t r = 0; r < reference.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_NEAR(result.Rows[r].Axis(), reference[r].Inner, line.Solver.Tolerance);
            EXPECT_NEAR(result.Rows[r].Surface(), reference[r].Surface, line.Solver.Tolerance);
            EXPECT_NEAR(result.Rows[r].Mean, reference[r].Mean, line.Solver.Tolerance);
        }
        const double trueError = LargestDeparture(result, reference);
        std::printf("%s: true %.3g, estimate %.3g, layers %d, steps %lld\n", c.Name, trueError, result.LargestError,
                    result.Layers, static_cast<long long>(result.Steps));
        EXPECT_LT(trueError, 3.0 * result.LargestError);
        EXPECT_GT(trueError, result.LargestError / 3.0);
    }
}

} // namespace
