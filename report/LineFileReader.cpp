// The line file's reader: every key through its row of the line's keys,
// every problem with its place in the text, the first of them reported.

#include "report/LineFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <map>
#include <span>
#include <vector>

#include "line/Correlations.h"
#include "line/MaterialLibrary.h"
#include "platform/InputFile.h"
#include "platform/NearestName.h"
#include "line/Section.h"
#include "report/LineFileReader.h"
#include "report/UncertaintyTable.h"

using namespace LineFile;

namespace LineFile {

void TLineReader::Report(const std::string& key, TPlace place, std::string message)
{
    // The first problem in the text: its author reads and mends from the top.
    auto order = [](TPlace at) { return at.Line == 0 ? std::pair{INT_MAX, INT_MAX} : std::pair{at.Line, at.Column}; };
    if (first_ && order({first_->Line, first_->Column}) <= order(place))
        return;
    first_ = TLineFileProblem{key, place.Line, place.Column, std::move(message)};
}

// Where a key was read, else where the nearest table around it was.
TPlace TLineReader::PlaceOfKey(std::string key) const
{
    for (;;) {
        if (const auto found = places_.find(key); found != places_.end())
            return found->second;
        const std::size_t dot = key.rfind('.');
        if (dot == std::string::npos)
            return {};
        key.resize(dot);
    }
}

// The message names the table that a key from elsewhere belongs in, else a near spelling, else
// every known key; the problem is keyed by the table's key and the name, and placed at the key
// itself.
void TLineReader::RefuseUnknown(const TTableName& table, const toml::key& key, std::span<const std::string_view> known)
{
    const std::string_view name = key.str();
    std::string message = "unknown key " + Quote(name) + " in " + std::string(table.Header);
    const std::string_view home = HomeOf(name);
    if (!home.empty())
        message += "; it belongs in " + std::string(home);
    else if (const auto nearest = LikelyMeant(name, known))
        message += "; did you mean " + Quote(*nearest) + "?";
    else
        message += "; expected " + ListOf(known, " or ");
    Report(table.Key + "." + std::string(name), PlaceOf(key.source()), message);
}

void TLineReader::RefuseUnknownAtTop(const toml::key& key, const toml::node& node)
{
    std::vector<std::string_view> names, headers;
    for (const TSection& section : Sections()) {
        names.push_back(section.Name);
        headers.push_back(section.Header);
    }
    const std::string_view name = key.str();
    std::string message;
    // A misspelt table is matched against the sections' names but suggested by its header; a table
    // or array of tables is named in the bracket form it was written in, and any other value is a
    // key outside every table.
    if (node.is_table() || node.is_array_of_tables()) {
        message =
            "unknown table " + (node.is_table() ? "[" + std::string(name) + "]" : "[[" + std::string(name) + "]]");
        if (const auto nearest = LikelyMeant(name, names))
            message += "; did you mean " + std::string(SectionNamed(*nearest)->Header) + "?";
        else
            message += "; expected " + ListOf(headers, " or ");
    } else {
        message = "unknown key " + Quote(name) + " outside any table";
        const std::string_view home = HomeOf(name);
        message +=
            home.empty() ? "; expected the tables " + ListOf(headers, " and ") : "; it belongs in " + std::string(home);
    }
    Report(std::string(name), PlaceOf(key.source()), message);
}

// A missing table is reported with no place and names its required keys; a value that is not a
// table is reported where it stands. Both return nullptr, since as_table gives none for a
// non-table, so the caller reads nothing of it.
const toml::table* TLineReader::RequiredTable(const toml::table& root, const TSection& section)
{
    const std::string name(section.Name);
    const toml::node* node = root.get(name);
    if (!node) {
        std::vector<std::string_view> required;
        for (const TLineKey* key : RequiredOf(section.Table))
            required.emplace_back(key->Name);
        Report(name, TPlace{},
               "the file has no " + std::string(section.Header) + ": expected one with " + ListOf(required, " and "));
        return nullptr;
    }
    if (!node->is_table()) {
        std::string message =
            Quote(name) + " must be the table " + std::string(section.Header) + ", found " + TypeName(*node);
        // material = "HDPE" above every table is the slip most likely here.
        if (section.Table == TLineTable::Material && node->is_string())
            message += ": name a library material inside it, as " + std::string(section.Header) + " " +
                       LineKeyOfForm(TLineTable::Material, TKeyForm::Library).Name + " = \"HDPE\"";
        Report(name, *node, message);
    }
    return node->as_table();
}

// Only the section's rows of form Quantity are read here, each into its own place in the line; for
// any other key the callback returns false to ReadTable.
void TLineReader::ReadQuantities(const toml::table& table, const TSection& section, TLine& line,
                                 const std::vector<const TLineKey*>& required)
{
    const TTableName name = NameOf(section);
    ReadTable(table, name, section.Keys, required, [&](std::string_view key, const toml::node& node) {
        for (const TLineKey& row : LineKeysOf(section.Table))
            if (key == row.Name && row.Form == TKeyForm::Quantity) {
                ReadValue(node, name, row, *QuantityOf(row, line));
                return true;
            }
        return false;
    });
}

bool TLineReader::ReadValue(const toml::node& node, const TTableName& table, const TLineKey& key, TQuantity& quantity)
{
    const std::string dotted = table.Key + "." + key.Name;
    // The place is remembered before the value is read, so that PlaceOfKey finds it for a later
    // CheckLine problem even when this read fails; on failure quantity is left as it was and false
    // is returned.
    Remember(dotted, node);
    TQuantityOfNode read = QuantityOfNode(node, key);
    if (!read.Quantity) {
        Report(dotted, node, table.Label + " " + key.Name + read.Problem);
        return false;
    }
    quantity = *read.Quantity;
    return true;
}

// Every point is read and every bad one is reported, with Report keeping the earliest. Once a
// point fails, the order check stops, so a bad point brings no second complaint about order. The
// table is returned only when whole.
std::optional<TPropertyTable> TLineReader::ReadPropertyTable(const toml::array& array, const std::string& key,
                                                             const std::string& label, const TLineKey& row)
{
    if (array.empty()) {
        Report(key, array, label + " has no points: expected [temperature, value] pairs, as [[20, 1800]]");
        return std::nullopt;
    }
    TPropertyTable table;
    std::optional<TQuantity> previous; // the last point's temperature as written
    bool whole = true;
    for (std::size_t index = 0; index < array.size(); ++index) {
        const toml::node& element = *array.get(index);
        const std::string point = label + " point " + std::to_string(index + 1);
        const toml::array* pair = element.as_array();
        // [20, 1800] written for a one-point table has two elements and neither is an array, so
        // each is refused and the hint is added.
        if (!pair || pair->size() != 2) {
            std::string message = point + " must be a [temperature, value] pair, found " +
                                  (pair ? std::to_string(pair->size()) + " elements" : TypeName(element));
            // [20, 1800] for [[20, 1800]] is the slip most likely here.
            if (array.size() == 2 && !array.get(0)->is_array() && !array.get(1)->is_array())
                message += "; a table of one point is written [[temperature, value]]";
            Report(key, element, message);
            whole = false;
            continue;
        }
        const TQuantityOfNode temperature =
            QuantityOfNode(*pair->get(0), TQuantityKind::Temperature, RangeOf(TQuantityKind::Temperature));
        const TQuantityOfNode value = QuantityOfNode(*pair->get(1), row);
        if (!temperature.Quantity)
            Report(key, *pair->get(0), point + " temperature" + temperature.Problem);
        if (!value.Quantity)
            Report(key, *pair->get(1), point + " value" + value.Problem);
        if (!temperature.Quantity || !value.Quantity) {
            whole = false;
            continue;
        }
        // Temperatures must rise strictly by their SI values. Example: [[20, 1800], [20, 1700]]
        // reports that point 2 is not above point 1. A NaN also fails this test.
        if (whole && previous && !(temperature.Quantity->Si > previous->Si)) {
            Report(key, *pair->get(0),
                   label + " temperatures must increase: point " + std::to_string(index + 1) + " is not above point " +
                       std::to_string(index) + ", found " + QuantityText(*temperature.Quantity) + " after " +
                       QuantityText(*previous));
            whole = false;
        }
        previous = temperature.Quantity;
        // Both columns are stored in SI, whatever units the points were written in.
        table.Temperatures.push_back(temperature.Quantity->Si);
        table.Values.push_back(value.Quantity->Si);
    }
    if (!whole)
        return std::nullopt;
    return table;
}

void TLineReader::ReadProperty(const toml::node& node, const TTableName& table, const TLineKey& key, TLine& line)
{
    const std::string dotted = table.Key + "." + key.Name;
    const std::string label = table.Label + " " + key.Name;
    // The constant and the table both live in the line. A table sets both, the constant from the
    // table's value at ConstantsTemperature, and a table that fails to read leaves both as they
    // were.
    TQuantity& constant = *QuantityOf(key, line);
    TPropertyTable& values = *key.PropertyTable.Write(line, 0);
    Remember(dotted, node);
    if (const toml::array* array = node.as_array()) {
        if (auto read = ReadPropertyTable(*array, dotted, label, key)) {
            values = std::move(*read);
            constant = QuantityFromSi(values.At(ConstantsTemperature), key.Kind);
        }
        return;
    }
    TQuantityOfNode read = QuantityOfNode(node, key, TableForm);
    if (!read.Quantity) {
        Report(dotted, node, label + read.Problem);
        return;
    }
    // A constant given beside a library material's table replaces the table.
    constant = *read.Quantity;
    values = {};
}

void TLineReader::ReadLibraryName(const toml::node& node, const TTableName& table, TMaterial& material)
{
    const TLineKey& row = LineKeyOfForm(TLineTable::Material, TKeyForm::Library);
    const std::string key = table.Key + "." + row.Name;
    const std::string label = table.Label + " " + row.Name;
    // On a known name the whole material is replaced by the library's, which is why ReadMaterial
    // reads this key before any other.
    Remember(key, node);
    const auto* text = node.as_string();
    if (!text) {
        Report(key, node, label + " must be a string naming a library material, found " + TypeName(node));
        return;
    }
    const std::string& name = text->get();
    if (auto found = LibraryMaterial(name)) {
        material = std::move(*found);
        return;
    }
    // NearestMaterialName names one whatever the distance; it is offered only
    // when as near as a misspelt key's suggestion must be.
    const std::string nearest = NearestMaterialName(name);
    const std::string_view candidates[] = {nearest};
    std::string message = "unknown material " + Quote(name);
    // LikelyMeant over the single candidate decides whether it is offered; otherwise every library
    // name is listed.
    if (LikelyMeant(name, candidates)) {
        message += "; did you mean " + Quote(nearest) + "?";
    } else {
        std::vector<std::string> names;
        for (const TLibraryMaterial& entry : MaterialLibrary())
            names.emplace_back(entry.Name);
        message += "; expected " + QuotedListOf(names, " or ");
    }
    Report(key, node, message);
}

void TLineReader::ReadMaterial(const toml::table& table, const TTableName& name,
                               std::span<const std::string_view> known, TLine& line, const TOtherKeys& other)
{
    TMaterial& material = line.Material;
    // The library material first, whatever the order of the keys, so that
    // every other key given beside it overrides it.
    const TLineKey& libraryKey = LineKeyOfForm(TLineTable::Material, TKeyForm::Library);
    const toml::node* library = table.get(libraryKey.Name);
    if (library)
        ReadLibraryName(*library, name, material);
    // Taken before any other key is read, so it tells whether the library itself gave a latent
    // heat and with it a band.
    const bool bandFromLibrary = material.LatentHeat.has_value();
    const toml::node* latentHeat = nullptr;
    const toml::node* ends[] = {nullptr, nullptr}; // as BandEnds()
    bool allRead = true;                           // the latent heat and the band's ends given
    auto read = [&](std::string_view key, const toml::node& node) {
        for (const TLineKey& row : LineKeysOf(TLineTable::Material)) {
            if (key != row.Name)
                continue;
            if (row.Form == TKeyForm::Property) {
                ReadProperty(node, name, row, line);
            } else if (row.Form == TKeyForm::LatentHeat || row.Form == TKeyForm::BandEnd) {
                if (row.Form == TKeyForm::LatentHeat) {
                    latentHeat = &node;
                    // The latent heat is cleared before it is read.
                    row.Quantity.Clear(line, 0);
                } else {
                    // The index is the row's position in BandEnds(), so the BandEnd rows of
                    // LineKeysOf(Material) must be BandEnds()'s own elements.
                    ends[&row - BandEnds().data()] = &node;
                }
                // ReadValue comes first in the &&, so every value is read and reported even after
                // an earlier one has failed.
                allRead = ReadValue(node, name, row, *QuantityOf(row, line)) && allRead;
            }
            return true;
        }
        return other && other(key, node);
    };
    // With a library material named, no key is required of the file.
    const bool allKnown = ReadTable(table, name, known,
                                    library ? std::vector<const TLineKey*>{} : RequiredOf(TLineTable::Material), read);
    // An unknown key may be an end of the band mistyped: that is the problem
    // to name; a value not read has been named already.
    if (allKnown && allRead)
        CheckBand(table, name, material, latentHeat, ends, bandFromLibrary);
}

// Checks the latent heat's band, only once every key is known and every value has read.
void TLineReader::CheckBand(const toml::table& table, const TTableName& name, const TMaterial& material,
                            const toml::node* latentHeat, std::span<const toml::node* const> ends, bool bandFromLibrary)
{
    const std::string header = name.Label;
    const TLineKey& latentKey = LineKeyOfForm(TLineTable::Material, TKeyForm::LatentHeat);
    const std::span<const TLineKey> band = BandEnds();
    // Without a latent heat, any end of the band that the file gives is refused, each at its own
    // place.
    if (!material.LatentHeat) {
        for (std::size_t k = 0; k < band.size(); ++k)
            if (ends[k])
                Report(name.Key + "." + band[k].Name, *ends[k],
                       header + " " + band[k].Name + " is given without " + Quote(latentKey.Name) +
                           ", the heat released across the band it bounds");
        return;
    }
    // Each end of the band comes from the file, else from the library.
    std::vector<std::string> missing;
    // An end may be left out only when the library gave a latent heat and so its band; missing
    // ends are reported at the latent heat, under the first missing key.
    for (std::size_t k = 0; k < band.size(); ++k)
        if (!ends[k] && !bandFromLibrary)
            missing.emplace_back(band[k].Name);
    if (!missing.empty()) {
        Report(name.Key + "." + missing.front(), *latentHeat,
               header + " " + latentKey.Name + " needs the band it is released across: no " +
                   QuotedListOf(missing, " and "));
        return;
    }
    if (!(material.SolidusTemperature.Si < material.LiquidusTemperature.Si)) {
        // The solidus is blamed when the file gave it or gave neither end, else the liquidus.
        // Example: with a library band whose solidus is 125 °C and the file giving only liquidus =
        // 120 °C, the liquidus is blamed at its place; with neither end given, the solidus key is
        // blamed at the table's place.
        const bool atSolidus = ends[0] || !ends[1];
        const toml::node* place = atSolidus ? ends[0] : ends[1];
        const std::string key = name.Key + "." + band[atSolidus ? 0 : 1].Name;
        const std::string message = header + " " + band[0].Name + " must lie below " + band[1].Name + ", found " +
                                    QuantityText(material.SolidusTemperature) + " and " +
                                    QuantityText(material.LiquidusTemperature);
        if (place)
            Report(key, *place, message);
        else
            Report(key, PlaceOf(table.source()), message);
    }
}

void TLineReader::ReadCoefficient(const toml::node& node, const TTableName& table, TLine& alone)
{
    const TLineKey& row = LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient);
    const std::string dotted = table.Key + "." + row.Name;
    const std::string label = table.Label + " " + row.Name;
    // alone is the one-zone line that ReadZone reads into.
    TZone& zone = alone.Zones.front();
    Remember(dotted, node);
    // A table or a correlation leaves the constant at 0, the value no model
    // but the constant reads.
    const TQuantity none = QuantityFromSi(0.0, row.Kind);
    // The constant is set to 0 before the table is read. The model becomes SurfaceTable only when
    // the points read, so a failed table leaves the model as it was.
    if (const toml::array* array = node.as_array()) {
        zone.HeatTransferCoefficient = none;
        if (auto read = ReadPropertyTable(*array, dotted, label, row)) {
            zone.CoefficientModel = TCoefficientModel::SurfaceTable;
            zone.CoefficientTable = std::move(*read);
        }
        return;
    }
    if (const toml::table* correlation = node.as_table()) {
        zone.HeatTransferCoefficient = none;
        ReadCorrelation(*correlation, table, alone);
        return;
    }
    // A plain value sets the constant and leaves the model as it was.
    TQuantityOfNode read = QuantityOfNode(node, row, CoefficientForms);
    if (read.Quantity)
        zone.HeatTransferCoefficient = *read.Quantity;
    else
        Report(dotted, node, label + read.Problem);
}

void TLineReader::ReadCorrelationName(const toml::node& node, const std::string& label, const std::string& key,
                                      std::optional<TCoefficientModel>& model)
{
    const std::string message =
        label + " " + std::string(CorrelationKey) + " must be " + CorrelationList() + ", found ";
    const auto* text = node.as_string();
    if (!text) {
        Report(key, node, message + TypeName(node));
        return;
    }
    // The model is set by an exact name only; all the names are gathered so that a misspelling can
    // be matched.
    std::vector<std::string_view> names;
    for (const TCorrelation& known : Correlations()) {
        if (text->get() == known.Name)
            model = known.Model;
        names.push_back(known.Name);
    }
    if (model)
        return;
    std::string refusal = message + Quote(text->get());
    if (const auto nearest = LikelyMeant(text->get(), names))
        refusal += "; did you mean " + Quote(*nearest) + "?";
    Report(key, node, refusal);
}

void TLineReader::ReadCorrelation(const toml::table& correlation, const TTableName& table, TLine& alone)
{
    const TLineKey& coefficient = LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient);
    const TLineKey& airSpeed = LineKeyOfForm(TLineTable::Zone, TKeyForm::CrossFlow);
    const std::string label = table.Label + " " + coefficient.Name;
    const TTableName name{label, label, table.Key + "." + coefficient.Name};
    const std::string airSpeedKey = table.Key + "." + airSpeed.Name;
    std::optional<TCoefficientModel> model;
    bool named = false;
    auto read = [&](std::string_view key, const toml::node& node) {
        if (key == airSpeed.Name) {
            // The air speed is read here, inside the correlation's table, which is why ReadZone
            // skips the CrossFlow row.
            airSpeed.Quantity.Clear(alone, 0);
            ReadValue(node, table, airSpeed, *QuantityOf(airSpeed, alone));
            return true;
        }
        if (key != CorrelationKey)
            return false;
        named = true;
        ReadCorrelationName(node, label, name.Key, model);
        return true;
    };
    // No key is required of ReadTable here, so a missing correlation name is reported below, at
    // the table.
    const bool allKnown = ReadTable(correlation, name, CorrelationKeys(), {}, read);
    // An unknown key may be the correlation or the air speed mistyped.
    if (!allKnown)
        return;
    if (!named)
        Report(name.Key, correlation, label + " has no " + Quote(CorrelationKey) + ": expected " + CorrelationList());
    if (!model)
        return;
    TZone& zone = alone.Zones.front();
    zone.CoefficientModel = *model;
    // Cross flow without an air speed is reported at the correlation's table; another model given
    // an air speed is reported at the air speed's own key.
    if (*model == TCoefficientModel::CrossFlow && !zone.AirSpeed)
        Report(airSpeedKey, correlation,
               label + ": the cross flow needs " + Quote(airSpeed.Name) + ", the speed of the air across the wire in " +
                   UnitListText(airSpeed.Kind));
    if (*model != TCoefficientModel::CrossFlow && zone.AirSpeed)
        for (auto&& [key, node] : correlation)
            if (key.str() == airSpeed.Name)
                Report(airSpeedKey, PlaceOf(key.source()),
                       table.Label + " " + airSpeed.Name + " belongs to the cross flow alone, not to " +
                           CoefficientModelName(*model));
}

void TLineReader::ReadZone(const toml::table& table, std::size_t index, TLine& line)
{
    const TSection& section = SectionOf(TLineTable::Zone);
    // The key counts from 1: index 0 gives the section's name followed by ".1".
    const TTableName name{section.Header, ZoneLabel(index),
                          std::string(section.Name) + "." + std::to_string(index + 1)};
    // The zone is read alone, as zone 1 of a line of its own.
    TLine alone;
    alone.Zones.emplace_back();
    TZone& zone = alone.Zones.front();
    zone.Name = ZoneLabel(index);
    // An emissivity left out reads as 0, and a name left out as the zone's label.
    zone.Emissivity = QuantityFromSi(0.0, TQuantityKind::Emissivity);
    ReadTable(table, name, section.Keys, RequiredOf(TLineTable::Zone),
              [&](std::string_view key, const toml::node& node) {
                  for (const TLineKey& row : LineKeysOf(TLineTable::Zone)) {
                      // The cross flow row is not a key of the zone's own table; ReadCorrelation
                      // reads it.
                      if (key != row.Name || row.Form == TKeyForm::CrossFlow)
                          continue;
                      if (row.Form == TKeyForm::Name) {
                          ReadName(node, name, row.Name, zone.Name);
                      } else if (row.Form == TKeyForm::Coefficient) {
                          ReadCoefficient(node, name, alone);
                      } else {
                          ReadValue(node, name, row, *QuantityOf(row, alone));
                      }
                      return true;
                  }
                  return false;
              });
    // The zone is kept even after a problem; Read returns no line in that case.
    line.Zones.push_back(std::move(zone));
}

void TLineReader::ReadName(const toml::node& node, const TTableName& table, std::string_view key, std::string& name)
{
    const std::string dotted = table.Key + "." + std::string(key);
    const std::string label = table.Label + " " + std::string(key);
    Remember(dotted, node);
    // A name that is not a string, or is empty, is refused and leaves the name as it was.
    if (const auto* text = node.as_string(); !text)
        Report(dotted, node, label + " must be a string, found " + TypeName(node));
    else if (text->get().empty())
        Report(dotted, node, label + " must not be empty");
    else
        name = text->get();
}

void TLineReader::ReadArray(const toml::table& root, const TSection& section, std::string_view what,
                            const std::function<void(const toml::table&, std::size_t)>& read)
{
    const std::string key(section.Name);
    const toml::node* parts = root.get(key);
    // An absent section reads nothing here.
    if (!parts)
        return;
    Remember(key, *parts);
    const std::string expected =
        "expected " + std::string(section.Header) + " tables, one for each " + std::string(what) + ", found ";
    // Each element that is not a table is refused under its key counted from 1; a single table
    // where an array was expected gets the advice to write the header above each part.
    if (const toml::array* array = parts->as_array()) {
        for (std::size_t index = 0; index < array->size(); ++index) {
            const toml::node& element = *array->get(index);
            if (const toml::table* table = element.as_table())
                read(*table, index);
            else
                Report(key + "." + std::to_string(index + 1), element, expected + TypeName(element));
        }
    } else {
        Report(key, *parts,
               expected + (parts->is_table() ? "a single table [" + key + "]: write " + std::string(section.Header) +
                                                   " above each " + std::string(what)
                                             : TypeName(*parts)));
    }
}

void TLineReader::ReadTolerance(const toml::node& node, const TLineKey& key, const TTableName& table, TSolver& solver)
{
    const std::string dotted = table.Key + "." + key.Name;
    const std::string label = table.Label + " " + key.Name;
    Remember(dotted, node);
    // Read with no range, so that the range is checked below on the SI value and the message shows
    // it from SI, not in the unit it was written in.
    const TQuantityOfNode read = QuantityOfNode(node, key.Kind, TRange::None);
    if (!read.Quantity) {
        Report(dotted, node, label + read.Problem);
        return;
    }
    // Shown in K whatever it was written in: a kelvin and a degree are one step.
    const double tolerance = read.Quantity->Si;
    if (const auto problem = RangeProblem(key.Range, tolerance))
        Report(dotted, node, label + " " + *problem + ", found " + QuantityText(QuantityFromSi(tolerance, key.Kind)));
    // Set even after a range problem; Read returns no line once one is reported.
    solver.Tolerance = tolerance;
}

void TLineReader::ReadScheme(const toml::node& node, const std::string& label, const std::string& dotted,
                             TSolver& solver)
{
    Remember(dotted, node);
    const auto* text = node.as_string();
    std::string message = label + " must be " + Quote(SchemeNames[0]) + " or " + Quote(SchemeNames[1]) + ", found ";
    if (!text) {
        Report(dotted, node, message + TypeName(node));
    } else if (text->get() == SchemeNames[0] || text->get() == SchemeNames[1]) {
        // SchemeNames[1] selects Classic and SchemeNames[0] Accurate.
        solver.Scheme = text->get() == SchemeNames[1] ? TScheme::Classic : TScheme::Accurate;
    } else {
        message += Quote(text->get());
        if (const auto nearest = LikelyMeant(text->get(), SchemeNames))
            message += "; did you mean " + Quote(*nearest) + "?";
        Report(dotted, node, message);
    }
}

void TLineReader::ReadLayers(const toml::node& node, const std::string& label, const std::string& dotted,
                             TSolver& solver)
{
    Remember(dotted, node);
    // Only a TOML integer is taken: 3.0 is refused as a floating-point number, and a value below
    // FewestLayers or above MostLayers by its number.
    const auto* integer = node.as_integer();
    const std::string message = label + " must be an integer from " + std::to_string(FewestLayers) + " to " +
                                std::to_string(MostLayers) + ", found ";
    if (!integer)
        Report(dotted, node, message + TypeName(node));
    else if (integer->get() < FewestLayers || integer->get() > MostLayers)
        Report(dotted, node, message + std::to_string(integer->get()));
    else
        solver.Layers = static_cast<int>(integer->get());
}

void TLineReader::ReadSolver(const toml::table& table, TSolver& solver)
{
    const TSection& section = SectionOf(TLineTable::Solver);
    const TTableName name = NameOf(section);
    // QuantityOf takes a line, so the solver is read into a holder's copy and copied back when
    // done, with whatever read.
    TLine holder;
    holder.Solver = solver;
    ReadTable(table, name, section.Keys, {}, [&](std::string_view key, const toml::node& node) {
        for (const TLineKey& row : LineKeysOf(TLineTable::Solver)) {
            if (key != row.Name)
                continue;
            const std::string dotted = DottedKey(row);
            const std::string label = name.Label + " " + row.Name;
            if (row.Form == TKeyForm::Tolerance)
                ReadTolerance(node, row, name, holder.Solver);
            else if (row.Form == TKeyForm::Scheme)
                ReadScheme(node, label, dotted, holder.Solver);
            else if (row.Form == TKeyForm::Layers)
                ReadLayers(node, label, dotted, holder.Solver);
            else
                ReadValue(node, name, row, *QuantityOf(row, holder));
            return true;
        }
        return false;
    });
    solver = holder.Solver;
}

void TLineReader::ReadAnswers(const toml::table& root)
{
    const TSection& section = SectionOf(TLineTable::Answers);
    const toml::node* answers = root.get(section.Name);
    if (!answers)
        return;
    const TTableName name = NameOf(section);
    const toml::table* table = answers->as_table();
    if (!table) {
        Report(name.Key, *answers,
               Quote(section.Name) + " must be the table " + std::string(section.Header) + ", found " +
                   TypeName(*answers));
        return;
    }
    ReadTable(*table, name, section.Keys, {}, [&](std::string_view key, const toml::node& node) {
        const TLineKey& row = LineKeyOfForm(TLineTable::Answers, TKeyForm::Target);
        if (key != row.Name)
            return false;
        TQuantity target;
        // The target is set only when it reads; otherwise it stays absent and the problem is
        // reported.
        if (ReadValue(node, name, row, target))
            target_ = target;
        return true;
    });
}

void TLineReader::ReadUncertainty(const toml::table& root, const TLine& line)
{
    // Its problems go through Report so that the earliest of all wins; its inputs are held until
    // Read knows there was no problem.
    TUncertaintyTable table = ReadUncertaintyTable(root, line);
    for (const TUncertaintyTableProblem& problem : table.Problems)
        Report(problem.Key, problem.Place, problem.Message);
    entries_ = std::move(table.Inputs);
}

// Reads in a fixed order: unknown top-level keys, [wire], the material or layers, the zones,
// [solver], [answers]. Each reader reports through Report, and any problem stops the read before
// the line is checked as a whole.
TLineFileReading TLineReader::Read(const toml::table& root)
{
    TLine line;
    // Set before [solver] is read, so a [solver] without an increment, or no [solver] at all,
    // keeps 5 cm.
    line.Solver.Increment = QuantityIn(5.0, Units::Centimetre);
    // Every top-level key that is neither a known section nor the uncertainty table is refused.
    for (auto&& [key, node] : root)
        if (!SectionNamed(key.str()) && key.str() != UncertaintyTableName)
            RefuseUnknownAtTop(key, node);
    // With layers the wire's diameter may be left out: the outermost
    // layer's gives it.
    const bool layered = root.contains(SectionOf(TLineTable::Layer).Name);
    // The wire's diameter is taken as the first of the wire's rows.
    const TLineKey& diameter = LineKeysOf(TLineTable::Wire).front();
    bool diameterGiven = false;
    if (const toml::table* wire = RequiredTable(root, SectionOf(TLineTable::Wire))) {
        diameterGiven = wire->contains(diameter.Name);
        std::vector<const TLineKey*> required = RequiredOf(TLineTable::Wire);
        if (layered)
            std::erase(required, &diameter);
        ReadQuantities(*wire, SectionOf(TLineTable::Wire), line, required);
    }
    ReadSection(root, layered, line);
    ReadArray(root, SectionOf(TLineTable::Zone), "zone",
              [&](const toml::table& table, std::size_t index) { ReadZone(table, index, line); });
    const TSection& solverSection = SectionOf(TLineTable::Solver);
    if (const toml::node* solver = root.get(solverSection.Name)) {
        if (const toml::table* table = solver->as_table())
            ReadSolver(*table, line.Solver);
        else
            Report(std::string(solverSection.Name), *solver,
                   Quote(solverSection.Name) + " must be the table " + std::string(solverSection.Header) + ", found " +
                       TypeName(*solver));
    }
    ReadAnswers(root);
    // Problems of syntax or value stop the read here, before the diameter is fitted and the line
    // is checked.
    if (first_)
        return {std::nullopt, {}, *first_};
    if (layered && !diameterGiven)
        FitDiameter(line);
    // A problem of the line as a whole gets its place from the key it names, or else from the
    // nearest table around it.
    if (const auto problem = CheckLine(line)) {
        const TPlace place = PlaceOfKey(problem->Key);
        return {std::nullopt, {}, TLineFileProblem{problem->Key, place.Line, place.Column, problem->Message}};
    }
    ReadUncertainty(root, line);
    if (first_)
        return {std::nullopt, {}, *first_};
    // The uncertainty inputs reach the caller only when asked for and only along with a line.
    if (uncertainty_)
        *uncertainty_ = std::move(entries_);
    return {std::move(line), target_, {}};
}

} // namespace LineFile

namespace {

// Only ASCII capitals are lowered; any other byte passes unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

TLineFileReading ReadLineText(std::string_view text) { return ReadLineText(text, nullptr); }
TLineFileReading ReadLineText(std::string_view text, std::vector<TUncertainInput>* uncertainty)
{
    // A parse error gets its place, and toml++'s text has its first letter lowered to follow
    // "file:line:column: ", unless a hint replaces it.
    try {
        const toml::table root = toml::parse(text);
        return TLineReader(uncertainty).Read(root);
    } catch (const toml::parse_error& error) {
        std::string message(error.description());
        if (!message.empty())
            message.front() = Lower(message.front());
        if (const auto hint = SyntaxHint(text, error))
            message = *hint;
        return {std::nullopt,
                {},
                TLineFileProblem{{}, PlaceOf(error.source()).Line, PlaceOf(error.source()).Column, message}};
    } catch (const std::exception& error) {
        // Any other exception gives a problem with no place and no key.
        return {std::nullopt, {}, TLineFileProblem{{}, 0, 0, std::string("cannot read the line: ") + error.what()}};
    }
}

TLineFileReading ReadLineFile(const std::string& path) { return ReadLineFile(path, nullptr); }
TLineFileReading ReadLineFile(const std::string& path, std::vector<TUncertainInput>* uncertainty)
{
    std::string bytes;
    std::string reason;
    // One byte past the limit is asked for, so that a larger file shows itself by its size without
    // being read whole.
    if (!ReadFileStart(path, MaxLineFileBytes + 1, bytes, reason))
        return {std::nullopt, {}, TLineFileProblem{{}, 0, 0, "cannot read " + path + ": " + reason}};
    // MaxLineFileBytes >> 20 is 1, so the message says 1 MiB.
    if (bytes.size() > MaxLineFileBytes)
        return {std::nullopt,
                {},
                TLineFileProblem{{},
                                 0,
                                 0,
                                 "cannot read " + path + ": it is larger than " +
                                     std::to_string(MaxLineFileBytes >> 20) + " MiB, far more than a line file holds"}};
    return ReadLineText(bytes, uncertainty);
}

std::string LineProblemText(const std::string& source, const TLineFileProblem& problem)
{
    // With no line, a problem that has a key puts the source before its message, as "trough.toml:
    // the file has no [wire]..."; one with neither place nor key, such as ReadLineFile's "cannot
    // read PATH: reason", is its message alone.
    if (problem.Line <= 0)
        return problem.Key.empty() ? problem.Message : source + ": " + problem.Message;
    std::string text = source + ":" + std::to_string(problem.Line);
    // A column of 0 is left out, as "trough.toml:12: message".
    if (problem.Column > 0)
        text += ":" + std::to_string(problem.Column);
    return text + ": " + problem.Message;
}
