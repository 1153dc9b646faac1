#pragma once
// The temperatures of a line's section that a user can ask for by name:
// the innermost ("axis" of a solid, "bore" of a hollow section), each
// interface between layers ("conductor/insulation"; where a contact
// conductance separates its two sides, "conductor/insulation (conductor
// side)" and "(insulation side)"), the "surface", each layer's mean
// ("insulation mean"; a layer without a name by its number from the inside,
// "layer 2 mean") and the section's "mean". Names as the line writes its
// layers'. A solid of one material has axis, surface and mean alone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line/Line.h"
#include "line/LineMarch.h"

enum class TNamedKind {
    Innermost,      // the axis or the bore
    Surface,        // the outer surface
    Mean,           // the section's
    InterfaceInner, // interface Index's inner node (its only one with perfect contact)
    InterfaceOuter, // its outer node, where a contact conductance separates them
    LayerMean       // layer Index's mean, from the inside
};

// Which named temperature, without its name: what a request holds.
struct TNamedKey {
    TNamedKind Kind = TNamedKind::Mean;
    std::size_t Index = 0; // the interface's or the layer's, from the inside; 0 otherwise
    bool operator==(const TNamedKey& other) const { return Kind == other.Kind && Index == other.Index; }
};

struct TNamedTemperature : TNamedKey {
    std::string Name;
};

// The line's named temperatures, the innermost first, then each interface,
// the surface, each layer's mean (of a section of more than one layer) and
// the mean. A line without a section (SectionOf refuses it) has the solid's.
std::vector<TNamedTemperature> NamedTemperatures(const TLine& line);

// Whether line is a solid of one material (or has no section SectionOf
// takes): its answers are the axis, surface and mean's as they always were.
bool OfOneSolidMaterial(const TLine& line);

// The named temperature a name stands for on line, written as listed.
std::optional<TNamedTemperature> FindNamedTemperature(const TLine& line, std::string_view name);

// "axis", "surface", "mean", as a named temperature every line has (the
// axis is a hollow section's bore: still the innermost).
TNamedTemperature NamedOf(TLineQuantity quantity);

// The name key goes by on line ("mean" where the line has no such one).
std::string NameOf(const TLine& line, const TNamedKey& key);

// Its value in a row of result, its estimated error (0 at z = 0, NaN where
// not estimated, as TLineRow::Error) and its values at every step of the
// path (empty where the path was not kept).
double NamedValue(const TLineResult& result, const TLineRow& row, const TNamedKey& named);
double NamedError(const TLineRow& row, const TNamedKey& named);
const std::vector<double>& NamedPath(const TLinePath& path, const TNamedKey& named);
