/*
 * Compares two lines field by field in a fixed order (wire, material, zones, solver) and keeps
 * only the first difference found. Each helper in same_line returns an empty string for equal
 * inputs and a keyed text otherwise. LineDifference feeds them through two lambdas that write only
 * while nothing has been recorded, so later checks still run but cannot overwrite the first
 * result. Numbers are printed in their shortest round-trip form, so values one bit apart print
 * differently.
 */
#pragma once
// Whether two lines are the same bit for bit: every quantity's SI value and
// number (SameBits, so -0.0 is not 0.0), its unit (the same entry of
// UnitsOf), every point of every table, the library material's name, the
// latent heat with its band, every zone's name, coefficient model, air speed,
// emissivity and surroundings, and every setting of the solver. Returns the
// first difference by its key, for a failure to show; empty when none.

#include <charconv>
#include <optional>
#include <string>

#include "line/Line.h"
#include "tests/support/SameBits.h"

namespace same_line {

// to_chars without a format writes the shortest text that reads back to the same double; 32 chars
// hold any double, and -0.0 comes out as "-0".
inline std::string Shown(double value)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

inline std::string Shown(const TQuantity& quantity)
{
    return "Si " + Shown(quantity.Si) + ", " + Shown(quantity.Number) + " " +
           (quantity.Unit ? quantity.Unit->Spelling : "(no unit)");
}

inline std::string QuantityDifference(const std::string& key, const TQuantity& a, const TQuantity& b)
{
    // Units compare by pointer, so two entries that share a spelling still differ.
    if (SameBits(a.Si, b.Si) && SameBits(a.Number, b.Number) && a.Unit == b.Unit)
        return {};
    return key + ": " + Shown(a) + " against " + Shown(b);
}

inline std::string OptionalDifference(const std::string& key, const std::optional<TQuantity>& a,
                                      const std::optional<TQuantity>& b)
{
    // Both absent counts as equal; *b is read only after the presence check matched and a holds a
    // value.
    if (a.has_value() != b.has_value())
        return key + ": given in one line only";
    return a ? QuantityDifference(key, *a, *b) : std::string();
}

inline std::string TableDifference(const std::string& key, const TPropertyTable& a, const TPropertyTable& b)
{
    // A size mismatch reports the temperature counts. Points are numbered from 1, and every
    // temperature is checked before any value, so a temperature difference at point 5 is reported
    // ahead of a value difference at point 1.
    if (a.Temperatures.size() != b.Temperatures.size() || a.Values.size() != b.Values.size())
        return key + ": " + std::to_string(a.Temperatures.size()) + " points against " +
               std::to_string(b.Temperatures.size());
    for (std::size_t k = 0; k < a.Temperatures.size(); ++k)
        if (!SameBits(a.Temperatures[k], b.Temperatures[k]))
            return key + " point " + std::to_string(k + 1) + " temperature: " + Shown(a.Temperatures[k]) + " against " +
                   Shown(b.Temperatures[k]);
    for (std::size_t k = 0; k < a.Values.size(); ++k)
        if (!SameBits(a.Values[k], b.Values[k]))
            return key + " point " + std::to_string(k + 1) + " value: " + Shown(a.Values[k]) + " against " +
                   Shown(b.Values[k]);
    return {};
}

} // namespace same_line

inline std::string LineDifference(const TLine& a, const TLine& b)
{
    using same_line::QuantityDifference;
    std::string difference;
    // compare keeps the first non-empty QuantityDifference; note does the same for a text already
    // worked out, so its helper still runs after a difference is found.
    auto compare = [&](const std::string& key, const TQuantity& x, const TQuantity& y) {
        if (difference.empty())
            difference = QuantityDifference(key, x, y);
    };
    compare("wire.diameter", a.Wire.Diameter, b.Wire.Diameter);
    compare("wire.initial_temperature", a.Wire.InitialTemperature, b.Wire.InitialTemperature);
    compare("wire.speed", a.Wire.Speed, b.Wire.Speed);
    compare("material.density", a.Material.Density, b.Material.Density);
    compare("material.specific_heat", a.Material.SpecificHeat, b.Material.SpecificHeat);
    compare("material.conductivity", a.Material.Conductivity, b.Material.Conductivity);
    auto note = [&](std::string found) {
        if (difference.empty())
            difference = std::move(found);
    };
    const TMaterial& m = a.Material;
    const TMaterial& n = b.Material;
    // The library names are compared as plain text, apart from the tables.
    if (m.Library != n.Library)
        note("material.material: \"" + m.Library + "\" against \"" + n.Library + "\"");
    note(same_line::TableDifference("material.density", m.DensityTable, n.DensityTable));
    note(same_line::TableDifference("material.specific_heat", m.SpecificHeatTable, n.SpecificHeatTable));
    note(same_line::TableDifference("material.conductivity", m.ConductivityTable, n.ConductivityTable));
    note(same_line::OptionalDifference("material.latent_heat", m.LatentHeat, n.LatentHeat));
    // The band means nothing without the latent heat.
    if (m.LatentHeat && n.LatentHeat) {
        compare("material.solidus_temperature", m.SolidusTemperature, n.SolidusTemperature);
        compare("material.liquidus_temperature", m.LiquidusTemperature, n.LiquidusTemperature);
    }
    // A count mismatch is recorded before the zone loop, yet the shared zones are still walked up
    // to the shorter count; only wire or material differences can come ahead of it.
    if (a.Zones.size() != b.Zones.size() && difference.empty())
        difference = "zones: " + std::to_string(a.Zones.size()) + " against " + std::to_string(b.Zones.size());
    for (std::size_t z = 0; z < a.Zones.size() && z < b.Zones.size(); ++z) {
        // Zone keys count from 1, so the first zone's length is zone.1.length.
        const std::string key = "zone." + std::to_string(z + 1) + ".";
        if (a.Zones[z].Name != b.Zones[z].Name && difference.empty())
            difference = key + "name: \"" + a.Zones[z].Name + "\" against \"" + b.Zones[z].Name + "\"";
        compare(key + "length", a.Zones[z].Length, b.Zones[z].Length);
        compare(key + "heat_transfer_coefficient", a.Zones[z].HeatTransferCoefficient,
                b.Zones[z].HeatTransferCoefficient);
        compare(key + "ambient_temperature", a.Zones[z].AmbientTemperature, b.Zones[z].AmbientTemperature);
        // A changed model is reported without either value.
        if (a.Zones[z].CoefficientModel != b.Zones[z].CoefficientModel)
            note(key + "heat_transfer_coefficient: another model");
        note(same_line::TableDifference(key + "heat_transfer_coefficient", a.Zones[z].CoefficientTable,
                                        b.Zones[z].CoefficientTable));
        note(same_line::OptionalDifference(key + "air_speed", a.Zones[z].AirSpeed, b.Zones[z].AirSpeed));
        compare(key + "emissivity", a.Zones[z].Emissivity, b.Zones[z].Emissivity);
        compare(key + "coefficient_factor", a.Zones[z].CoefficientFactor, b.Zones[z].CoefficientFactor);
        note(same_line::OptionalDifference(key + "surroundings_temperature", a.Zones[z].SurroundingsTemperature,
                                           b.Zones[z].SurroundingsTemperature));
    }
    const TSolver& x = a.Solver;
    const TSolver& y = b.Solver;
    // Tolerance is a plain double, so it is compared with SameBits directly rather than as a
    // quantity.
    if (!SameBits(x.Tolerance, y.Tolerance) && difference.empty())
        difference = "solver.tolerance: " + same_line::Shown(x.Tolerance) + " against " + same_line::Shown(y.Tolerance);
    if (x.Scheme != y.Scheme && difference.empty())
        difference = "solver.scheme";
    if (x.Layers != y.Layers && difference.empty())
        difference = "solver.layers: " + std::to_string(x.Layers) + " against " + std::to_string(y.Layers);
    compare("solver.increment", x.Increment, y.Increment);
    if (x.ReportInterval.has_value() != y.ReportInterval.has_value() && difference.empty())
        difference = "solver.report_interval: given in one line only";
    // The interval is compared only when both lines give one; one given alone was reported just
    // above.
    if (x.ReportInterval && y.ReportInterval)
        compare("solver.report_interval", *x.ReportInterval, *y.ReportInterval);
    return difference;
}
