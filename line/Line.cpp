/*
 * Checks a line's description and reports the first problem found, as a dotted key and a message,
 * or nothing when all is well. It also holds the helpers the checks and the solvers share:
 * property-table interpolation, quantity lookup by key, the allowed range of each quantity kind,
 * zone ends, constant coefficients and the reasons a line is beyond the classic scheme. CheckLine
 * runs the checks in a fixed order: a layered section first, then the wire's quantities, the
 * section, each zone in turn and last the solver. Each check returns at its first problem, so only
 * one problem is reported at a time.
 */
#include "line/Line.h"

#include "line/Section.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

// An empty table is no problem here: ConstantOf then falls back on the constant. Points are
// counted from 1 in messages.
std::optional<std::string> TableProblem(const TPropertyTable& table, TRange range)
{
    if (table.Empty())
        return std::nullopt;
    if (table.Temperatures.size() != table.Values.size())
        return "needs one value for each temperature";
    for (std::size_t k = 0; k < table.Temperatures.size(); ++k) {
        if (auto problem = RangeProblem(TQuantityKind::Temperature, table.Temperatures[k]))
            return "temperature " + std::to_string(k + 1) + " " + *problem;
        // Temperatures must strictly increase, so equal points such as 20, 20 are rejected; this
        // keeps the division in TPropertyTable::At from ever being by zero.
        if (k > 0 && !(table.Temperatures[k] > table.Temperatures[k - 1]))
            return "temperatures must increase: point " + std::to_string(k + 1) + " is not above point " +
                   std::to_string(k);
        if (auto problem = RangeProblem(range, table.Values[k]))
            return "value " + std::to_string(k + 1) + " " + *problem;
    }
    return std::nullopt;
}

// The key's quantity within its range, when the line holds it.
std::optional<TLineProblem> QuantityProblem(const TLineKey& key, const TLine& line, std::size_t zone = 0)
{
    // A null quantity is one the line does not hold (for instance an optional key left out), and
    // it is skipped rather than reported.
    const TQuantity* quantity = QuantityOf(key, line, zone);
    if (!quantity)
        return std::nullopt;
    if (auto problem = RangeProblem(key.Range, quantity->Si))
        return TLineProblem{DottedKey(key, zone), *problem};
    return std::nullopt;
}

// Each quantity of the form among the table's keys; a constant beside its
// table is checked as well, as it is what code reading constants alone sees.
std::optional<TLineProblem> QuantitiesProblem(const TLine& line, TLineTable table,
                                              std::initializer_list<TKeyForm> forms, std::size_t zone = 0)
{
    // Keys marked ClassicOnly are left to SolverProblem, which checks them only when the classic
    // scheme is chosen.
    for (const TLineKey& key : LineKeysOf(table))
        if (std::find(forms.begin(), forms.end(), key.Form) != forms.end() && !key.ClassicOnly)
            if (auto problem = QuantityProblem(key, line, zone))
                return problem;
    return std::nullopt;
}

// The material of part index (0: the line's, MaterialOfLayer: a layer's).
std::optional<TLineProblem> MaterialProblem(const TLine& line, std::size_t index, const TMaterial& m)
{
    if (auto problem = QuantitiesProblem(line, TLineTable::Material, {TKeyForm::Property}, index))
        return problem;
    // Every material key that reads a table has that table checked against the key's own range.
    for (const TLineKey& key : LineKeysOf(TLineTable::Material))
        if (key.PropertyTable.Read)
            if (auto problem = TableProblem(*key.PropertyTable.Read(line, index), key.Range))
                return TLineProblem{DottedKey(key, index), *problem};
    // Without latent heat, the latent heat and band-end keys are not checked at all.
    if (!m.LatentHeat)
        return std::nullopt;
    if (auto problem = QuantitiesProblem(line, TLineTable::Material, {TKeyForm::LatentHeat, TKeyForm::BandEnd}, index))
        return problem;
    // Written as a negation, so equal temperatures are rejected as well as a solidus above the
    // liquidus.
    if (!(m.SolidusTemperature.Si < m.LiquidusTemperature.Si))
        return TLineProblem{DottedKey(BandEnds().front(), index),
                            "the solidus temperature must lie below the liquidus temperature"};
    return std::nullopt;
}

// The section's materials, bore and layers, each value in its range and the
// radii in order (SectionOf).
std::optional<TLineProblem> SectionProblem(const TLine& line)
{
    // With layers, the line's own material is not checked; each layer's material is checked
    // instead.
    if (line.Layers.empty()) {
        if (auto problem = MaterialProblem(line, 0, line.Material))
            return problem;
    }
    for (std::size_t k = 0; k < line.Layers.size(); ++k) {
        if (auto problem = QuantitiesProblem(line, TLineTable::Layer, {TKeyForm::Quantity}, k))
            return problem;
        if (auto problem = MaterialProblem(line, MaterialOfLayer(k), line.Layers[k].Material))
            return problem;
        // Each layer is compared only with the earlier ones, so a duplicate is reported at the
        // later layer: if layers 1 and 3 are both named "jacket", the problem sits on layer 3 and
        // names layer 1.
        for (std::size_t other = 0; other < k; ++other)
            if (line.Layers[other].Name == line.Layers[k].Name)
                return TLineProblem{DottedKey(LineKeyOfForm(TLineTable::Layer, TKeyForm::Name), k),
                                    "layer " + std::to_string(k + 1) + " has the name \"" + line.Layers[k].Name +
                                        "\" of layer " + std::to_string(other + 1) + ": names must differ"};
    }
    if (auto problem = QuantitiesProblem(line, TLineTable::Bore, {TKeyForm::Quantity}))
        return problem;
    // SectionOf yields either the section or the problem that stops it being built, such as radii
    // out of order.
    const auto section = SectionOf(line);
    if (const auto* problem = std::get_if<TLineProblem>(&section))
        return *problem;
    // A bore table only makes sense for a hollow section.
    if (line.BoreSurface && !std::get<TSection>(section).Hollow())
        return TLineProblem{TableName(TLineTable::Bore),
                            "[bore] is given for a solid section: give the wire's bore, wall_thickness or sdr"};
    return std::nullopt;
}

std::optional<TLineProblem> ZoneProblem(const TLine& line, std::size_t z)
{
    const TZone& zone = line.Zones[z];
    // The coefficient's table is checked whatever the model, but only SurfaceTable requires it to
    // have points.
    if (auto problem = QuantitiesProblem(line, TLineTable::Zone, {TKeyForm::Quantity, TKeyForm::Coefficient}, z))
        return problem;
    const TLineKey& coefficientKey = LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient);
    const std::string coefficient = DottedKey(coefficientKey, z);
    if (auto problem = TableProblem(zone.CoefficientTable, coefficientKey.Range))
        return TLineProblem{coefficient, *problem};
    if (zone.CoefficientModel == TCoefficientModel::SurfaceTable && zone.CoefficientTable.Empty())
        return TLineProblem{coefficient, "the table has no points"};
    // The cross-flow correlation needs the air's speed to be present first, and then to be within
    // its range.
    if (zone.CoefficientModel == TCoefficientModel::CrossFlow) {
        const TLineKey& airSpeed = LineKeyOfForm(TLineTable::Zone, TKeyForm::CrossFlow);
        if (!QuantityOf(airSpeed, line, z))
            return TLineProblem{DottedKey(airSpeed, z), "the cross-flow correlation needs the air's speed"};
        if (auto problem = QuantityProblem(airSpeed, line, z))
            return problem;
    }
    for (std::size_t other = 0; other < z; ++other)
        if (line.Zones[other].Name == zone.Name)
            return TLineProblem{DottedKey(LineKeyOfForm(TLineTable::Zone, TKeyForm::Name), z),
                                "zone " + std::to_string(z + 1) + " has the name \"" + zone.Name + "\" of zone " +
                                    std::to_string(other + 1) + ": names must differ"};
    return std::nullopt;
}

std::optional<TLineProblem> SolverProblem(const TLine& line)
{
    const TLineKey& tolerance = LineKeyOfForm(TLineTable::Solver, TKeyForm::Tolerance);
    // The tolerance is checked before anything else in the solver table; schemes other than
    // classic need nothing further.
    if (auto problem = RangeProblem(tolerance.Range, line.Solver.Tolerance))
        return TLineProblem{DottedKey(tolerance), *problem};
    if (auto problem = QuantitiesProblem(line, TLineTable::Solver, {TKeyForm::Quantity}))
        return problem;
    if (line.Solver.Scheme != TScheme::Classic)
        return std::nullopt;
    const std::string scheme = DottedKey(LineKeyOfForm(TLineTable::Solver, TKeyForm::Scheme));
    // The classic scheme takes a solid section of one material, constant properties and constant
    // convection; the first reason against it is reported.
    if (auto shape = SectionShape(line))
        return TLineProblem{scheme, "the classic scheme takes a solid section of one material only: " + *shape};
    if (auto beyond = BeyondConstantConvection(line))
        return TLineProblem{scheme, "the classic scheme takes constant properties and convection only: " + *beyond};
    for (const TLineKey& key : LineKeysOf(TLineTable::Solver)) {
        if (!key.ClassicOnly)
            continue;
        // The classic layer count must lie in FewestLayers to MostLayers inclusive.
        if (key.Form == TKeyForm::Layers && (line.Solver.Layers < FewestLayers || line.Solver.Layers > MostLayers))
            return TLineProblem{DottedKey(key), "the classic scheme takes " + std::to_string(FewestLayers) + " to " +
                                                    std::to_string(MostLayers) + " layers"};
        if (auto problem = QuantityProblem(key, line))
            return problem;
    }
    return std::nullopt;
}

} // namespace

// Emissivity is set to zero, so BeyondConstantConvection does not count the zone as radiating.
TZone ConvectiveZone(std::string name, TQuantity length, TQuantity heatTransferCoefficient,
                     TQuantity ambientTemperature)
{
    TZone zone;
    zone.Name = std::move(name);
    zone.Length = length;
    zone.HeatTransferCoefficient = heatTransferCoefficient;
    zone.AmbientTemperature = ambientTemperature;
    zone.Emissivity = QuantityFromSi(0.0, TQuantityKind::Emissivity);
    return zone;
}

// Outside its points the table holds its end values; between two points it interpolates linearly.
// The table must not be empty. With points 0 and 100 holding 10 and 20, a temperature of 25 gives
// k = 1, fraction 0.25 and a value of 12.5. A temperature exactly on point j gives Values[j].
double TPropertyTable::At(double temperature) const
{
    if (temperature <= Temperatures.front())
        return Values.front();
    if (temperature >= Temperatures.back())
        return Values.back();
    const auto above = std::upper_bound(Temperatures.begin(), Temperatures.end(), temperature);
    const auto k = static_cast<std::size_t>(std::distance(Temperatures.begin(), above));
    const double fraction = (temperature - Temperatures[k - 1]) / (Temperatures[k] - Temperatures[k - 1]);
    return Values[k - 1] + fraction * (Values[k] - Values[k - 1]);
}

// The non-const lookup finds only keys that can be written; the const one below finds only keys
// that can be read. Both return null for an unknown key. The kind is written only when the key is
// found.
TQuantity* FindQuantity(TLine& line, std::string_view key, TQuantityKind* kind)
{
    const std::optional<TKeyInLine> found = FindLineKey(line, key);
    if (!found || !found->Key->Quantity.Write)
        return nullptr;
    if (kind)
        *kind = found->Key->Kind;
    return QuantityOf(*found->Key, line, found->Zone);
}

const TQuantity* FindQuantity(const TLine& line, std::string_view key, TQuantityKind* kind)
{
    const std::optional<TKeyInLine> found = FindLineKey(line, key);
    if (!found || !found->Key->Quantity.Read)
        return nullptr;
    if (kind)
        *kind = found->Key->Kind;
    return QuantityOf(*found->Key, line, found->Zone);
}

TRange RangeOf(TQuantityKind kind)
{
    // Any kind not listed here must be positive.
    switch (kind) {
    case TQuantityKind::HeatTransferCoefficient:
    case TQuantityKind::LatentHeat:
        return TRange::NotNegative;
    case TQuantityKind::Temperature:
        return TRange::NotBelowAbsoluteZero;
    case TQuantityKind::Emissivity:
        return TRange::Fraction;
    case TQuantityKind::TemperatureDifference:
        return TRange::PositiveAndFinite;
    default:
        return TRange::Positive;
    }
}

std::optional<std::string> RangeProblem(TRange range, double si)
{
    // None accepts any value, even a non-finite one. PositiveAndFinite is tested before the
    // general finite test, so it gets its own message.
    if (range == TRange::None)
        return std::nullopt;
    if (range == TRange::PositiveAndFinite)
        return si > 0.0 && std::isfinite(si) ? std::nullopt : std::optional<std::string>("must be positive and finite");
    if (!std::isfinite(si))
        return "must be finite";
    switch (range) {
    case TRange::NotNegative:
        if (si < 0.0)
            return "must not be negative";
        return std::nullopt;
    case TRange::NotBelowAbsoluteZero:
        // The SI value is compared with zero, and the message gives that limit in Celsius.
        if (si < 0.0)
            return "must not be below absolute zero (-" + ShortestText(KelvinAtZeroCelsius) + " " + Units::CelsiusText +
                   ")";
        return std::nullopt;
    case TRange::Fraction:
        if (si < 0.0 || si > 1.0)
            return "must lie between 0 and 1";
        return std::nullopt;
    default:
        // Written as a negation so that the default case, Positive, also rejects zero.
        if (!(si > 0.0))
            return "must be positive";
        return std::nullopt;
    }
}

std::optional<std::string> RangeProblem(TQuantityKind kind, double si) { return RangeProblem(RangeOf(kind), si); }

std::optional<TLineProblem> CheckLine(const TLine& line)
{
    // A layered section gives the wire its diameter, so its own problems
    // come first.
    if (!line.Layers.empty())
        if (auto problem = SectionProblem(line))
            return problem;
    if (auto problem = QuantitiesProblem(line, TLineTable::Wire, {TKeyForm::Quantity}))
        return problem;
    // For a section without layers, the wire's quantities are checked before the section itself.
    if (auto problem = SectionProblem(line))
        return problem;
    if (line.Zones.empty())
        return TLineProblem{TableName(TLineTable::Zone), "the line has no zone: give at least one [[zone]]"};
    for (std::size_t z = 0; z < line.Zones.size(); ++z)
        if (auto problem = ZoneProblem(line, z))
            return problem;
    return SolverProblem(line);
}

// Each zone's end is the running sum of the lengths so far: lengths 2 and 3 give ends 2 and 5.
std::vector<double> ZoneEnds(const TLine& line)
{
    std::vector<double> ends;
    double z = 0.0;
    for (const TZone& zone : line.Zones)
        ends.push_back(z += zone.Length.Si);
    return ends;
}

// A table that is empty or holds a single value never varies.
bool Varies(const TPropertyTable& table)
{
    return std::any_of(table.Values.begin(), table.Values.end(),
                       [&](double value) { return value != table.Values.front(); });
}

double ConstantOf(const TPropertyTable& table, const TQuantity& constant)
{
    // A table, when present, takes precedence over the constant, and its first value is used.
    return table.Empty() ? constant.Si : table.Values.front();
}

double ConstantCoefficient(const TZone& zone)
{
    // SurfaceTable takes its table's first value times the factor; ZoneProblem makes sure that
    // table has points.
    return zone.CoefficientModel == TCoefficientModel::SurfaceTable
               ? zone.CoefficientTable.Values.front() * zone.CoefficientFactor.Si
               : FactoredCoefficient(zone).Si;
}

TQuantity FactoredCoefficient(const TZone& zone)
{
    // A factor of exactly 1 returns the coefficient as it is; any other factor builds a new
    // quantity from the product.
    if (zone.CoefficientFactor.Si == 1.0)
        return zone.HeatTransferCoefficient;
    return QuantityFromSi(zone.HeatTransferCoefficient.Si * zone.CoefficientFactor.Si,
                          TQuantityKind::HeatTransferCoefficient);
}

std::optional<std::string> SectionShape(const TLine& line)
{
    if (!line.Layers.empty())
        return "the section has " + std::to_string(line.Layers.size()) + " layer" +
               (line.Layers.size() == 1 ? "" : "s");
    // Any one of bore, wall thickness or SDR makes the section hollow.
    if (line.Wire.Bore || line.Wire.WallThickness || line.Wire.Sdr)
        return std::string("the section is hollow");
    return std::nullopt;
}

std::optional<std::string> BeyondConstantConvection(const TLine& line)
{
    if (auto shape = SectionShape(line))
        return shape;
    const TMaterial& m = line.Material;
    // The checks run in order (section shape, varying properties, latent heat, then each zone) and
    // only the first reason is given.
    if (Varies(m.DensityTable) || Varies(m.SpecificHeatTable) || Varies(m.ConductivityTable))
        return m.Library.empty() ? std::string("the material's properties change with temperature")
                                 : "the properties of " + m.Library + " change with temperature";
    // Latent heat counts only when it is greater than zero.
    if (m.LatentHeat && m.LatentHeat->Si > 0.0)
        return std::string("the material releases latent heat");
    for (std::size_t z = 0; z < line.Zones.size(); ++z) {
        const TZone& zone = line.Zones[z];
        const std::string name = "zone " + std::to_string(z + 1) + " \"" + zone.Name + "\"";
        if (zone.Emissivity.Si > 0.0)
            return name + " radiates (emissivity " + SignificantText(zone.Emissivity.Si, 3) + ")";
        // A surface table counts only if its values differ; every model other than Constant and
        // SurfaceTable counts as changing with temperature.
        if (zone.CoefficientModel == TCoefficientModel::SurfaceTable
                ? Varies(zone.CoefficientTable)
                : zone.CoefficientModel != TCoefficientModel::Constant)
            return name + "'s coefficient changes with the surface temperature";
    }
    return std::nullopt;
}
