/*
 * Reads the [uncertainty] table of a parsed TOML document against the line. A missing table gives
 * an empty result, and a node of another type gives one problem. Otherwise each entry goes through
 * ReadUncertainInput, landing either among the inputs or, with its place, among the problems.
 * Finally the inputs are put in file order.
 */
#include "report/UncertaintyTable.h"

#include <algorithm>
#include <utility>

#include "report/LineFileSchema.h"

using namespace LineFile;

TUncertaintyTable ReadUncertaintyTable(const toml::table& root, const TLine& line)
{
    TUncertaintyTable read;
    const std::string header = "[" + std::string(UncertaintyTableName) + "]";
    const toml::node* node = root.get(UncertaintyTableName);
    if (!node)
        return read;
    const toml::table* table = node->as_table();
    if (!table) {
        read.Problems.push_back(
            {std::string(UncertaintyTableName), PlaceOf(node->source()),
             Quote(UncertaintyTableName) + " must be the table " + header + ", found " + TypeName(*node)});
        return read;
    }
    std::vector<std::pair<TPlace, TUncertainInput>> entries;
    // Each entry is judged on its own: a bad entry adds a problem and the loop goes on to the
    // rest.
    for (auto&& [key, value] : *table) {
        const std::string name(key.str());
        const std::string label = header + " " + Quote(name);
        const TPlace place = PlaceOf(value.source());
        const auto* text = value.as_string();
        std::string error;
        if (!text)
            read.Problems.push_back(
                {name, place, label + " must be a string \"\u00B1X%\" or \"\u00B1VALUE\", found " + TypeName(value)});
        else if (auto input = ReadUncertainInput(line, name, text->get(), error))
            entries.emplace_back(place, std::move(*input));
        else
            read.Problems.push_back({name, place, label + ": " + error});
    }
    // In the order of the file, not of the keys' names.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::pair{a.first.Line, a.first.Column} < std::pair{b.first.Line, b.first.Column};
    });
    for (auto& entry : entries)
        read.Inputs.push_back(std::move(entry.second));
    return read;
}
