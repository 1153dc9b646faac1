/*
 * Turns toml++ nodes into what the line file's reader reports and keeps: a type's name and a
 * 1-based place for messages, a TQuantity from a bare number or a string with its unit, and a
 * plain hint for two syntax slips that toml++ names in its own grammar. QuantityOfNode returns
 * either the quantity or a problem text that begins with ": " or " ", so that the caller appends
 * it to a label such as "[wire] speed". SyntaxHint reads the raw line that toml++ blamed, since
 * the parse error alone does not say what was meant.
 */
#include "report/LineFileNodes.h"

#include <algorithm>
#include <climits>

#include "report/LineFileSchema.h"

namespace LineFile {

std::string TypeName(const toml::node& node)
{
    // A node of no type, or of a type not listed, is named "nothing".
    switch (node.type()) {
    case toml::node_type::table:
        return "a table";
    case toml::node_type::array:
        return "an array";
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "an integer";
    case toml::node_type::floating_point:
        return "a floating-point number";
    case toml::node_type::boolean:
        return "a boolean";
    case toml::node_type::date:
        return "a date";
    case toml::node_type::time:
        return "a time";
    case toml::node_type::date_time:
        return "a date-time";
    case toml::node_type::none:
        break;
    }
    return "nothing";
}

TPlace PlaceOf(const toml::source_region& region)
{
    // A line or column past INT_MAX is held at INT_MAX instead of overflowing the int; only the
    // region's beginning is kept.
    auto clamped = [](toml::source_index index) {
        return static_cast<int>(std::min<toml::source_index>(index, INT_MAX));
    };
    return {clamped(region.begin.line), clamped(region.begin.column)};
}

TQuantityOfNode QuantityOfNode(const toml::node& node, TQuantityKind kind, TRange range, std::string_view otherForms)
{
    const TUnit& numberUnit = NumberUnit(kind);
    TQuantity quantity;
    // An integer and a float read alike, as a number in NumberUnit(kind): 20 is the same quantity
    // as 20.0.
    if (const auto* integer = node.as_integer()) {
        quantity = QuantityIn(static_cast<double>(integer->get()), numberUnit);
    } else if (const auto* real = node.as_floating_point()) {
        quantity = QuantityIn(real->get(), numberUnit);
    } else if (const auto* text = node.as_string(); text && kind != TQuantityKind::Emissivity) {
        const TQuantityReading reading = ReadQuantity(text->get(), kind);
        if (!reading.Si)
            return {std::nullopt, ": " + reading.Error};
        // The number and unit are kept as written beside the SI value, so that the quantity writes
        // back in its own unit.
        quantity = TQuantity{*reading.Si, reading.Number, reading.Unit};
    } else if (kind == TQuantityKind::Emissivity) {
        return {std::nullopt, std::string(": expected ") +
                                  (range == TRange::Fraction ? "a number from 0 to 1" : "a bare number") + ", found " +
                                  TypeName(node)};
    } else {
        // With no otherForms and a boolean node this gives ": expected a <name>, as a number in
        // <unit> or a string with its unit (<units>), found a boolean"; with otherForms given,
        // they follow the string form in place of " or ".
        const std::string number = "a number in " + std::string(numberUnit.Spelling);
        const std::string string = "a string with its unit (" + UnitListText(kind) + ")";
        return {std::nullopt, ": expected a " + std::string(QuantityName(kind)) + ", as " + number +
                                  (otherForms.empty() ? " or " + string : ", " + string + std::string(otherForms)) +
                                  ", found " + TypeName(node)};
    }
    // The range is checked on the SI value, so "0.142 mm" and its bare number meet the same
    // limits; this problem follows the label after a space, not a colon.
    if (const auto problem = RangeProblem(range, quantity.Si))
        return {std::nullopt, " " + *problem + ", found " + QuantityText(quantity)};
    return {quantity, {}};
}

TQuantityOfNode QuantityOfNode(const toml::node& node, const TLineKey& key, std::string_view otherForms)
{
    return QuantityOfNode(node, key.Kind, key.Range, otherForms);
}

namespace {

std::string_view Trimmed(std::string_view text)
{
    // Spaces and tabs go from both ends and a carriage return from the end; an all-blank text
    // gives an empty view.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// The line of the text, from 1.
std::string_view LineOfText(std::string_view text, std::size_t number)
{
    // A text with fewer lines than number gives an empty view; a last line with no newline after
    // it runs to the text's end.
    std::size_t start = 0;
    for (std::size_t line = 1; line < number; ++line) {
        start = text.find('\n', start);
        if (start == std::string_view::npos)
            return {};
        ++start;
    }
    return text.substr(start, text.find('\n', start) - start);
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<std::string> SyntaxHint(std::string_view text, const toml::parse_error& error)
{
    // Only two cases get a hint; any other error keeps toml++'s own description.
    const std::string_view description = error.description();
    // toml++ finds a string not closed where it meets the end of its line.
    if (description.find("control characters other than TAB") != std::string_view::npos)
        return "a string is not closed: add its closing quote before the end of the line";
    const std::string_view line = LineOfText(text, error.source().begin.line);
    const std::size_t equals = line.find('=');
    // Only a "key = value" line whose error reports a character toml++ saw where it expected
    // another is taken as a unit left unquoted.
    if (equals == std::string_view::npos || description.find("saw '") == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = Trimmed(line.substr(0, equals));
    std::string_view value = Trimmed(line.substr(equals + 1));
    // A comment after the value is cut off before the value is quoted back.
    value = Trimmed(value.substr(0, value.find('#')));
    // A number then letters: a quantity with its unit, unquoted.
    const std::size_t start = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
    // Example: speed = 12 m/min trims to key "speed" and value "12 m/min", whose first character
    // is a digit, and gives: quote a value with a unit: speed = "12 m/min". A "-5 °C" passes
    // because its sign is skipped, while true or an empty value gives no hint.
    if (key.empty() || value.size() <= start || !Digit(value[start]))
        return std::nullopt;
    return "quote a value with a unit: " + std::string(key) + " = \"" + std::string(value) + "\"";
}

} // namespace LineFile
