// The accurate march on hollow and layered sections, against a finite-volume
// reference of the test's own: cells centred between faces on every
// interface, each face a series of the half cells' logarithmic resistances
// and the contact's, Crank-Nicolson on fine steps (two implicit half-steps
// at each zone's start), the surface and bore temperatures from their faces'
// fluxes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "line/SectionGrid.h"

namespace {

// Offset between kelvin and Celsius. The reference works in kelvin and subtracts this in each row,
// so its rows compare directly with the march's Celsius temperatures.
constexpr double Kelvin = 273.15;

// Lets fixtures give plain SI numbers with their kind instead of building quantities by hand.
TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }
// Shifts a Celsius reading to kelvin before it becomes a temperature quantity, e.g. 200 C becomes
// 473.15 K.
TQuantity Celsius(double value) { return Si(value + Kelvin, TQuantityKind::Temperature); }

// Arguments come as conductivity, density, specific heat, in SI. So Material(0.4, 950.0, 2000.0)
// is k 0.4 W/(m K), rho 950 kg/m3 and c 2000 J/(kg K).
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

// Diameter in metres, start temperature in Celsius, speed in m/s. The tolerance is a temperature
// difference, and the tests also use it as their bound on every compared temperature.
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

// Length in metres, coefficient in W/(m2 K), ambient in Celsius, passed to ConvectiveZone as
// quantities.
TZone Zone(const char* name, double length, double h, double ambient)
{
    return ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                          Celsius(ambient));
}

// The PE pipe, 110 mm outside and 80 mm bore, from 200 C into water at 20 C;
// its bore insulated or open to still air at 60 C.
TLine Pipe(std::optional<double> boreCoefficient)
{
    // 60 m of water at 0.1 m/s gives the pipe 600 s of cooling.
    TLine line = BaseLine(0.110, 200.0, 0.1, {Zone("water", 60.0, 1000.0, 20.0)}, 0.02);
    line.Material = Polyethylene;
    line.Wire.Bore = Si(0.080, TQuantityKind::Length);
    // Without a coefficient no bore surface is set, and the reference then takes the bore as
    // insulated.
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
    // The wire diameter 5.2 mm equals the jacket's outer diameter. Each 10 m zone at 1 m/s lasts
    // 10 s.
    TLine line = BaseLine(0.0052, 200.0, 1.0, {Zone("water", 10.0, 500.0, 20.0), Zone("air", 10.0, 10.0, 25.0)}, 0.02);
    line.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Polyethylene, 0.004),
                   Layer("jacket", Pvc, 0.0052)};
    return line;
}

TLine CableWithContact()
{
    TLine line = Cable();
    // The reference adds a contact where a layer's inner radius meets a face, and the test expects
    // a split interface when Layers[k + 1] has a contact. So this contact sits between copper and
    // PE.
    line.Layers[1].ContactConductance = Si(2000.0, TQuantityKind::HeatTransferCoefficient);
    return line;
}

TLine CableWithPreheatedCopper()
{
    TLine line = Cable();
    // Gives the starting profile a step at the copper's outer face. The reference reads it through
    // the section's layer starting temperature.
    line.Layers[0].InitialTemperature = Celsius(120.0);
    return line;
}

// One row per report point. Inner is the axis temperature on a solid section or the bore wall's on
// a hollow one.
struct TReferenceRow {
    double Inner, Surface, Mean; // C
    // Each interface's temperature on its inner and its outer side, each layer's mean.
    std::vector<double> InterfaceInner, InterfaceOuter, LayerMeans;
};

// The reference: cellsPerLayer cells in each layer, steps Crank-Nicolson
// steps between consecutive report points.
std::vector<TReferenceRow> Reference(const TLine& line, int cellsPerLayer, int steps)
{
    // std::get throws std::bad_variant_access if SectionOf does not hold a TSection, so only
    // sectioned lines can be referenced.
    const TSection section = std::get<TSection>(SectionOf(line));
    std::vector<double> centre, capacity, temperature, conductivity, low, high;
    for (const TSectionLayer& layer : section.Layers) {
        // Equal radial widths within each layer. Copper from 0 to 1 mm over 600 cells gives d of
        // about 1.67 micrometres.
        const double d = (layer.Outer - layer.Inner) / cellsPerLayer;
        const double rhoC = layer.Material.Density.Si * layer.Material.SpecificHeat.Si;
        for (int i = 0; i < cellsPerLayer; ++i) {
            const double a = layer.Inner + d * i, b = layer.Inner + d * (i + 1);
            low.push_back(a);
            high.push_back(b);
            centre.push_back((a + b) / 2.0);
            // Heat capacity per unit length divided by pi, rho c (b^2 - a^2). The face
            // conductances carry the same 1/pi, so pi cancels in the balance.
            capacity.push_back(rhoC * (b * b - a * a));
            temperature.push_back(layer.InitialTemperature);
            conductivity.push_back(layer.Material.Conductivity.Si);
        }
    }
    const std::size_t n = centre.size();
    // Conductances per unit length over pi: 2 / (sum of ln(r2 / r1) / k + 1 / (r G)).
    std::vector<double> face(n - 1);
    // Each face joins cell i to cell i + 1 at radius high[i], which is also low[i + 1].
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double r = high[i];
        // Centre-to-face logarithmic resistances of the two half cells, times 2 pi. The
        // conductance 2 pi / sum over pi becomes the 2 / sum below.
        double resistance =
            std::log(r / centre[i]) / conductivity[i] + std::log(centre[i + 1] / r) / conductivity[i + 1];
        // A contact counts only on a face whose radius equals a layer's inner radius exactly and
        // whose conductance is finite. A non-finite value adds no resistance, which is perfect
        // contact.
        for (const TSectionLayer& layer : section.Layers)
            if (layer.Inner == r && std::isfinite(layer.ContactConductance))
                resistance += 1.0 / (r * layer.ContactConductance);
        face[i] = 2.0 / resistance;
    }
    // A solid section has inner radius 0; a hollow one has the bore radius.
    const double outer = section.OuterRadius(), inner = section.Layers.front().Inner;
    // A section without a bore coefficient gets hb 0 and a bore conductance of 0, so no heat
    // crosses the bore.
    const double hb = section.BoreCoefficient.value_or(0.0);
    const double tb = section.BoreAmbientTemperature.value_or(0.0);
    // Bore face: the first half cell in series with the film 1/(inner hb), on the same scale as
    // the faces.
    const double bore = hb > 0.0 ? 2.0 / (std::log(centre[0] / inner) / conductivity[0] + 1.0 / (inner * hb)) : 0.0;

    std::vector<TReferenceRow> rows;
    const std::vector<TReportPoint> points = ReportPoints(line);
    // h, ta and surface belong to the segment being stepped. record reads them for the surface
    // temperature, so each is set before the segment's steps.
    double h = 0.0, ta = 0.0, surface = 0.0;
    auto record = [&] {
        TReferenceRow row{};
        double sum = 0.0, total = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += capacity[i] * temperature[i];
            total += capacity[i];
        }
        row.Mean = sum / total - Kelvin;
        // The surface face's flux q = surface (T last - ta) also crosses the film, whose
        // conductance over pi is 2 outer h. So the wall sits at ta + q / (2 outer h). With no film
        // it is the outer cell's value.
        row.Surface =
            (h > 0.0 ? ta + surface * (temperature[n - 1] - ta) / (2.0 * outer * h) : temperature[n - 1]) - Kelvin;
        if (inner == 0.0)
            row.Inner = temperature[0] - (temperature[1] - temperature[0]) / 8.0 - Kelvin;
        else if (hb > 0.0)
            row.Inner = tb + bore * (temperature[0] - tb) / (2.0 * inner * hb) - Kelvin;
        else
            row.Inner = temperature[0] - Kelvin;
        for (std::size_t k = 0; k < section.Layers.size(); ++k) {
            // Layer k owns cells first to end - 1, since each layer has exactly cellsPerLayer
            // cells.
            const auto first = k * static_cast<std::size_t>(cellsPerLayer);
            const auto end = first + static_cast<std::size_t>(cellsPerLayer);
            double layerSum = 0.0, layerTotal = 0.0;
            for (std::size_t i = first; i < end; ++i) {
                layerSum += capacity[i] * temperature[i];
                layerTotal += capacity[i];
            }
            row.LayerMeans.push_back(layerSum / layerTotal - Kelvin);
            // The outermost layer has no interface beyond it.
            if (k + 1 == section.Layers.size())
                continue;
            const std::size_t i = end - 1;
            const double r = high[i];
            // Flux over pi through the face between the layer's last cell and the next layer's
            // first.
            const double q = face[i] * (temperature[i + 1] - temperature[i]);
            // Each side's temperature steps from its cell centre by the flux times that half
            // cell's resistance. With a contact the two sides differ by the contact's drop.
            row.InterfaceInner.push_back(temperature[i] + q * std::log(r / centre[i]) / (2.0 * conductivity[i]) -
                                         Kelvin);
            row.InterfaceOuter.push_back(temperature[i + 1] -
                                         q * std::log(centre[i + 1] / r) / (2.0 * conductivity[i + 1]) - Kelvin);
        }
        rows.push_back(row);
    };
    // At the start the profile is the layers' own, no face's flux yet.
    record();
    // At the start no zone is active yet, so the surface is not computed through a film. The raw
    // outer cell temperature stands for it.
    rows.back().Inner = temperature.front() - Kelvin;
    rows.back().Surface = temperature.back() - Kelvin;
    // Each interface side takes its adjacent cell's own start, so a preheated copper layer and the
    // 200 C insulation stay distinct in this row.
    for (std::size_t k = 0; k + 1 < section.Layers.size(); ++k) {
        const std::size_t i = (k + 1) * static_cast<std::size_t>(cellsPerLayer) - 1;
        rows.back().InterfaceInner[k] = temperature[i] - Kelvin;
        rows.back().InterfaceOuter[k] = temperature[i + 1] - Kelvin;
    }
    // Tridiagonal system: sub-diagonal, diagonal, super-diagonal and right-hand side, rebuilt for
    // each step.
    std::vector<double> lower(n), diagonal(n), upper(n), right(n);
    for (std::size_t s = 0; s + 1 < points.size(); ++s) {
        // The stretch between points s and s + 1 is cooled by the zone of the later point.
        const TZone& zone = line.Zones[static_cast<std::size_t>(points[s + 1].Zone)];
        h = zone.HeatTransferCoefficient.Si;
        ta = zone.AmbientTemperature.Si;
        // Surface face: the outer half cell in series with the zone's film 1/(outer h).
        surface = 2.0 / (std::log(outer / centre[n - 1]) / conductivity[n - 1] + 1.0 / (outer * h));
        // A 6 m stretch at 0.1 m/s with 1500 steps gives dt = 60 / 1500 = 0.04 s.
        const double dt = (points[s + 1].Z - points[s].Z) / line.Wire.Speed.Si / steps;
        // A zone starts on the first stretch and wherever the zone changes between consecutive
        // points.
        const bool zoneStarts = s == 0 || points[s].Zone != points[s + 1].Zone;
        for (int k = 0; k < steps; ++k) {
            // At a zone's start the first step becomes two backward-Euler half steps. This damps
            // the sudden change of boundary that Crank-Nicolson alone would let ring through the
            // profile.
            for (int half = 0; half < (k == 0 && zoneStarts ? 2 : 1); ++half) {
                // theta 1/2, or 1 over half the step.
                const bool implicit = k == 0 && zoneStarts;
                const double span = implicit ? dt / 2.0 : dt, theta = implicit ? 1.0 : 0.5;
                for (std::size_t i = 0; i < n; ++i) {
                    // Cell 0's inner neighbour is the bore ambient through the bore conductance.
                    // The last cell's outer neighbour is the zone ambient through the surface
                    // conductance.
                    const double down = i > 0 ? face[i - 1] : bore;
                    const double up = i + 1 < n ? face[i] : surface;
                    const double outside = i + 1 < n ? temperature[i + 1] : ta;
                    const double inside = i > 0 ? temperature[i - 1] : tb;
                    // Net conductive inflow at the old temperatures, used for the explicit (1 -
                    // theta) part.
                    const double g = up * (outside - temperature[i]) + down * (inside - temperature[i]);
                    diagonal[i] = capacity[i] / span + theta * (up + down);
                    lower[i] = i > 0 ? -theta * down : 0.0;
                    upper[i] = i + 1 < n ? -theta * up : 0.0;
                    // The known ambient temperatures enter the right side with weight theta,
                    // because their cells' unknowns sit in the matrix.
                    right[i] = capacity[i] / span * temperature[i] + (1.0 - theta) * g +
                               theta * (i + 1 < n ? 0.0 : up * ta) + theta * (i > 0 ? 0.0 : down * tb);
                }
                // Thomas elimination without pivoting. Each diagonal exceeds its off-diagonals
                // because capacity/span is positive, so it does not break down.
                for (std::size_t i = 1; i < n; ++i) {
                    const double m = lower[i] / diagonal[i - 1];
                    diagonal[i] -= m * upper[i - 1];
                    right[i] -= m * right[i - 1];
                }
                // Back substitution from the outer cell inward.
                temperature[n - 1] = right[n - 1] / diagonal[n - 1];
                for (std::size_t i = n - 1; i-- > 0;)
                    temperature[i] = (right[i] - upper[i] * temperature[i + 1]) / diagonal[i];
            }
        }
        // One row per report point after the first.
        record();
    }
    return rows;
}

// Largest absolute departure of axis, surface and mean over the reference rows. It indexes
// result.Rows by the reference's count, so the result needs at least that many rows.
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

// A named line factory, so one loop can run every configuration.
struct TSectionCase {
    const char* Name;
    TLine (*Make)();
};

TLine InsulatedPipe() { return Pipe(std::nullopt); }
// Bore film of 5 W/(m2 K) to air at 60 C.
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
        // The reference is built only for lines the march accepts.
        ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
        // 600 cells per layer and 1500 steps per stretch between report points.
        const std::vector<TReferenceRow> reference = Reference(line, 600, 1500);
        ASSERT_EQ(result.Rows.size(), reference.size());
        for (std::size_t r = 0; r < reference.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_NEAR(result.Rows[r].Axis(), reference[r].Inner, line.Solver.Tolerance);
            EXPECT_NEAR(result.Rows[r].Surface(), reference[r].Surface, line.Solver.Tolerance);
            EXPECT_NEAR(result.Rows[r].Mean, reference[r].Mean, line.Solver.Tolerance);
        }
        // One interface per pair of neighbouring layers, and none for a single-material line.
        ASSERT_EQ(result.Interfaces.size(), line.Layers.empty() ? 0 : line.Layers.size() - 1);
        // From the first row on: at the start a shared interface node holds
        // its two layers' starts in one.
        double named = 0.0;
        for (std::size_t r = 1; r < reference.size(); ++r) {
            const TLineRow& row = result.Rows[r];
            ASSERT_EQ(row.LayerMeans.size(), reference[r].LayerMeans.size());
            for (std::size_t k = 0; k < row.LayerMeans.size(); ++k)
                named = std::max(named, std::fabs(row.LayerMeans[k] - reference[r].LayerMeans[k]));
            for (std::size_t k = 0; k < result.Interfaces.size(); ++k) {
                named =
                    std::max(named, std::fabs(row.Nodes[result.Interfaces[k].Inner] - reference[r].InterfaceInner[k]));
                named =
                    std::max(named, std::fabs(row.Nodes[result.Interfaces[k].Outer] - reference[r].InterfaceOuter[k]));
            }
        }
        // The named temperatures are not estimated: within the tolerance all the same.
        EXPECT_LT(named, line.Solver.Tolerance);
        for (std::size_t k = 0; k < result.Interfaces.size(); ++k) {
            // Both sides of interface k sit at layer k's outer radius.
            EXPECT_DOUBLE_EQ(result.NodeRadii[result.Interfaces[k].Inner], line.Layers[k].OuterDiameter->Si / 2.0);
            EXPECT_DOUBLE_EQ(result.NodeRadii[result.Interfaces[k].Outer], line.Layers[k].OuterDiameter->Si / 2.0);
            // One shared node exactly when the outer layer has no contact conductance. With one,
            // the two sides are separate nodes.
            EXPECT_EQ(result.Interfaces[k].Inner == result.Interfaces[k].Outer,
                      !line.Layers[k + 1].ContactConductance.has_value());
        }
        const double trueError = LargestDeparture(result, reference);
        std::printf("%s: named %.3g, true %.3g, estimate %.3g, layers %d, steps %lld\n", c.Name, named, trueError,
                    result.LargestError, result.Layers, static_cast<long long>(result.Steps));
        // The error estimate must lie within a factor of three of the true departure in either
        // direction.
        EXPECT_LT(trueError, 3.0 * result.LargestError);
        EXPECT_GT(trueError, result.LargestError / 3.0);
    }
}

} // namespace

namespace {

// A table that varies by a trifle sends the march by its nonlinear path on
// what is in effect the constant line.
TLine Nonlinear(TLine line)
{
    // The table maps 250 K and 750 K to k and k (1 + 1e-12). The march takes its table path while
    // the values stay in effect constant.
    auto vary = [](TMaterial& m) {
        m.ConductivityTable = {{250.0, 750.0}, {m.Conductivity.Si, m.Conductivity.Si * (1.0 + 1e-12)}};
    };
    // A single-material line varies its material. A layered line varies each layer's, leaving
    // line.Material as it is.
    if (line.Layers.empty())
        vary(line.Material);
    for (TLayer& layer : line.Layers)
        vary(layer.Material);
    return line;
}

TLine NonlinearAiredPipe() { return Nonlinear(AiredPipe()); }
TLine NonlinearCableWithContact() { return Nonlinear(CableWithContact()); }
TLine NonlinearPreheatedCable() { return Nonlinear(CableWithPreheatedCopper()); }

TEST(SectionMarch, TheNonlinearPathMeetsTheReferenceToo)
{
    const TSectionCase cases[] = {{"pipe, bore air at 60 C", NonlinearAiredPipe},
                                  {"cable, contact 2000 W/(m2 K)", NonlinearCableWithContact},
                                  {"cable, copper preheated to 120 C", NonlinearPreheatedCable}};
    for (const TSectionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLine line = c.Make();
        const TLineResult result = MarchLine(line);
        ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
        const std::vector<TReferenceRow> reference = Reference(line, 600, 1500);
        const double trueError = LargestDeparture(result, reference);
        std::printf("%s (nonlinear): true %.3g, estimate %.3g\n", c.Name, trueError, result.LargestError);
        // Besides matching the estimate, the true departure must itself stay within the tolerance.
        EXPECT_LT(trueError, line.Solver.Tolerance);
        EXPECT_LT(trueError, 3.0 * result.LargestError);
        EXPECT_GT(trueError, result.LargestError / 3.0);
    }
}

// A steel-like bar of 2 mm through water and air, and the same bar as two
// layers of its material, the inner to half its radius.
TLine SolidBar(const TMaterial& material)
{
    // A 2 mm bar from 400 C, 1 s in water and then 2 s in air at 0.5 m/s, tolerance 0.01.
    TLine line = BaseLine(0.002, 400.0, 0.5, {Zone("water", 0.5, 2000.0, 20.0), Zone("air", 1.0, 20.0, 25.0)}, 0.01);
    line.Material = material;
    return line;
}

TLine HalvedBar(const TMaterial& material)
{
    TLine line = SolidBar(material);
    // Core to 1 mm diameter, i.e. 0.5 mm radius, and shell to 2 mm, both of the same material.
    line.Layers = {Layer("core", material, 0.001), Layer("shell", material, 0.002)};
    return line;
}

TEST(SectionMarch, TwoAlikeLayersAnswerAsTheOneMaterial)
{
    const TMaterial steel = Material(45.0, 7850.0, 470.0);
    struct TCase {
        const char* Name;
        TMaterial Material;
        double Within;
    };
    TMaterial varying = steel;
    // Conductivity falls from 50 at 0 C to 30 W/(m K) at 1000 C.
    varying.ConductivityTable = {{273.15, 1273.15}, {50.0, 30.0}};
    // The nonlinear steppers take the same stages on the same volumes, the
    // solid's linearised where that misses by less than a share of each
    // step's change, the section's by Newton's method: they agree within a
    // tenth of the tolerance.
    const TCase cases[] = {{"constant", steel, 1e-9}, {"conductivity falling with temperature", varying, 1e-3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLineResult one = MarchLine(SolidBar(c.Material));
        const TLineResult two = MarchLine(HalvedBar(c.Material));
        ASSERT_EQ(one.Layers, two.Layers);
        ASSERT_EQ(one.Rows.size(), two.Rows.size());
        ASSERT_EQ(two.NodeRadii.size(), static_cast<std::size_t>(two.Layers) + 1);
        for (std::size_t j = 0; j < two.NodeRadii.size(); ++j)
            EXPECT_NEAR(two.NodeRadii[j], 0.001 * static_cast<double>(j) / two.Layers, 1e-15);
        for (std::size_t r = 0; r < one.Rows.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_NEAR(one.Rows[r].Axis(), two.Rows[r].Axis(), c.Within);
            EXPECT_NEAR(one.Rows[r].Surface(), two.Rows[r].Surface(), c.Within);
            EXPECT_NEAR(one.Rows[r].Mean, two.Rows[r].Mean, c.Within);
            // Each of the row's three error entries must agree as well.
            for (std::size_t q = 0; q < 3; ++q)
                EXPECT_NEAR(one.Rows[r].Error[q], two.Rows[r].Error[q], c.Within);
        }
    }
}

// The largest difference of axis, surface and mean over the rows.
double LargestChange(const TLineResult& a, const TLineResult& b)
{
    double largest = 0.0;
    for (std::size_t r = 0; r < a.Rows.size(); ++r)
        largest = std::max({largest, std::fabs(a.Rows[r].Axis() - b.Rows[r].Axis()),
                            std::fabs(a.Rows[r].Surface() - b.Rows[r].Surface()),
                            std::fabs(a.Rows[r].Mean - b.Rows[r].Mean)});
    return largest;
}

// Layer counts that double exactly with the layers, so that the grid is
// refined alike in every layer.
int DoublingLayers(const TSection& section)
{
    // Searches upward from 24 for the first total whose per-layer interval counts exactly double
    // and quadruple when the total does. The loop returns only when it finds one.
    for (int layers = 24;; ++layers) {
        const std::vector<int> base = LayerIntervals(section, layers);
        bool doubles = true;
        for (int factor : {2, 4}) {
            const std::vector<int> finer = LayerIntervals(section, factor * layers);
            for (std::size_t k = 0; k < base.size(); ++k)
                doubles = doubles && finer[k] == factor * base[k];
        }
        if (doubles)
            return layers;
    }
}

TEST(SectionMarch, SecondOrderAcrossTheRadiusAndAlongThePathOnTheComposite)
{
    for (const TSectionCase& c : {TSectionCase{"cable, contact", CableWithContact},
                                  TSectionCase{"cable, contact, nonlinear", NonlinearCableWithContact},
                                  TSectionCase{"pipe, bore air", AiredPipe}}) {
        SCOPED_TRACE(c.Name);
        const TLine line = c.Make();
        const TMarchPoints marchPoints = MarchPoints(line);
        const std::vector<TReportPoint>& points = marchPoints.Points;
        // The table's rows alone: between them lie the parts of each zone's
        // start, where the profile is too steep for the coarser grids.
        auto march = [&](int layers, std::int64_t steps) {
            // Every stretch between points gets the same number of steps.
            TLineResult result =
                MarchAccurate(line, points, {layers, std::vector<std::int64_t>(points.size() - 1, steps)}, false);
            std::vector<TLineRow> rows;
            // Keeps only the rows listed in marchPoints.Rows.
            for (const std::size_t r : marchPoints.Rows)
                rows.push_back(result.Rows[r]);
            result.Rows = rows;
            return result;
        };
        const int layers = DoublingLayers(std::get<TSection>(SectionOf(line)));
        // Across the radius, on steps fine enough that the path's error is far below.
        const std::int64_t fine = 400;
        // Ratio of successive changes as the layers double. At second order each halving quarters
        // the change, e.g. 0.04 then 0.01 gives 4 and log2 of 2.
        const double radial = LargestChange(march(layers, fine), march(2 * layers, fine)) /
                              LargestChange(march(2 * layers, fine), march(4 * layers, fine));
        EXPECT_NEAR(std::log2(radial), 2.0, 0.25);
        // Along the path, on the finest layers.
        const double axial = LargestChange(march(4 * layers, 8), march(4 * layers, 16)) /
                             LargestChange(march(4 * layers, 16), march(4 * layers, 32));
        EXPECT_NEAR(std::log2(axial), 2.0, 0.25);
        std::printf("%s: radial order %.3f, axial order %.3f\n", c.Name, std::log2(radial), std::log2(axial));
    }
}

// A radiating, cooling cable of PE whose conductivity and specific heat
// change with temperature: every zone's heat out matches its change of
// enthalpy.
TEST(SectionMarch, EachZoneOfALayeredLineBalancesItsHeat)
{
    // Adds radiation in the air zone and makes PE's conductivity (0.45 to 0.3) and specific heat
    // (1900 to 2600) vary between 20 C and 200 C.
    TLine radiating = CableWithContact();
    radiating.Zones[1].Emissivity = Si(0.9, TQuantityKind::Emissivity);
    TMaterial& pe = radiating.Layers[1].Material;
    pe.ConductivityTable = {{293.15, 473.15}, {0.45, 0.3}};
    pe.SpecificHeatTable = {{293.15, 473.15}, {1900.0, 2600.0}};
    TLine bore = AiredPipe();
    const struct {
        const char* Name;
        TLine Line;
        double Within;
    } cases[] = {{"linear cable", CableWithContact(), 1e-10},
                 {"linear pipe, bore air", bore, 1e-10},
                 {"nonlinear radiating cable", radiating, 1e-7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLineResult result = MarchLine(c.Line);
        ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
        for (const TZoneBalance& zone : result.Zones) {
            // Each zone's heat out and change of enthalpy must close within the bound. The
            // nonlinear case gets a looser 1e-7.
            EXPECT_LT(zone.Closure, c.Within);
            // Nonzero convection keeps a zone that exchanged no heat from passing trivially.
            EXPECT_GT(std::fabs(zone.Convection), 0.0);
        }
    }
}

} // namespace

namespace {

// The coefficient's correlation reads the outer diameter: a layered line
// that leaves the wire's diameter to its layers answers as one that gives it.
TEST(SectionMarch, ALayeredLineWithoutItsDiameterTakesTheLayers)
{
    TLine given = Cable();
    // In the air zone the coefficient comes from the natural-convection model, which reads the
    // outer diameter.
    given.Zones[1].CoefficientModel = TCoefficientModel::NaturalConvection;
    TLine left = given;
    // Leaves the wire diameter as an empty quantity.
    left.Wire.Diameter = TQuantity{};
    const TLineResult a = MarchLine(given), b = MarchLine(left);
    ASSERT_EQ(a.Outcome, TLineOutcome::WithinTolerance);
    ASSERT_EQ(a.Rows.size(), b.Rows.size());
    for (std::size_t r = 0; r < a.Rows.size(); ++r)
        EXPECT_EQ(a.Rows[r].Nodes, b.Rows[r].Nodes);
    // The correlation must give the air zone a low coefficient above 5 W/(m2 K).
    EXPECT_GT(a.Zones[1].CoefficientLow, 5.0);
}

} // namespace
