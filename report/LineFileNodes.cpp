#include "report/LineFileNodes.h"

#include <algorithm>
#include <climits>

#include "report/LineFileSchema.h"

namespace LineFile {

std::string TypeName(const toml::node& node)
{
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
    auto clamped = [](toml::source_index index) {
        return static_cast<int>(std::min<toml::source_index>(index, INT_MAX));
    };
    return {clamped(region.begin.line), clamped(region.begin.column)};
}

TQuantityOfNode QuantityOfNode(const toml::node& node, TQuantityKind kind, TRange range, std::string_view otherForms)
{
    const TUnit& numberUnit = NumberUnit(kind);
    TQuantity quantity;
    if (const auto* integer = node.as_integer()) {
        quantity = QuantityIn(static_cast<double>(integer->get()), numberUnit);
    } else if (const auto* real = node.as_floating_point()) {
        quantity = QuantityIn(real->get(), numberUnit);
    } else if (const auto* text = node.as_string(); text && kind != TQuantityKind::Emissivity) {
        const TQuantityReading reading = ReadQuantity(text->get(), kind);
        if (!reading.Si)
            return {std::nullopt, ": " + reading.Error};
        quantity = TQuantity{*reading.Si, reading.Number, reading.Unit};
    } else if (kind == TQuantityKind::Emissivity) {
        return {std::nullopt, ": expected a number from 0 to 1, found " + TypeName(node)};
    } else {
        const std::string number = "a number in " + std::string(numberUnit.Spelling);
        const std::string string = "a string with its unit (" + UnitListText(kind) + ")";
        return {std::nullopt, ": expected a " + std::string(QuantityName(kind)) + ", as " + number +
                                  (otherForms.empty() ? " or " + string : ", " + string + std::string(otherForms)) +
                                  ", found " + TypeName(node)};
    }
    if (const auto problem = RangeProblem(range, quantity.Si))
        return {std::nullopt, " " + *problem + ", found " + QuantityText(quantity)};
    return {quantity, {}};
}

TQuantityOfNode QuantityOfNode(const toml::node& node, const TLineKey& key, std::string_view otherForms)
{
    return QuantityOfNode(node, key.Kind, key.Range, otherForms);
}

} // namespace LineFile
