// The line file's writer: every key through its row of the line's keys, in
// the order of the rows, so that ReadLineText reads the line back bit for bit.

#include "report/LineFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <sstream>

#include <toml++/toml.h>

#include "report/LineFileSchema.h"

using namespace LineFile;

namespace {

// A TOML basic string, escaped by toml++: always in double quotes, whatever
// it holds, letters beyond ASCII as they are.
std::string StringEntry(const std::string& text)
{
    std::ostringstream entry;
    entry << toml::toml_formatter{toml::value<std::string>(text), toml::format_flags::allow_unicode_strings};
    return entry.str();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A quantity as the file holds it: a bare number in its number unit, else a
// string with its unit. In SI when its number in its unit does not give its
// SI value (a unit of another quantity, or a value set in SI only), so that
// what is read back is always the value that was written.
std::string QuantityValue(const TQuantity& quantity, TQuantityKind kind)
{
    const std::span<const TUnit> units = UnitsOf(kind);
    const bool holdsItsValue = std::any_of(units.begin(), units.end(), [&](const TUnit& unit) {
        return &unit == quantity.Unit && SameBits(QuantityIn(quantity.Number, unit).Si, quantity.Si);
    });
    const TQuantity written = holdsItsValue ? quantity : QuantityFromSi(quantity.Si, kind);
    if (written.Unit == &NumberUnit(kind))
        return NumberText(written.Number);
    return StringEntry(QuantityText(written));
}

// The value, and after a bare number the unit it is in as a comment (none
// for a pure number).
std::string QuantityEntry(const TQuantity& quantity, TQuantityKind kind)
{
    const std::string value = QuantityValue(quantity, kind);
    const TUnit& unit = NumberUnit(kind);
    if (value.front() == '"' || &unit == &Units::PureNumber)
        return value;
    return value + " # " + unit.Spelling;
}

// A table's temperature as the shortest bare number in °C that reads back to
// the same kelvin (260.3, not 260.30000000000007, its kelvin less the
// offset), else as a string in K, which always does: the table keeps SI
// alone, not the units it was written in.
std::string TableTemperature(double kelvin)
{
    constexpr int MostDigits = 17;
    const TUnit& celsius = NumberUnit(TQuantityKind::Temperature);
    const double number = kelvin - celsius.Offset;
    for (int digits = 1; digits <= MostDigits; ++digits) {
        std::array<char, 64> buffer{};
        const char* end =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::general, digits).ptr;
        double shorter = 0.0;
        std::from_chars(buffer.data(), end, shorter);
        if (SameBits(QuantityIn(shorter, celsius).Si, kelvin))
            return NumberText(shorter);
    }
    return StringEntry(QuantityText(QuantityFromSi(kelvin, TQuantityKind::Temperature)));
}

// [[temperature, value], ...], each value a bare number in SI; a long table
// (a library material's) a point to a line.
std::string TableEntry(const TPropertyTable& table, TQuantityKind kind)
{
    constexpr std::size_t MostPointsOnOneLine = 4;
    const std::size_t points = std::min(table.Temperatures.size(), table.Values.size());
    const bool oneLine = points <= MostPointsOnOneLine;
    std::string text = "[";
    for (std::size_t k = 0; k < points; ++k)
        text += std::string(oneLine ? (k == 0 ? "" : ", ") : "\n    ") + "[" + TableTemperature(table.Temperatures[k]) +
                ", " + NumberText(table.Values[k]) + "]" + (oneLine ? "" : ",");
    text += oneLine ? "]" : "\n]";
    return text + " # [" + NumberUnit(TQuantityKind::Temperature).Spelling + ", " + NumberUnit(kind).Spelling + "]";
}

// The coefficient in the zone's model, the cross flow's air speed inside its
// correlation; a table's or a correlation's constant is not written, as it
// is 0 when read.
std::string CoefficientEntry(const TLine& line, std::size_t index, const TLineKey& key)
{
    const TZone& zone = line.Zones[index];
    switch (zone.CoefficientModel) {
    case TCoefficientModel::Constant:
        break;
    case TCoefficientModel::SurfaceTable:
        return TableEntry(zone.CoefficientTable, key.Kind);
    case TCoefficientModel::NaturalConvection:
    case TCoefficientModel::CrossFlow:
    case TCoefficientModel::AxialFlow:
        for (const TCorrelation& correlation : Correlations())
            if (correlation.Model == zone.CoefficientModel) {
                std::string text =
                    "{ " + std::string(CorrelationKey) + " = " + StringEntry(std::string(correlation.Name));
                const TLineKey& airSpeed = LineKeyOfForm(TLineTable::Zone, TKeyForm::CrossFlow);
                const TQuantity* speed = QuantityOf(airSpeed, line, index);
                if (zone.CoefficientModel == TCoefficientModel::CrossFlow && speed)
                    text += ", " + std::string(airSpeed.Name) + " = " + QuantityValue(*speed, airSpeed.Kind);
                return text + " }";
            }
        break;
    }
    return QuantityEntry(*QuantityOf(key, line, index), key.Kind);
}

// Whether a quantity always held is at the value it has while the file gives none.
bool IsUnset(const TQuantity& quantity, TQuantityKind kind)
{
    const TQuantity none = QuantityFromSi(0.0, kind);
    return SameBits(quantity.Si, none.Si) && SameBits(quantity.Number, none.Number) && quantity.Unit == none.Unit;
}

// The entry of a key, or nothing when the line has nothing of it to write.
std::optional<std::string> Entry(const TLine& line, const TLineKey& key, std::size_t index)
{
    switch (key.Form) {
    case TKeyForm::Library:
        if (line.Material.Library.empty())
            return std::nullopt;
        return StringEntry(line.Material.Library);
    case TKeyForm::Name:
        // A zone named as the reader would name it stays unnamed, so that a
        // zone inserted by hand above it renumbers it instead of clashing.
        if (line.Zones[index].Name == ZoneLabel(index))
            return std::nullopt;
        return StringEntry(line.Zones[index].Name);
    case TKeyForm::Property: {
        // A table's constant is its value at 20 °C, found again on reading.
        const TPropertyTable& table = *key.PropertyTable.Read(line, index);
        if (!table.Empty())
            return TableEntry(table, key.Kind);
        break;
    }
    case TKeyForm::Coefficient:
        return CoefficientEntry(line, index, key);
    case TKeyForm::CrossFlow:
        return std::nullopt;
    case TKeyForm::BandEnd:
        if (!line.Material.LatentHeat)
            return std::nullopt;
        break;
    case TKeyForm::Tolerance:
        return NumberText(line.Solver.Tolerance) + " # " + NumberUnit(key.Kind).Spelling;
    case TKeyForm::Scheme:
        return StringEntry(std::string(SchemeNames[line.Solver.Scheme == TScheme::Classic ? 1 : 0]));
    case TKeyForm::Layers:
        return std::to_string(line.Solver.Layers);
    case TKeyForm::Quantity:
    case TKeyForm::LatentHeat:
        break;
    }
    const TQuantity* quantity = QuantityOf(key, line, index);
    if (!quantity || (key.UnsetAtZero && IsUnset(*quantity, key.Kind)))
        return std::nullopt;
    return QuantityEntry(*quantity, key.Kind);
}

std::string TableText(const TLine& line, TLineTable table, std::size_t index = 0)
{
    std::string text = std::string(SectionOf(table).Header) + "\n";
    for (const TLineKey& key : LineKeysOf(table))
        if (const std::optional<std::string> entry = Entry(line, key, index))
            text += std::string(key.Name) + " = " + *entry + "\n";
    return text;
}

} // namespace

std::string WriteLineText(const TLine& line)
{
    // A library material is written with every value it holds, so that the
    // file gives the same line whatever the library becomes; on reading, the
    // values override the library's.
    std::string text = TableText(line, TLineTable::Wire) + "\n" + TableText(line, TLineTable::Material);
    for (std::size_t index = 0; index < line.Zones.size(); ++index)
        text += "\n" + TableText(line, TLineTable::Zone, index);
    return text + "\n" + TableText(line, TLineTable::Solver);
}
