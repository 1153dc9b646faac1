#pragma once
// The line file's schema, shared by its reader and its writer: its tables
// with their headers and the keys each holds (the line's key rows), the
// correlations a coefficient may name, the schemes, and how the file spells
// a number and a quantity.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "line/Line.h"

namespace LineFile {

// A table of the file and the keys it may hold, in the order of the file.
struct TSection {
    TLineTable Table;
    std::string_view Name;   // "wire", as the file and the dotted keys name it
    std::string_view Header; // "[wire]", "[[zone]]"
    std::vector<std::string_view> Keys;
};

const std::vector<TSection>& Sections();
const TSection& SectionOf(TLineTable table);
const TSection* SectionNamed(std::string_view name);

// The table a key belongs in, when it is a key of one; the correlation's
// braces for its own keys.
std::string_view HomeOf(std::string_view key);

// The keys of a coefficient's correlation, { correlation = "cross flow",
// with the air's speed }, and where messages say they belong.
inline constexpr std::string_view CorrelationKey = "correlation";
std::span<const std::string_view> CorrelationKeys();
std::string_view CorrelationHome();

struct TCorrelation {
    std::string_view Name;
    TCoefficientModel Model;
};
std::span<const TCorrelation> Correlations();
// "natural convection", "cross flow" or "axial flow", quoted.
std::string CorrelationList();

inline constexpr std::string_view SchemeNames[] = {"accurate", "classic"};

// Where the constant beside a table is taken, as the library takes its
// constants: code that shows the constants alone then shows room values.
inline constexpr double ConstantsTemperature = 20.0 + KelvinAtZeroCelsius;

// "zone 2", the name the reader gives an unnamed zone and the label of its
// messages.
std::string ZoneLabel(std::size_t index);

std::string Quote(std::string_view text);
// "a, b or c" (last " or " or " and ").
std::string ListOf(std::span<const std::string_view> names, std::string_view last);
// "\"a\", \"b\" or \"c\"".
std::string QuotedListOf(std::span<const std::string> names, std::string_view last);

// The shortest text that reads back to the same double, and reads back as a
// TOML number with the same bits: "-0" would be the integer 0, and an
// integer text past 2^53 could overflow TOML's 64-bit integers.
std::string NumberText(double value);
// The quantity as the file writes it in a string and as its messages show
// it: "0.5 m"; a pure number without its unit.
std::string QuantityText(const TQuantity& quantity);

} // namespace LineFile
