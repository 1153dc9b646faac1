#pragma once
// The line file's TOML nodes as its reader takes them: a node's type and
// place for messages, and a quantity read from a node.

#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "line/Line.h"

namespace LineFile {

// "a table", "an integer", ... for messages.
std::string TypeName(const toml::node& node);

struct TPlace {
    int Line = 0;
    int Column = 0;
};

TPlace PlaceOf(const toml::source_region& region);

// A quantity read from a node, or why it could not be: Problem follows the
// label of the value ("[wire] speed" + ": expected a speed in ...").
struct TQuantityOfNode {
    std::optional<TQuantity> Quantity;
    std::string Problem;
};

// A bare number in NumberUnit(kind) or a string with its unit, within range;
// an emissivity, a pure number, as a number only. otherForms names the forms
// the key also takes, for the message on a node of another type.
TQuantityOfNode QuantityOfNode(const toml::node& node, TQuantityKind kind, TRange range,
                               std::string_view otherForms = {});
// The same for a key's value, in the key's range.
TQuantityOfNode QuantityOfNode(const toml::node& node, const TLineKey& key, std::string_view otherForms = {});

// What a person mends for a syntax error a line file often has, which
// toml++ names in terms of its grammar (a string not closed; a quantity
// with its unit not quoted); nothing for the others.
std::optional<std::string> SyntaxHint(std::string_view text, const toml::parse_error& error);

} // namespace LineFile
