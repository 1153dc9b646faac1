// The line file's writer: every key through its row of the line's keys, in
// the order of the rows, so that ReadLineText reads the line back bit for bit.

#include "report/LineFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <sstream>
#include <utility>

#include <toml++/toml.h>

#include "line/MaterialLibrary.h"
#include "report/LineFileEntries.h"
#include "report/LineFileSchema.h"
#include "report/UncertaintyEntry.h"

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
std::string QuantityEntryText(const TQuantity& quantity, TQuantityKind kind)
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
    return QuantityEntryText(*QuantityOf(key, line, index), key.Kind);
}

// Whether a quantity always held is at the value it has while the file gives none.
bool IsUnset(const TQuantity& quantity, TQuantityKind kind, double unset)
{
    const TQuantity none = QuantityFromSi(unset, kind);
    return SameBits(quantity.Si, none.Si) && SameBits(quantity.Number, none.Number) && quantity.Unit == none.Unit;
}

bool SameQuantity(const TQuantity& a, const TQuantity& b)
{
    return SameBits(a.Si, b.Si) && SameBits(a.Number, b.Number) && a.Unit == b.Unit;
}

bool SameOptional(const std::optional<TQuantity>& a, const std::optional<TQuantity>& b)
{
    return a.has_value() == b.has_value() && (!a || SameQuantity(*a, *b));
}

// Whether the key of a library material holds the library's own value, so
// that the file names the material and leaves the key out.
bool LibraryValue(const TMaterial& material, const TLineKey& key)
{
    if (material.Library.empty())
        return false;
    const std::optional<TMaterial> library = LibraryMaterial(material.Library);
    if (!library)
        return false;
    TLine mine, its;
    mine.Material = material;
    its.Material = *library;
    if (key.Form == TKeyForm::Property)
        return *key.PropertyTable.Read(mine, 0) == *key.PropertyTable.Read(its, 0) &&
               SameQuantity(*QuantityOf(key, std::as_const(mine)), *QuantityOf(key, std::as_const(its)));
    if (key.Form == TKeyForm::LatentHeat)
        return SameOptional(material.LatentHeat, library->LatentHeat);
    if (key.Form == TKeyForm::BandEnd)
        return SameOptional(material.LatentHeat, library->LatentHeat) &&
               SameQuantity(*QuantityOf(key, std::as_const(mine)), *QuantityOf(key, std::as_const(its)));
    return false;
}

// The classic scheme's layers and increment as the reader takes them when
// the file gives none.
bool ClassicDefault(const TLine& line, const TLineKey& key)
{
    if (key.Form == TKeyForm::Layers)
        return line.Solver.Layers == TSolver{}.Layers;
    return SameQuantity(line.Solver.Increment, QuantityIn(5.0, Units::Centimetre));
}

TEntry QuantityEntry(const TQuantity& quantity, TQuantityKind kind)
{
    const std::string value = QuantityValue(quantity, kind);
    const TUnit& unit = NumberUnit(kind);
    if (value.front() == '"' || &unit == &Units::PureNumber)
        return {value, {}, true};
    return {value, std::string(unit.Spelling), true};
}

// The material of a key of [material] at its part index (MaterialOfLayer).
const TMaterial& MaterialAt(const TLine& line, std::size_t index)
{
    return index == 0 ? line.Material : line.Layers[index - 1].Material;
}

std::optional<TEntry> FormEntry(const TLine& line, const TLineKey& key, std::size_t index)
{
    switch (key.Form) {
    case TKeyForm::Library:
        if (MaterialAt(line, index).Library.empty())
            return std::nullopt;
        return TEntry{StringEntry(MaterialAt(line, index).Library), {}, true};
    case TKeyForm::Name: {
        // A zone named as the reader would name it stays unnamed, so that a
        // zone inserted by hand above it renumbers it instead of clashing;
        // a layer likewise.
        const bool layer = key.Table == TLineTable::Layer;
        const std::string& name = layer ? line.Layers[index].Name : line.Zones[index].Name;
        return TEntry{StringEntry(name), {}, name != (layer ? "layer " + std::to_string(index + 1) : ZoneLabel(index))};
    }
    case TKeyForm::Property: {
        // A table's constant is its value at 20 °C, found again on reading.
        const TPropertyTable& table = *key.PropertyTable.Read(line, index);
        if (!table.Empty()) {
            const std::string text = TableEntry(table, key.Kind);
            const std::size_t comment = text.rfind(" # ");
            return TEntry{text.substr(0, comment), text.substr(comment + 3), true};
        }
        break;
    }
    case TKeyForm::Coefficient: {
        const std::string text = CoefficientEntry(line, index, key);
        const std::size_t comment = text.rfind(" # ");
        if (comment == std::string::npos)
            return TEntry{text, {}, true};
        return TEntry{text.substr(0, comment), text.substr(comment + 3), true};
    }
    case TKeyForm::CrossFlow:
    case TKeyForm::Target:
        return std::nullopt;
    case TKeyForm::BandEnd:
        if (!MaterialAt(line, index).LatentHeat)
            return std::nullopt;
        break;
    case TKeyForm::Tolerance:
        return TEntry{NumberText(line.Solver.Tolerance), std::string(NumberUnit(key.Kind).Spelling), true};
    case TKeyForm::Scheme:
        return TEntry{StringEntry(std::string(SchemeNames[line.Solver.Scheme == TScheme::Classic ? 1 : 0])), {}, true};
    case TKeyForm::Layers:
        return TEntry{std::to_string(line.Solver.Layers), {}, true};
    case TKeyForm::Quantity:
    case TKeyForm::LatentHeat:
        break;
    }
    const TQuantity* quantity = QuantityOf(key, line, index);
    if (!quantity)
        return std::nullopt;
    TEntry entry = QuantityEntry(*quantity, key.Kind);
    entry.Needed = !(key.UnsetAtZero && IsUnset(*quantity, key.Kind, 0.0)) &&
                   !(key.UnsetAtOne && IsUnset(*quantity, key.Kind, 1.0));
    return entry;
}

} // namespace

namespace LineFile {

std::optional<TEntry> EntryOf(const TLine& line, const std::optional<TQuantity>& target, const TLineKey& key,
                              std::size_t zone)
{
    if (key.Form == TKeyForm::Target) {
        if (!target)
            return std::nullopt;
        return QuantityEntry(*target, key.Kind);
    }
    if (key.Table == TLineTable::Material && LibraryValue(MaterialAt(line, zone), key))
        return std::nullopt;
    std::optional<TEntry> entry = FormEntry(line, key, zone);
    // A layered section's diameter is its outermost layer's, read again from it.
    if (entry && !line.Layers.empty() && &key == &LineKeysOf(TLineTable::Wire).front())
        entry->Needed = false;
    // The accurate scheme reads no layers nor increment: a fresh file gives
    // them only where they are not what it would read without them.
    if (entry && key.ClassicOnly && line.Solver.Scheme != TScheme::Classic && ClassicDefault(line, key))
        entry->Needed = false;
    return entry;
}

std::string EntryLine(const TLineKey& key, const TEntry& entry)
{
    return std::string(key.Name) + " = " + entry.Value + (entry.Comment.empty() ? "" : " # " + entry.Comment);
}

std::string FreshTable(const TLine& line, const std::optional<TQuantity>& target, TLineTable table, std::size_t zone)
{
    std::string text = std::string(SectionOf(table).Header) + "\n";
    for (const TLineKey& key : LineKeysOf(table))
        if (const std::optional<TEntry> entry = EntryOf(line, target, key, zone); entry && entry->Needed)
            text += EntryLine(key, *entry) + "\n";
    // A layer's material follows its own keys, as [material] writes it.
    if (table == TLineTable::Layer)
        for (const TLineKey& key : LineKeysOf(TLineTable::Material))
            if (const std::optional<TEntry> entry = EntryOf(line, target, key, MaterialOfLayer(zone));
                entry && entry->Needed)
                text += EntryLine(key, *entry) + "\n";
    return text;
}

} // namespace LineFile

std::string WriteLineText(const TLine& line, const std::optional<TQuantity>& target)
{
    // A library material is written by its name and the values that differ
    // from the library's alone: the file reads as its author would write it.
    std::string text = FreshTable(line, target, TLineTable::Wire);
    if (line.Layers.empty())
        text += "\n" + FreshTable(line, target, TLineTable::Material);
    for (std::size_t index = 0; index < line.Layers.size(); ++index)
        text += "\n" + FreshTable(line, target, TLineTable::Layer, index);
    if (line.BoreSurface)
        text += "\n" + FreshTable(line, target, TLineTable::Bore);
    for (std::size_t index = 0; index < line.Zones.size(); ++index)
        text += "\n" + FreshTable(line, target, TLineTable::Zone, index);
    text += "\n" + FreshTable(line, target, TLineTable::Solver);
    if (target)
        text += "\n" + FreshTable(line, target, TLineTable::Answers);
    return text;
}

namespace {

// An [uncertainty] entry's value that reads back to the input's uncertainty
// on line.
std::string UncertaintyValue(const TLine& line, const TUncertainInput& input)
{
    auto readsBack = [&](const std::string& text) {
        std::string error;
        const std::optional<TUncertainInput> read = ReadUncertainInput(line, input.Key, text, error);
        return read && SameBits(read->StandardSi, input.StandardSi);
    };
    if (!input.Text.empty() && readsBack(input.Text))
        return input.Text;
    const std::string plusMinus = "\u00B1";
    const TKeyInLine found = *FindLineKey(line, input.Key);
    const TQuantity& held = *QuantityOf(*found.Key, line, found.Zone);
    const TUnit& unit = held.Unit ? *held.Unit : NumberUnit(found.Key->Kind);
    constexpr int MostDigits = 17;
    for (int digits = 1; digits <= MostDigits; ++digits) {
        std::array<char, 64> buffer{};
        const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), input.StandardSi / unit.Factor,
                                        std::chars_format::general, digits)
                              .ptr;
        double shorter = 0.0;
        std::from_chars(buffer.data(), end, shorter);
        const std::string text = plusMinus + NumberText(shorter);
        if (readsBack(text))
            return text;
    }
    return plusMinus + NumberText(input.StandardSi) + " " + UnitsOf(found.Key->Kind).front().Spelling;
}

} // namespace

std::string WriteLineText(const TLine& line, const std::optional<TQuantity>& target,
                          const std::vector<TUncertainInput>& uncertainty)
{
    std::string text = WriteLineText(line, target);
    std::string table;
    for (const TUncertainInput& input : uncertainty)
        if (!UncertaintyKeyProblem(line, input.Key))
            table += StringEntry(input.Key) + " = " + StringEntry(UncertaintyValue(line, input)) + "\n";
    if (!table.empty())
        text += "\n[" + std::string(UncertaintyTableName) + "]\n" + table;
    return text;
}
