/*
 * Checks the multilayer section's series solution (TSectionExact and its modes, TSectionModes)
 * against an independent finite-volume march of the same section. TVolumeRun marches the cells
 * zone after zone, VolumeRecord keeps its quantities after every step, and Refined combines two
 * such records by Richardson's rule into the reference that the parameterised suite compares at
 * chosen times. Distance along the line and time are tied by the one Speed, and a record's entry s
 * holds the state at time (s + 1)·dt, so every index into a record is derived from that. Further
 * tests hold the series to the single-layer line series, to one layer split in two, to a section
 * read from a TLine, to the inputs it refuses, to a complete set of modes, to the heat an
 * insulated section keeps, and to rows that do not converge.
 */
#include "line/SectionExact.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineExact.h"

namespace {

// Every Celsius input is shifted by this, so the volume run and the series both work in kelvin.
constexpr double Kelvin = 273.15;

// Constant properties in SI; the order is density, specific heat, conductivity, so the last
// argument of each material below is its conductivity.
TMaterial MaterialOf(double density, double specificHeat, double conductivity)
{
    TMaterial material;
    material.Density = QuantityFromSi(density, TQuantityKind::Density);
    material.SpecificHeat = QuantityFromSi(specificHeat, TQuantityKind::SpecificHeat);
    material.Conductivity = QuantityFromSi(conductivity, TQuantityKind::Conductivity);
    return material;
}

// A material named Pipe; PipeSection builds the pipe's section from it.
const TMaterial Pipe = MaterialOf(950, 2000, 0.4);
const TMaterial Copper = MaterialOf(8960, 385, 400);
const TMaterial Polyethylene = MaterialOf(950, 2300, 0.4);
const TMaterial Pvc = MaterialOf(1400, 1000, 0.19);

// Radii in metres and the start in Celsius, stored in kelvin. The default infinite contact
// conductance means perfect contact, which Between leaves out through its isfinite check.
TSectionLayer Layer(const TMaterial& material, double inner, double outer, double initialCelsius,
                    double contact = std::numeric_limits<double>::infinity())
{
    return {"", material, inner, outer, initialCelsius + Kelvin, contact};
}

// A single wall from radius 40 to 55 mm starting at 200 C. With no coefficient the bore stays
// unset, which the volume run reads as an insulated bore; with one, the bore's ambient is 60 C.
TSection PipeSection(std::optional<double> boreCoefficient)
{
    TSection section;
    section.Layers = {Layer(Pipe, 0.040, 0.055, 200)};
    if (boreCoefficient) {
        section.BoreCoefficient = *boreCoefficient;
        section.BoreAmbientTemperature = 60 + Kelvin;
    }
    return section;
}

// Radii 1, 2 and 2.6 mm. The contact sits on the polyethylene layer and so acts at the
// copper/polyethylene face, because Between takes the conductance of the layer outside a face.
TSection Cable(double contact, double copperCelsius)
{
    TSection section;
    section.Layers = {Layer(Copper, 0.0, 0.001, copperCelsius), Layer(Polyethylene, 0.001, 0.002, 200, contact),
                      Layer(Pvc, 0.002, 0.0026, 200)};
    return section;
}

// An implicit finite-volume run of the same section, independent of the
// series: cells of equal width in each layer, conductances of the exact
// cylindrical form ln(r2 / r1) / k between centres, contacts and surfaces
// in series, Crank-Nicolson after four backward-Euler half steps. Records
// the series' quantities at every step.
class TVolumeRun {
public:
    // Cells are made layer by layer from the inside out, so cell order is radial order and every
    // layer boundary falls on a cell face; for example, the 15 mm pipe wall with 60 cells gives
    // 0.25 mm cells. Each cell starts at its own layer's initial temperature, so the starting
    // profile can jump at a face.
    TVolumeRun(const TSection& section, int cellsPerLayer) : section_(section)
    {
        for (std::size_t k = 0; k < section.Layers.size(); ++k) {
            const TSectionLayer& layer = section.Layers[k];
            for (int j = 0; j < cellsPerLayer; ++j) {
                const double a = layer.Inner + (layer.Outer - layer.Inner) * j / cellsPerLayer;
                const double b = layer.Inner + (layer.Outer - layer.Inner) * (j + 1) / cellsPerLayer;
                cells_.push_back({a, b, (a + b) / 2, k});
                temperature_.push_back(layer.InitialTemperature);
            }
        }
    }

    // Marches time (s) under the outer coefficient and ambient in steps of dt.
    void March(double time, double dt, double coefficient, double ambient, std::vector<TSectionExactValues>* record)
    {
        // Rounded rather than truncated, so 1200 / 0.05 still gives 24000 steps despite floating
        // error; a time that is not a multiple of dt is rounded to the nearest step.
        const auto steps = static_cast<int>(std::lround(time / dt));
        for (int s = 0; s < steps; ++s) {
            // started_ outlives each call, so the backward-Euler start happens only over the first
            // four steps of the whole run and not again when a new zone begins. Fully implicit
            // steps damp the oscillation that Crank-Nicolson leaves at the start's jumps.
            if (started_ < 4) {
                Step(dt / 2, coefficient, ambient, 1.0);
                Step(dt / 2, coefficient, ambient, 1.0);
                ++started_;
            } else {
                Step(dt, coefficient, ambient, 0.5);
            }
            // One entry per full step, so entry s is the state at (s + 1)·dt from the start;
            // Refined, AgreeThroughTheLine and the peak test all rely on this.
            if (record)
                record->push_back(Values(coefficient, ambient));
        }
    }

    TSectionExactValues Values(double coefficient, double ambient) const
    {
        TSectionExactValues values;
        const std::size_t n = cells_.size();
        const TSectionLayer& first = section_.Layers.front();
        const TSectionLayer& last = section_.Layers.back();
        // The surfaces' temperatures from the flow through the half cell.
        const double innerResistance = Half(0, first.Inner);
        const double bore = BoreCoefficient();
        // A solid core has no face, so its axis is extrapolated. An uncooled bore carries no flow
        // through the half cell, so the face equals the cell. Otherwise the drop to the bore's
        // ambient is split in proportion to the two resistances.
        values.Bore = first.Inner == 0.0 || bore == 0.0
                          ? (first.Inner == 0.0 ? Extrapolated() : temperature_[0])
                          : temperature_[0] - (temperature_[0] - BoreAmbient()) * innerResistance /
                                                  (innerResistance + 1 / (first.Inner * bore));
        const double outerResistance = Half(n - 1, last.Outer);
        // The same split at the outer face: when the half cell's resistance equals the film's, the
        // surface lies halfway between the last cell and the ambient. With no coefficient there is
        // no flow, so the surface is the last cell's value.
        values.Surface = coefficient == 0.0
                             ? temperature_[n - 1]
                             : temperature_[n - 1] - (temperature_[n - 1] - ambient) * outerResistance /
                                                         (outerResistance + 1 / (last.Outer * coefficient));
        // The means are weighted by r_o² − r_i², the area without its π, which cancels in each
        // division.
        values.LayerMeans.assign(section_.Layers.size(), 0.0);
        std::vector<double> areas(section_.Layers.size(), 0.0);
        double total = 0.0, area = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double cellArea = cells_[i].Outer * cells_[i].Outer - cells_[i].Inner * cells_[i].Inner;
            values.LayerMeans[cells_[i].Layer] += cellArea * temperature_[i];
            areas[cells_[i].Layer] += cellArea;
            total += cellArea * temperature_[i];
            area += cellArea;
        }
        // Each layer has cellsPerLayer cells, so no layer's area is zero here provided
        // cellsPerLayer is at least one.
        for (std::size_t k = 0; k < areas.size(); ++k)
            values.LayerMeans[k] /= areas[k];
        values.Mean = total / area;
        // One entry per adjacent pair of layers, inside out. The flow through the face fixes each
        // side's value, and the two sides differ by flow/(r·contact), which is zero for perfect
        // contact.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (cells_[i].Layer == cells_[i + 1].Layer)
                continue;
            const double face = cells_[i].Outer;
            const double flow = (temperature_[i] - temperature_[i + 1]) / Between(i);
            values.Interfaces.push_back(
                {temperature_[i] - flow * Half(i, face), temperature_[i + 1] + flow * Half(i + 1, face)});
        }
        return values;
    }

private:
    // Radii of the cell's faces and centre, and the index of the layer it belongs to in
    // section_.Layers.
    struct Cell {
        double Inner, Outer, Centre;
        std::size_t Layer;
    };
    double Conductivity(std::size_t i) const { return section_.Layers[cells_[i].Layer].Material.Conductivity.Si; }
    // The resistance (per radian) from cell i's centre to radius r.
    double Half(std::size_t i, double r) const { return std::fabs(std::log(r / cells_[i].Centre)) / Conductivity(i); }
    // Two half cells in series, plus the contact resistance 1/(r·h_c) where the face divides
    // layers and the outer layer's conductance is finite.
    double Between(std::size_t i) const
    {
        const double face = cells_[i].Outer;
        double resistance = Half(i, face) + Half(i + 1, face);
        const TSectionLayer& outside = section_.Layers[cells_[i + 1].Layer];
        if (cells_[i].Layer != cells_[i + 1].Layer && std::isfinite(outside.ContactConductance))
            resistance += 1 / (face * outside.ContactConductance);
        return resistance;
    }
    // Zero for a solid section or an unset coefficient; zero switches the bore term off in both
    // Step and Values.
    double BoreCoefficient() const { return section_.Hollow() ? section_.BoreCoefficient.value_or(0.0) : 0.0; }
    // Read only where the bore coefficient is nonzero.
    double BoreAmbient() const { return section_.BoreAmbientTemperature.value_or(0.0); }
    // The axis of a solid core from the first two cells, the profile even in r.
    double Extrapolated() const
    {
        const double r0 = cells_[0].Centre, r1 = cells_[1].Centre;
        return (temperature_[0] * r1 * r1 - temperature_[1] * r0 * r0) / (r1 * r1 - r0 * r0);
    }

    // One step of dt, implicit with weight theta.
    void Step(double dt, double coefficient, double ambient, double theta)
    {
        const std::size_t n = cells_.size();
        std::vector<double> lower(n, 0.0), diagonal(n, 0.0), upper(n, 0.0), right(n, 0.0), flow(n, 0.0);
        std::vector<double> conductance(n, 0.0); // between i and i + 1
        for (std::size_t i = 0; i + 1 < n; ++i)
            conductance[i] = 1 / Between(i);
        const double bore = BoreCoefficient();
        const double boreConductance =
            section_.Hollow() && bore > 0.0 ? 1 / (Half(0, cells_[0].Inner) + 1 / (cells_[0].Inner * bore)) : 0.0;
        const double outerConductance =
            coefficient > 0.0 ? 1 / (Half(n - 1, cells_[n - 1].Outer) + 1 / (cells_[n - 1].Outer * coefficient)) : 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const TSectionLayer& layer = section_.Layers[cells_[i].Layer];
            // The area per radian is (r_o² − r_i²)/2, which keeps the heat capacity on the same
            // per-radian footing as the conductances.
            const double capacity = layer.Material.Density.Si * layer.Material.SpecificHeat.Si *
                                    (cells_[i].Outer * cells_[i].Outer - cells_[i].Inner * cells_[i].Inner) / 2 / dt;
            // Net inflow at the old temperatures, used in the explicit (1 − θ) part.
            double explicitFlow = 0.0;
            // Sum of this cell's conductances, neighbours and films alike; it becomes the implicit
            // part of the diagonal.
            double sink = 0.0;
            if (i > 0) {
                lower[i] = -theta * conductance[i - 1];
                sink += conductance[i - 1];
                explicitFlow += conductance[i - 1] * (temperature_[i - 1] - temperature_[i]);
            }
            if (i + 1 < n) {
                upper[i] = -theta * conductance[i];
                sink += conductance[i];
                explicitFlow += conductance[i] * (temperature_[i + 1] - temperature_[i]);
            }
            double source = 0.0;
            if (i == 0 && boreConductance > 0.0) {
                sink += boreConductance;
                source += boreConductance * BoreAmbient();
                explicitFlow += boreConductance * (BoreAmbient() - temperature_[i]);
            }
            if (i + 1 == n && outerConductance > 0.0) {
                sink += outerConductance;
                source += outerConductance * ambient;
                explicitFlow += outerConductance * (ambient - temperature_[i]);
            }
            // The diagonal exceeds the sum of the off-diagonal magnitudes by the capacity, so the
            // elimination below runs without pivoting.
            diagonal[i] = capacity + theta * sink;
            right[i] = capacity * temperature_[i] + (1 - theta) * explicitFlow + theta * source;
        }
        // Thomas.
        for (std::size_t i = 1; i < n; ++i) {
            const double factor = lower[i] / diagonal[i - 1];
            diagonal[i] -= factor * upper[i - 1];
            right[i] -= factor * right[i - 1];
        }
        temperature_[n - 1] = right[n - 1] / diagonal[n - 1];
        // i-- > 0 runs i from n − 2 down to 0 without wrapping the unsigned index below zero.
        for (std::size_t i = n - 1; i-- > 0;)
            temperature_[i] = (right[i] - upper[i] * temperature_[i + 1]) / diagonal[i];
    }

    // The section is held by value, so the run does not depend on the caller's object staying
    // alive.
    TSection section_;
    std::vector<Cell> cells_;
    std::vector<double> temperature_;
    // Counts start-up steps across every March call on this run.
    int started_ = 0;
};

// A zone given by its duration in seconds, W/(m²·K) and Celsius; ExactZones turns the duration
// into a length.
struct TZoneRun {
    double Time, Coefficient, AmbientCelsius;
};

// The finite-volume quantities after every step through the zones, on a
// grid of cells per layer and step dt.
std::vector<TSectionExactValues> VolumeRecord(const TSection& section, const std::vector<TZoneRun>& zones, int cells,
                                              double dt)
{
    // One run serves all the zones, so each zone starts from the field the previous zone left.
    TVolumeRun run(section, cells);
    std::vector<TSectionExactValues> record;
    for (const TZoneRun& zone : zones)
        run.March(zone.Time, dt, zone.Coefficient, zone.AmbientCelsius + Kelvin, &record);
    return record;
}

// Both records second order in space and time: Richardson's combination of a
// grid and step with the one twice as fine, at the coarse record's steps.
std::vector<TSectionExactValues> Refined(const TSection& section, const std::vector<TZoneRun>& zones, int cells,
                                         double dt)
{
    // With second-order error E on the coarse grid and E/4 on the fine one, (4f − c)/3 removes it.
    // Fine entry 2s + 1 is at (2s + 2)·dt/2 = (s + 1)·dt, the time of coarse entry s.
    const std::vector<TSectionExactValues> coarse = VolumeRecord(section, zones, cells, dt);
    const std::vector<TSectionExactValues> fine = VolumeRecord(section, zones, 2 * cells, dt / 2);
    const auto mix = [](double c, double f) { return (4 * f - c) / 3; };
    // Copied from coarse so that the per-layer and per-interface vectors already have their sizes.
    std::vector<TSectionExactValues> refined = coarse;
    for (std::size_t s = 0; s < coarse.size(); ++s) {
        const TSectionExactValues& c = coarse[s];
        const TSectionExactValues& f = fine[2 * s + 1];
        TSectionExactValues& r = refined[s];
        r.Bore = mix(c.Bore, f.Bore);
        r.Surface = mix(c.Surface, f.Surface);
        r.Mean = mix(c.Mean, f.Mean);
        for (std::size_t k = 0; k < c.LayerMeans.size(); ++k)
            r.LayerMeans[k] = mix(c.LayerMeans[k], f.LayerMeans[k]);
        for (std::size_t k = 0; k < c.Interfaces.size(); ++k)
            r.Interfaces[k] = {mix(c.Interfaces[k].Inside, f.Interfaces[k].Inside),
                               mix(c.Interfaces[k].Outside, f.Interfaces[k].Outside)};
    }
    return refined;
}

// ExactZones therefore turns 1200 s into 120 m, and At(time·Speed) reads the series at a given
// time.
constexpr double Speed = 0.1; // m/s: a metre of line is 10 s

std::vector<TSectionExactZone> ExactZones(const std::vector<TZoneRun>& zones)
{
    std::vector<TSectionExactZone> exact;
    for (const TZoneRun& zone : zones)
        exact.push_back({zone.Time * Speed, zone.Coefficient, zone.AmbientCelsius + Kelvin});
    return exact;
}

// The ASSERTs return only from this helper, so a failed check skips the remaining quantities at
// that time but not the later times.
void ExpectNear(const TSectionExactValues& exact, const TSectionExactValues& reference, double tolerance,
                const std::string& where)
{
    SCOPED_TRACE(where);
    ASSERT_TRUE(exact.Converged);
    EXPECT_NEAR(exact.Bore, reference.Bore, tolerance);
    EXPECT_NEAR(exact.Surface, reference.Surface, tolerance);
    EXPECT_NEAR(exact.Mean, reference.Mean, tolerance);
    ASSERT_EQ(exact.LayerMeans.size(), reference.LayerMeans.size());
    for (std::size_t k = 0; k < exact.LayerMeans.size(); ++k)
        EXPECT_NEAR(exact.LayerMeans[k], reference.LayerMeans[k], tolerance) << "layer " << k + 1;
    ASSERT_EQ(exact.Interfaces.size(), reference.Interfaces.size());
    for (std::size_t k = 0; k < exact.Interfaces.size(); ++k) {
        EXPECT_NEAR(exact.Interfaces[k].Inside, reference.Interfaces[k].Inside, tolerance) << "interface " << k + 1;
        EXPECT_NEAR(exact.Interfaces[k].Outside, reference.Interfaces[k].Outside, tolerance) << "interface " << k + 1;
    }
}

// Times must be at least one Step, since index round(time/Step) − 1 would otherwise wrap; at()
// then throws rather than reading past the record.
struct TReferenceCase {
    const char* Name;
    TSection Section;
    std::vector<TZoneRun> Zones;
    int Cells;                 // per layer, coarse
    double Step;               // s, coarse
    std::vector<double> Times; // s, multiples of Step
    double Tolerance;          // K
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const TReferenceCase& c, std::ostream* out) { *out << c.Name; }

class SectionAgainstVolumes : public testing::TestWithParam<TReferenceCase> {};

// The series against the refined finite-volume run at times from the
// start's steep profile to near steady.
TEST_P(SectionAgainstVolumes, AgreeThroughTheLine)
{
    const TReferenceCase& c = GetParam();
    const std::vector<TSectionExactValues> reference = Refined(c.Section, c.Zones, c.Cells, c.Step);
    TSectionExact exact(c.Section, ExactZones(c.Zones), Speed);
    for (const double time : c.Times) {
        // For example, t = 2 s with a 0.05 s step reads entry 39, and t = 0.05 s with a 0.002 s
        // step reads entry 24.
        const auto step = static_cast<std::size_t>(std::lround(time / c.Step)) - 1;
        ExpectNear(exact.At(time * Speed), reference.at(step), c.Tolerance, "t = " + std::to_string(time) + " s");
    }
}

// The names become test names, so they must be unique identifiers. PipeOutOfTheWater's 300 and 301
// s straddle the change of zone, and CablePreheatedCopper starts with a 80 K jump at the copper
// face.
INSTANTIATE_TEST_SUITE_P(
    Sections, SectionAgainstVolumes,
    testing::Values(
        TReferenceCase{"PipeInsulatedBore",
                       PipeSection(std::nullopt),
                       {{1200, 1000, 20}},
                       60,
                       0.05,
                       {2, 30, 150, 600, 1200},
                       1e-3},
        TReferenceCase{"PipeWarmBoreAir", PipeSection(5.0), {{6000, 1000, 20}}, 60, 0.1, {3, 60, 600, 6000}, 2e-4},
        TReferenceCase{"CablePerfectContact",
                       Cable(std::numeric_limits<double>::infinity(), 200),
                       {{40, 500, 20}},
                       40,
                       0.002,
                       {0.05, 0.5, 4, 40},
                       2e-4},
        TReferenceCase{
            "CableContactUnderCopper", Cable(2000, 200), {{40, 500, 20}}, 40, 0.002, {0.05, 0.5, 4, 40}, 2e-4},
        TReferenceCase{"CablePreheatedCopper",
                       Cable(std::numeric_limits<double>::infinity(), 120),
                       {{40, 500, 20}},
                       40,
                       0.002,
                       {0.05, 0.5, 4, 40},
                       2e-4},
        TReferenceCase{"PipeOutOfTheWater",
                       PipeSection(std::nullopt),
                       {{300, 1000, 20}, {900, 10, 30}},
                       60,
                       0.05,
                       {300, 301, 320, 600, 1200},
                       1e-3}),
    [](const testing::TestParamInfo<TReferenceCase>& param) { return std::string(param.param.Name); });

// Out of the water the outer wall warms again from the heat still inside,
// to a peak that both find at the same time and temperature.
TEST(SectionExact, OuterWallPeakOutOfTheWater)
{
    const std::vector<TZoneRun> zones{{300, 1000, 20}, {900, 10, 30}};
    const TSection section = PipeSection(std::nullopt);
    const double dt = 0.05;
    const std::vector<TSectionExactValues> reference = Refined(section, zones, 60, dt);
    // Entry 6000 is 300.05 s, the first step out of the water. The strict > keeps the first of
    // equal maxima.
    std::size_t peak = static_cast<std::size_t>(300 / dt);
    for (std::size_t s = peak; s < reference.size(); ++s)
        if (reference[s].Surface > reference[peak].Surface)
            peak = s;
    // The peak must lie well into the second zone and short of the record's end, so that both of
    // its neighbours exist.
    ASSERT_GT(peak, static_cast<std::size_t>(300 / dt) + 10);
    ASSERT_LT(peak + 10, reference.size());
    // The parabola through the peak's step and its neighbours.
    const double before = reference[peak - 1].Surface, at = reference[peak].Surface,
                 after = reference[peak + 1].Surface;
    // Vertex of the parabola through three equally spaced points, in steps from the middle one.
    // For example, 1, 2 and 1.5 give an offset of 1/6 and a peak of 2 + 0.5/6/4 ≈ 2.0208.
    const double offset = (before - after) / (2 * (before - 2 * at + after));
    // The + 1 is there because entry s is time (s + 1)·dt.
    const double referenceTime = (static_cast<double>(peak + 1) + offset) * dt;
    const double referencePeak = at - (before - after) * offset / 4;

    TSectionExact exact(section, ExactZones(zones), Speed);
    const auto surface = [&](double time) { return exact.At(time * Speed).Surface; };
    // Golden section on the series itself.
    double low = referenceTime - 50, high = referenceTime + 50;
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    while (high - low > 1e-4) {
        const double left = high - ratio * (high - low), right = low + ratio * (high - low);
        (surface(left) < surface(right) ? low : high) = surface(left) < surface(right) ? left : right;
    }
    const double exactTime = (low + high) / 2;
    EXPECT_NEAR(surface(exactTime), referencePeak, 2e-4);
    EXPECT_NEAR(exactTime, referenceTime, 0.5);
    // Entry 5999 is 300 s, the end of the water, so the rewarming must exceed 20 K.
    EXPECT_GT(referencePeak - reference[static_cast<std::size_t>(300 / dt) - 1].Surface, 20.0);
}

// The zones' ambients are already in kelvin and pass straight through; the 0.01 m diameter gives a
// 5 mm radius.
TLine SolidLine(const std::vector<TSectionExactZone>& zones)
{
    TLine line;
    line.Wire.Diameter = QuantityFromSi(0.01, TQuantityKind::Length);
    line.Wire.InitialTemperature = QuantityFromSi(400 + Kelvin, TQuantityKind::Temperature);
    line.Wire.Speed = QuantityFromSi(0.02, TQuantityKind::Speed);
    line.Material = MaterialOf(7850, 490, 45);
    for (std::size_t k = 0; k < zones.size(); ++k)
        line.Zones.push_back(
            ConvectiveZone("zone " + std::to_string(k + 1), QuantityFromSi(zones[k].Length, TQuantityKind::Length),
                           QuantityFromSi(zones[k].Coefficient, TQuantityKind::HeatTransferCoefficient),
                           QuantityFromSi(zones[k].Ambient, TQuantityKind::Temperature)));
    return line;
}

// A solid section of one material is the line as it always was: the series
// of LineExact, J0 alone in each zone, projected at each zone's end.
TEST(SectionExact, OneSolidLayerIsTheLinesSeries)
{
    // The zones end at 0.5, 1.5, 1.8 and 2.4 m. The third has no convection, and the points
    // include those ends and one just past 1.8.
    const TLine line =
        SolidLine({{0.5, 800, 20 + Kelvin}, {1.0, 15, 25 + Kelvin}, {0.3, 0, 25 + Kelvin}, {0.6, 3000, 15 + Kelvin}});
    TLineExact reference(line);
    TSectionExact exact(line);
    for (const double z : {0.01, 0.2, 0.5, 0.9, 1.5, 1.6, 1.8, 1.81, 2.0, 2.4}) {
        SCOPED_TRACE("z = " + std::to_string(z));
        const TLineExactValues expected = reference.At(z);
        const TSectionExactValues values = exact.At(z);
        ASSERT_TRUE(values.Converged && expected.Converged);
        EXPECT_NEAR(values.Bore, expected.Axis, 1e-9);
        EXPECT_NEAR(values.Surface, expected.Surface, 1e-9);
        EXPECT_NEAR(values.Mean, expected.Mean, 1e-9);
        EXPECT_NEAR(values.LayerMeans[0], expected.Mean, 1e-9);
        // The series takes a radius in metres and the line's series a fraction of the radius, so 3
        // mm of 5 mm is 0.6.
        EXPECT_NEAR(*exact.TemperatureAt(z, 0.003), *reference.TemperatureAtRadius(z, 0.6), 1e-9);
    }
}

// The same material split in two at a radius, in perfect contact, is the
// one layer: the interface's two sides both the one layer's temperature
// there.
TEST(SectionExact, IdenticalLayersAreOneLayer)
{
    struct TSplit {
        TSection Whole;
        std::size_t Layer;
        double Radius;
    };
    TSection cable = Cable(std::numeric_limits<double>::infinity(), 200);
    TSection warmBore = PipeSection(5.0);
    // Splits of the pipe wall, the polyethylene and the copper core, the last at 0.4 mm of its 1
    // mm.
    for (const TSplit& split : {TSplit{warmBore, 0, 0.047}, TSplit{cable, 1, 0.0015}, TSplit{cable, 0, 0.0004}}) {
        TSection parted = split.Whole;
        // The copy keeps the whole layer's contact, which is infinite in all three sections, so
        // the new face is in perfect contact.
        TSectionLayer outer = parted.Layers[split.Layer];
        parted.Layers[split.Layer].Outer = split.Radius;
        outer.Inner = split.Radius;
        parted.Layers.insert(parted.Layers.begin() + static_cast<std::ptrdiff_t>(split.Layer) + 1, outer);
        const std::vector<TSectionExactZone> zones{{2.0, 500, 20 + Kelvin}, {3.0, 8, 40 + Kelvin}};
        TSectionExact whole(split.Whole, zones, Speed);
        TSectionExact exact(parted, zones, Speed);
        for (const double z : {0.05, 1.0, 2.0, 2.3, 5.0}) {
            SCOPED_TRACE("split at " + std::to_string(split.Radius) + ", z = " + std::to_string(z));
            const TSectionExactValues expected = whole.At(z);
            const TSectionExactValues values = exact.At(z);
            ASSERT_TRUE(values.Converged && expected.Converged);
            EXPECT_NEAR(values.Bore, expected.Bore, 1e-9);
            EXPECT_NEAR(values.Surface, expected.Surface, 1e-9);
            EXPECT_NEAR(values.Mean, expected.Mean, 1e-9);
            const double at = *whole.TemperatureAt(z, split.Radius);
            // Faces are numbered inside out, one per pair of layers, so the new face is index
            // split.Layer.
            EXPECT_NEAR(values.Interfaces[split.Layer].Inside, at, 1e-9);
            EXPECT_NEAR(values.Interfaces[split.Layer].Outside, at, 1e-9);
        }
    }
}

// A line's layers and bore read through SectionOf: the same series as the
// section written out.
TEST(SectionExact, ReadsTheLinesSection)
{
    TLine line = SolidLine({{1.0, 500, 20 + Kelvin}, {2.0, 10, 30 + Kelvin}});
    line.Wire.Diameter = QuantityFromSi(0.0052, TQuantityKind::Length);
    line.Wire.InitialTemperature = QuantityFromSi(200 + Kelvin, TQuantityKind::Temperature);
    line.Wire.Speed = QuantityFromSi(Speed, TQuantityKind::Speed);
    line.Wire.Bore = QuantityFromSi(0.0008, TQuantityKind::Length);
    line.BoreSurface = TBoreSurface{QuantityFromSi(5, TQuantityKind::HeatTransferCoefficient),
                                    QuantityFromSi(60 + Kelvin, TQuantityKind::Temperature)};
    // The section written below matches this line: the 0.8 mm bore as inner radius 0.4 mm, the 4
    // mm diameter as radius 2 mm, and 0.6 mm as the PVC from 2 to 2.6 mm. The PVC starts at the
    // wire's 200 C and has a 2000 contact.
    TLayer inner{"PE",
                 Polyethylene,
                 QuantityFromSi(0.004, TQuantityKind::Length),
                 std::nullopt,
                 QuantityFromSi(120 + Kelvin, TQuantityKind::Temperature),
                 std::nullopt};
    TLayer outer{"PVC",        Pvc,
                 std::nullopt, QuantityFromSi(0.0006, TQuantityKind::Length),
                 std::nullopt, QuantityFromSi(2000, TQuantityKind::HeatTransferCoefficient)};
    line.Layers = {inner, outer};
    TSection section;
    section.Layers = {Layer(Polyethylene, 0.0004, 0.002, 120), Layer(Pvc, 0.002, 0.0026, 200, 2000)};
    section.BoreCoefficient = 5;
    section.BoreAmbientTemperature = 60 + Kelvin;
    TSectionExact fromLine(line);
    TSectionExact written(section, {{1.0, 500, 20 + Kelvin}, {2.0, 10, 30 + Kelvin}}, Speed);
    for (const double z : {0.1, 1.0, 2.5}) {
        const TSectionExactValues a = fromLine.At(z), b = written.At(z);
        ASSERT_TRUE(a.Converged && b.Converged);
        EXPECT_NEAR(a.Bore, b.Bore, 1e-9);
        EXPECT_NEAR(a.Surface, b.Surface, 1e-9);
        EXPECT_NEAR(a.Interfaces[0].Outside, b.Interfaces[0].Outside, 1e-9);
    }
    // With no zones the line is refused at construction.
    line.Zones.clear();
    EXPECT_THROW(TSectionExact{line}, std::invalid_argument);
}

// What the series cannot take is refused, not computed wrong.
TEST(SectionExact, RefusesWhatItCannotSolve)
{
    const std::vector<TSectionExactZone> zones{{1.0, 100, 300}};
    // Zero contact conductance leaves the layers apart, and a 0.1 mm gap between copper and
    // polyethylene leaves the radii discontinuous.
    TSection noContact = Cable(0.0, 200);
    TSection gap = Cable(std::numeric_limits<double>::infinity(), 200);
    gap.Layers[1].Inner = 0.0011;
    EXPECT_THROW(TSectionExact(noContact, zones, Speed), std::invalid_argument);
    EXPECT_THROW(TSectionExact(gap, zones, Speed), std::invalid_argument);
    EXPECT_THROW(TSectionExact(PipeSection(-1.0), zones, Speed), std::invalid_argument);
    EXPECT_THROW(TSectionExact(PipeSection(std::nullopt), {{1.0, -5, 300}}, Speed), std::invalid_argument);
    EXPECT_THROW(TSectionExact(PipeSection(std::nullopt), zones, 0.0), std::invalid_argument);
    TSectionExact exact(PipeSection(std::nullopt), zones, Speed);
    // 1.5 m lies beyond the single 1 m zone, and radius 30 mm lies inside the pipe's 40 mm bore.
    EXPECT_THROW(exact.At(1.5), std::out_of_range);
    EXPECT_THROW(exact.TemperatureAt(0.5, 0.03), std::out_of_range);
}

// The number of sign changes of the mode in r, sampled far finer than its
// zeros lie, with both sides of every interface.
int SignChanges(const TSectionModes& modes, const TSectionMode& mode)
{
    int changes = 0;
    // last carries across layers, and each layer is sampled at both its ends, so a change at an
    // interface is counted too.
    long double last = 0;
    for (std::size_t k = 0; k < modes.Section().Layers.size(); ++k) {
        const TSectionLayer& layer = modes.Section().Layers[k];
        const int samples = 64 + static_cast<int>(8 * mode.Mu[k] * (layer.Outer - layer.Inner));
        for (int j = 0; j <= samples; ++j) {
            const long double r = layer.Inner + (layer.Outer - layer.Inner) * j / samples;
            const long double value = modes.Value(mode, k, r);
            // Exact zeros are skipped, so a sample landing on a node does not count a change
            // twice.
            if (value == 0)
                continue;
            if (last != 0 && (value < 0) != (last < 0))
                ++changes;
            last = value;
        }
    }
    return changes;
}

// Copper against polyethylene, a thousand times less conductive, with and
// without a contact between (at 1 W/(m²·K) the two all but apart): the
// modes come in near pairs that a scan of the characteristic alone would
// pass. Each n-th mode changes sign n - 1 times, and a scan fifty times
// finer than the search's finds no mode it lacks.
TEST(SectionModes, NoneMissedAtHighContrast)
{
    for (const double contact : {std::numeric_limits<double>::infinity(), 2000.0, 50.0, 1.0}) {
        SCOPED_TRACE("contact " + std::to_string(contact));
        TSection section = Cable(contact, 200);
        // The PVC is replaced by a layer of polyethylene's properties, giving copper against two
        // polyethylene layers.
        section.Layers.pop_back();
        section.Layers.push_back(Layer(MaterialOf(950, 2300, 0.4), 0.002, 0.0026, 200));
        TSectionModes modes(section, 500);
        ASSERT_TRUE(modes.Find(120));
        const std::vector<TSectionMode>& found = modes.Modes();
        for (std::size_t n = 0; n < found.size(); ++n) {
            SCOPED_TRACE("mode " + std::to_string(n + 1));
            if (n > 0) {
                // The modes must come strictly ascending, and the n-th (from zero) must change
                // sign exactly n times.
                ASSERT_GT(found[n].Lambda, found[n - 1].Lambda);
            }
            EXPECT_EQ(SignChanges(modes, found[n]), static_cast<int>(n));
            // Bracketed to 1e-14: the characteristic changes sign across.
            const long double lambda = found[n].Lambda;
            EXPECT_LE(modes.Characteristic(lambda * (1 - 1e-14L)) * modes.Characteristic(lambda * (1 + 1e-14L)), 0);
        }
        const long double top = found.back().Lambda * (1 + 1e-12L);
        // Starting at step/10 keeps the scan off λ = 0, and min() clamps the last sample to top,
        // so sign changes up to just past the last mode are counted.
        const long double step = modes.Spacing() / 400;
        int changes = 0;
        long double previous = modes.Characteristic(step / 10);
        for (long double lambda = step / 10 + step; lambda < top + step; lambda += step) {
            const long double here = modes.Characteristic(std::min(lambda, top));
            changes += (here < 0) != (previous < 0) ? 1 : 0;
            previous = here;
        }
        // Every sign change of the characteristic must be a found mode, and CountBelow must agree.
        EXPECT_EQ(changes, static_cast<int>(found.size()));
        EXPECT_EQ(modes.CountBelow(top), static_cast<int>(found.size()));
    }
}

// Under convection too weak to bend the profile the first mode is the
// lumped section's decay, 2 R h / (rho c (R^2 - a^2)), however small: the
// search starts below it.
TEST(SectionModes, FirstModeOfWeakConvectionIsTheLumpedDecay)
{
    for (const double coefficient : {1e-4, 1e-12}) {
        TSectionModes modes(PipeSection(std::nullopt), coefficient);
        ASSERT_TRUE(modes.Find(2));
        // For h = 1e-4, (0.055² − 0.040²) = 0.001425 and 2·0.055·1e-4/(1.9e6·0.001425) ≈ 4.06e-9
        // per second; the test compares λ² with this rate.
        const double lumped = 2 * 0.055 * coefficient / (950.0 * 2000.0 * (0.055 * 0.055 - 0.040 * 0.040));
        const auto lambda = static_cast<double>(modes.Modes()[0].Lambda);
        EXPECT_NEAR(lambda * lambda / lumped, 1.0, 1e-5) << "h = " << coefficient;
        EXPECT_EQ(SignChanges(modes, modes.Modes()[1]), 1);
    }
}

// Insulated all round, the uniform mode carries the heat: the layers'
// contents add up to the entry's at every time, and level out to it.
TEST(SectionExact, InsulatedSectionKeepsItsHeat)
{
    const TSection section = Cable(std::numeric_limits<double>::infinity(), 20);
    // With a zero coefficient the 300 K ambient never enters.
    TSectionExact exact(section, {{100.0, 0.0, 300.0}}, Speed);
    std::vector<double> capacities;
    double heat = 0.0, capacity = 0.0;
    for (const TSectionLayer& layer : section.Layers) {
        // Heat capacity without its π, which cancels; the copper core at 20 C and the rest at 200
        // C give about 3.45, 6.56 and 3.86, for a level near 428.4 K.
        capacities.push_back(layer.Material.Density.Si * layer.Material.SpecificHeat.Si *
                             (layer.Outer * layer.Outer - layer.Inner * layer.Inner));
        heat += capacities.back() * layer.InitialTemperature;
        capacity += capacities.back();
    }
    for (const double z : {0.01, 0.3, 3.0}) {
        const TSectionExactValues values = exact.At(z);
        ASSERT_TRUE(values.Converged);
        double contents = 0.0;
        for (std::size_t k = 0; k < capacities.size(); ++k)
            contents += capacities[k] * values.LayerMeans[k];
        EXPECT_NEAR(contents / capacity, heat / capacity, 1e-9) << "z = " << z;
    }
    const TSectionExactValues end = exact.At(100.0);
    ASSERT_TRUE(end.Converged);
    // The copper core starts at radius 0, so Bore is the axis; after 1000 s it must have levelled
    // out with the surface.
    EXPECT_NEAR(end.Bore, heat / capacity, 1e-9);
    EXPECT_NEAR(end.Surface, heat / capacity, 1e-9);
}

// Where the sum cannot settle within the cap, or once cancelled, a row says
// so and shows no number.
TEST(SectionExact, UnsettledRowsShowNothing)
{
    const std::vector<TSectionExactZone> zones{{1.0, 1000, 20 + Kelvin}};
    TSectionExact exact(PipeSection(std::nullopt), zones, Speed);
    // At 1e-12 and 1e-13 m from the entry the sum is expected not to settle; 0.5 m is expected to.
    const std::vector<double> z{1e-12, 1e-13, 0.5};
    const std::vector<TSectionExactValues> rows = SectionExactAlongPath(z, exact);
    EXPECT_FALSE(rows[0].Converged);
    EXPECT_TRUE(std::isnan(rows[0].Surface));
    EXPECT_FALSE(rows[1].Converged);
    EXPECT_TRUE(rows[2].Converged);

    // Set before construction, so the first evaluation already finds the flag raised.
    std::atomic<bool> cancel = true;
    TSectionExact cancelled(PipeSection(std::nullopt), zones, Speed, &cancel);
    EXPECT_FALSE(cancelled.At(0.5).Converged);
    EXPECT_FALSE(cancelled.TemperatureAt(0.5, 0.05).has_value());
}

} // namespace
