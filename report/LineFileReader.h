#pragma once
// The line file's reader, shared by the files that read its tables: every
// key through its row of the line's keys, every problem with its place in
// the text, the first of them reported.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/LineFile.h"
#include "report/LineFileNodes.h"
#include "report/LineFileSchema.h"
#include "report/UncertaintyEntry.h"

namespace LineFile {

// A table being read: its header in messages about its keys, its name in
// messages about its values ("[wire]", "zone 2"), its dotted key.
struct TTableName {
    std::string_view Header;
    std::string Label;
    std::string Key;
};

inline TTableName NameOf(const TSection& section)
{
    return {section.Header, std::string(section.Header), std::string(section.Name)};
}

// The keys of a table the file must give.
inline std::vector<const TLineKey*> RequiredOf(TLineTable table)
{
    std::vector<const TLineKey*> required;
    for (const TLineKey& key : LineKeysOf(table))
        if (key.Required)
            required.push_back(&key);
    return required;
}

inline constexpr std::string_view TableForm = " or a table of [temperature, value] pairs";
inline constexpr std::string_view CoefficientForms =
    ", a table of [temperature, value] pairs or a correlation { correlation = ... }";

class TLineReader {
public:
    // The [uncertainty] table's entries into uncertainty, where given.
    explicit TLineReader(std::vector<TUncertainInput>* uncertainty = nullptr) : uncertainty_(uncertainty) {}
    TLineFileReading Read(const toml::table& root);

private:
    void Report(const std::string& key, TPlace place, std::string message);
    void Report(const std::string& key, const toml::node& node, std::string message)
    {
        Report(key, PlaceOf(node.source()), std::move(message));
    }
    void Remember(const std::string& key, const toml::node& node) { places_[key] = PlaceOf(node.source()); }
    TPlace PlaceOfKey(std::string key) const;

    void RefuseUnknown(const TTableName& table, const toml::key& key, std::span<const std::string_view> known);
    void RefuseUnknownAtTop(const toml::key& key, const toml::node& node);
    // Reads each entry through read(name, node), which returns false for a key
    // it does not know, then reports each required key that is missing, when
    // no unknown key may be it mistyped. Whether every key was known.
    template <class ReadEntry>
    bool ReadTable(const toml::table& table, const TTableName& name, std::span<const std::string_view> known,
                   const std::vector<const TLineKey*>& required, ReadEntry read);
    const toml::table* RequiredTable(const toml::table& root, const TSection& section);
    // The table's quantities (the wire's, the bore's) into line; required
    // in place of the table's own required keys.
    void ReadQuantities(const toml::table& table, const TSection& section, TLine& line,
                        const std::vector<const TLineKey*>& required);
    // Whether the value could be read.
    bool ReadValue(const toml::node& node, const TTableName& table, const TLineKey& key, TQuantity& quantity);
    // [[temperature, value], ...]; nothing when a point could not be read.
    std::optional<TPropertyTable> ReadPropertyTable(const toml::array& array, const std::string& key,
                                                    const std::string& label, const TLineKey& row);
    // A material property: its constant, or a table and the constant at 20 °C.
    void ReadProperty(const toml::node& node, const TTableName& table, const TLineKey& key, TLine& line);
    // The keys of [material] into holder.Material, in [material] or in a
    // [[layer]] (name), which also holds the keys other reads; known: every
    // key the table holds.
    using TOtherKeys = std::function<bool(std::string_view key, const toml::node& node)>;
    void ReadMaterial(const toml::table& table, const TTableName& name, std::span<const std::string_view> known,
                      TLine& holder, const TOtherKeys& other);
    void ReadLibraryName(const toml::node& node, const TTableName& table, TMaterial& material);
    // The latent heat's band once every key of the material is read: given
    // with the latent heat, each end from the file or the library, in order.
    void CheckBand(const toml::table& table, const TTableName& name, const TMaterial& material,
                   const toml::node* latentHeat, std::span<const toml::node* const> ends, bool bandFromLibrary);
    // [material], or the [[layer]] tables in its place, and [bore].
    void ReadSection(const toml::table& root, bool layered, TLine& line);
    void ReadBore(const toml::node& node, TLine& line);
    void ReadLayer(const toml::table& table, std::size_t index, TLine& line);
    // A part's name ("name = ..."), a string not empty.
    void ReadName(const toml::node& node, const TTableName& table, std::string_view key, std::string& name);
    void ReadCoefficient(const toml::node& node, const TTableName& table, TLine& alone);
    void ReadCorrelation(const toml::table& correlation, const TTableName& table, TLine& alone);
    // The correlation's name, into model when it is one.
    void ReadCorrelationName(const toml::node& node, const std::string& label, const std::string& key,
                             std::optional<TCoefficientModel>& model);
    void ReadZone(const toml::table& table, std::size_t index, TLine& line);
    // The tables of an array of tables ([[zone]], [[layer]]) each through read.
    void ReadArray(const toml::table& root, const TSection& section, std::string_view what,
                   const std::function<void(const toml::table&, std::size_t)>& read);
    void ReadSolver(const toml::table& table, TSolver& solver);
    void ReadTolerance(const toml::node& node, const TLineKey& key, const TTableName& table, TSolver& solver);
    void ReadScheme(const toml::node& node, const std::string& label, const std::string& dotted, TSolver& solver);
    void ReadLayers(const toml::node& node, const std::string& label, const std::string& dotted, TSolver& solver);
    void ReadAnswers(const toml::table& root);
    // [uncertainty], against the line it names keys of.
    void ReadUncertainty(const toml::table& root, const TLine& line);

    std::optional<TLineFileProblem> first_;
    std::optional<TQuantity> target_;
    std::vector<TUncertainInput>* uncertainty_;
    std::vector<TUncertainInput> entries_;
    std::map<std::string, TPlace> places_;
};

template <class ReadEntry>
inline bool TLineReader::ReadTable(const toml::table& table, const TTableName& name,
                                   std::span<const std::string_view> known,
                                   const std::vector<const TLineKey*>& required, ReadEntry read)
{
    places_[name.Key] = PlaceOf(table.source());
    bool anyUnknown = false;
    for (auto&& [key, node] : table)
        if (!read(key.str(), node)) {
            RefuseUnknown(name, key, known);
            anyUnknown = true;
        }
    // A key missing beside an unknown one is most likely that one mistyped:
    // the unknown key is the problem to name.
    if (anyUnknown)
        return false;
    for (const TLineKey* key : required)
        if (!table.contains(key->Name))
            Report(name.Key + "." + key->Name, PlaceOf(table.source()),
                   name.Label + " has no " + Quote(key->Name) + ": expected a " + QuantityName(key->Kind) + " in " +
                       UnitListText(key->Kind));
    return true;
}

} // namespace LineFile
