/*
 * Builds the line file's schema once, as a static list of sections that each pair a table with its
 * name, header and the keys it may hold, and answers lookups on it: a section by table or by name,
 * and the header a stray key belongs under. The cross flow's air speed is kept out of every
 * section and is placed, with the correlation key, inside a coefficient's braces. It also spells
 * lists, quoted names, zone labels, numbers and quantities the way the file and its messages show
 * them.
 */
#include "report/LineFileSchema.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>

namespace LineFile {

namespace {

// Answers leaves the switch and reaches the final return, so each of the seven enumerators shown
// gets a header; the double-bracketed ones are TOML arrays of tables, which the file may repeat.
std::string_view HeaderOf(TLineTable table)
{
    switch (table) {
    case TLineTable::Wire:
        return "[wire]";
    case TLineTable::Material:
        return "[material]";
    case TLineTable::Zone:
        return "[[zone]]";
    case TLineTable::Bore:
        return "[bore]";
    case TLineTable::Layer:
        return "[[layer]]";
    case TLineTable::Solver:
        return "[solver]";
    case TLineTable::Answers:
        break;
    }
    return "[answers]";
}

// Each name a coefficient's correlation may take in the file, with its model; this order is the
// order CorrelationList prints them in.
constexpr TCorrelation CorrelationTable[] = {{"natural convection", TCoefficientModel::NaturalConvection},
                                             {"cross flow", TCoefficientModel::CrossFlow},
                                             {"axial flow", TCoefficientModel::AxialFlow}};

} // namespace

const std::vector<TSection>& Sections()
{
    // Built once, on the first call, by an immediately invoked lambda. The loop's order is the
    // order HomeOf searches in, so a key held by two sections is credited to the earlier one.
    static const std::vector<TSection> sections = [] {
        std::vector<TSection> all;
        // The section's tables last, so that a key [[zone]] shares with them
        // is said to belong in [[zone]], as it was before they came.
        for (const TLineTable table : {TLineTable::Wire, TLineTable::Material, TLineTable::Zone, TLineTable::Solver,
                                       TLineTable::Answers, TLineTable::Bore, TLineTable::Layer}) {
            // Keys starts empty and is filled from the table's key rows, in their order.
            TSection section{table, TableName(table), HeaderOf(table), {}};
            // The air speed is the cross flow's alone, so it is written inside the correlation.
            for (const TLineKey& key : LineKeysOf(table))
                if (key.Form != TKeyForm::CrossFlow)
                    section.Keys.emplace_back(key.Name);
            // A layer holds every key of [material] for its own material.
            if (table == TLineTable::Layer)
                for (const TLineKey& key : LineKeysOf(TLineTable::Material))
                    section.Keys.emplace_back(key.Name);
            all.push_back(std::move(section));
        }
        return all;
    }();
    return sections;
}

const TSection& SectionOf(TLineTable table)
{
    // The table must be one of the seven the loop in Sections lists, since the iterator found is
    // dereferenced as it is.
    return *std::find_if(Sections().begin(), Sections().end(),
                         [table](const TSection& section) { return section.Table == table; });
}

const TSection* SectionNamed(std::string_view name)
{
    // A linear search by the name the file spells, e.g. "wire"; nullptr when no section has that
    // name.
    for (const TSection& section : Sections())
        if (section.Name == name)
            return &section;
    return nullptr;
}

std::string_view CorrelationHome()
{
    // Assembled once from the key rows' own names, giving "<coefficient key> = { correlation =
    // ..., <air speed key> = ... }" for messages.
    static const std::string home = std::string(LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient).Name) + " = { " +
                                    std::string(CorrelationKey) + " = ..., " +
                                    LineKeyOfForm(TLineTable::Zone, TKeyForm::CrossFlow).Name + " = ... }";
    return home;
}

std::span<const std::string_view> CorrelationKeys()
{
    // Static, so the span handed back stays valid after the call.
    static const std::array<std::string_view, 2> keys = {CorrelationKey,
                                                         LineKeyOfForm(TLineTable::Zone, TKeyForm::CrossFlow).Name};
    return keys;
}

std::string_view HomeOf(std::string_view key)
{
    // Sections are searched before the braces, so a key found in both gets the section's header; a
    // key found in neither gives an empty view.
    for (const TSection& section : Sections())
        if (std::find(section.Keys.begin(), section.Keys.end(), key) != section.Keys.end())
            return section.Header;
    const std::span<const std::string_view> correlation = CorrelationKeys();
    if (std::find(correlation.begin(), correlation.end(), key) != correlation.end())
        return CorrelationHome();
    return {};
}

std::span<const TCorrelation> Correlations() { return CorrelationTable; }

std::string CorrelationList()
{
    std::vector<std::string> names;
    // Gives "\"natural convection\", \"cross flow\" or \"axial flow\"".
    for (const TCorrelation& correlation : CorrelationTable)
        names.emplace_back(correlation.Name);
    return QuotedListOf(names, " or ");
}

// Indexes are zero-based and labels one-based: index 1 gives "zone 2".
std::string ZoneLabel(std::size_t index) { return "zone " + std::to_string(index + 1); }

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string ListOf(std::span<const std::string_view> names, std::string_view last)
{
    std::string list;
    // The first name takes no separator, the last takes last, and the rest take ", ": {"a", "b",
    // "c"} with " or " gives "a, b or c"; one name gives itself, none an empty string.
    for (std::size_t k = 0; k < names.size(); ++k)
        list += std::string(k == 0 ? "" : k + 1 == names.size() ? last : ", ") + std::string(names[k]);
    return list;
}

std::string QuotedListOf(std::span<const std::string> names, std::string_view last)
{
    std::vector<std::string> quoted;
    for (const std::string& name : names)
        quoted.push_back(Quote(name));
    // The views point into quoted, which outlives the ListOf call.
    const std::vector<std::string_view> views(quoted.begin(), quoted.end());
    return ListOf(views, last);
}

std::string NumberText(double value)
{
    std::array<char, 64> buffer{};
    // to_chars with no format writes the shortest text that reads back to the same double.
    std::string text(buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr);
    // A point, an exponent, "inf" or "nan" already makes the text a TOML float, so it stands as
    // written.
    if (text.find_first_not_of("-0123456789") != std::string::npos)
        return text;
    if (value == 0.0 && std::signbit(value))
        return "-0.0";
    // 2^53 itself prints as "9007199254740992", with no point; the scientific form gives
    // "9.007199254740992e+15" instead, which TOML reads as a float.
    if (std::fabs(value) >= 9007199254740992.0)
        return std::string(
            buffer.data(),
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific).ptr);
    return text;
}

std::string QuantityText(const TQuantity& quantity) { return WithUnit(NumberText(quantity.Number), *quantity.Unit); }

} // namespace LineFile
