/*
 * Builds the list of a line's named temperatures from its section, each a key (kind and index)
 * with a display name, and maps names to keys and keys to a row's value, error or kept path.
 * NamedTemperatures is the one source of the list: FindNamedTemperature and NameOf rebuild it on
 * each call and search it in order, so the first of equal names wins. The value, error and path
 * readers need only the key and switch on its kind, with Mean as the fallthrough.
 */
#include "line/NamedTemperatures.h"

#include <algorithm>
#include <cmath>

#include "line/Section.h"

namespace {

std::string LayerName(const TSection& section, std::size_t k)
{
    const std::string& name = section.Layers[k].Name;
    // An unnamed layer is numbered from the inside, counting from 1: k = 1 gives "layer 2".
    return name.empty() ? "layer " + std::to_string(k + 1) : name;
}

// Returned by reference where an index has no kept path, so it lives at namespace scope and
// outlives every call.
const std::vector<double> NoPath;

} // namespace

bool OfOneSolidMaterial(const TLine& line)
{
    const auto read = SectionOf(line);
    const TSection* section = std::get_if<TSection>(&read);
    // A line whose section SectionOf refuses counts as one solid material, just as
    // NamedTemperatures gives it the solid's three names.
    return !section || section->Plain();
}

std::vector<TNamedTemperature> NamedTemperatures(const TLine& line)
{
    const auto read = SectionOf(line);
    const TSection* section = std::get_if<TSection>(&read);
    if (!section || section->Plain())
        return {NamedOf(TLineQuantity::Axis), NamedOf(TLineQuantity::Surface), NamedOf(TLineQuantity::Mean)};
    // Interfaces run from 0 to layers - 2; each interface's Index is the k of its inner layer.
    std::vector<TNamedTemperature> named{{{TNamedKind::Innermost, 0}, section->Hollow() ? "bore" : "axis"}};
    const std::size_t layers = section->Layers.size();
    for (std::size_t k = 0; k + 1 < layers; ++k) {
        const std::string inner = LayerName(*section, k), outer = LayerName(*section, k + 1);
        const std::string interface = inner + "/" + outer;
        // A finite contact conductance on the outer layer gives the interface two separate nodes,
        // so each side gets its own entry; otherwise a single InterfaceInner entry names the
        // shared node.
        if (std::isfinite(section->Layers[k + 1].ContactConductance)) {
            named.push_back({{TNamedKind::InterfaceInner, k}, interface + " (" + inner + " side)"});
            named.push_back({{TNamedKind::InterfaceOuter, k}, interface + " (" + outer + " side)"});
        } else {
            named.push_back({{TNamedKind::InterfaceInner, k}, interface});
        }
    }
    named.push_back(NamedOf(TLineQuantity::Surface));
    // A single layer's mean is not listed apart from the section mean.
    if (layers > 1)
        for (std::size_t k = 0; k < layers; ++k)
            named.push_back({{TNamedKind::LayerMean, k}, LayerName(*section, k) + " mean"});
    named.push_back(NamedOf(TLineQuantity::Mean));
    return named;
}

std::optional<TNamedTemperature> FindNamedTemperature(const TLine& line, std::string_view name)
{
    // Names must match exactly, the case of letters included.
    for (const TNamedTemperature& candidate : NamedTemperatures(line))
        if (candidate.Name == name)
            return candidate;
    return std::nullopt;
}

std::string NameOf(const TLine& line, const TNamedKey& key)
{
    for (const TNamedTemperature& named : NamedTemperatures(line))
        if (named == key)
            return named.Name;
    // A key the line does not list, such as an interface index past the last, falls back to
    // "mean".
    return "mean";
}

TNamedTemperature NamedOf(TLineQuantity quantity)
{
    switch (quantity) {
    case TLineQuantity::Axis:
        return {{TNamedKind::Innermost, 0}, "axis"};
    case TLineQuantity::Surface:
        return {{TNamedKind::Surface, 0}, "surface"};
    case TLineQuantity::Mean:
        break;
    }
    return {{TNamedKind::Mean, 0}, "mean"};
}

double NamedValue(const TLineResult& result, const TLineRow& row, const TNamedKey& named)
{
    switch (named.Kind) {
    case TNamedKind::Innermost:
        return row.Axis();
    case TNamedKind::Surface:
        return row.Surface();
    case TNamedKind::InterfaceInner:
        // Interfaces holds node indices into Nodes; named.Index is used without a bound check, so
        // it must lie within the result's interfaces.
        return row.Nodes[result.Interfaces[named.Index].Inner];
    case TNamedKind::InterfaceOuter:
        return row.Nodes[result.Interfaces[named.Index].Outer];
    case TNamedKind::LayerMean:
        return row.LayerMeans[named.Index];
    case TNamedKind::Mean:
        break;
    }
    return row.Mean;
}

double NamedError(const TLineRow& row, const TNamedKey& named)
{
    // Rows the control did not estimate hold the three alone: theirs is the
    // same 0 (the start, an uncontrolled march) or NaN (classic scheme).
    auto extra = [&](const std::vector<double>& errors, std::size_t k) {
        // Past the stored errors, the axis slot stands in, since an unestimated row holds the same
        // value in all three.
        return k < errors.size() ? errors[k] : row.Error[0];
    };
    switch (named.Kind) {
    case TNamedKind::Innermost:
        return row.Error[0];
    case TNamedKind::Surface:
        return row.Error[1];
    case TNamedKind::InterfaceInner:
        // Interface errors are stored two per interface, inner then outer: interface 1's outer
        // side is entry 3.
        return extra(row.InterfaceErrors, 2 * named.Index);
    case TNamedKind::InterfaceOuter:
        return extra(row.InterfaceErrors, 2 * named.Index + 1);
    case TNamedKind::LayerMean:
        return extra(row.LayerMeanErrors, named.Index);
    case TNamedKind::Mean:
        break;
    }
    return row.Error[2];
}

const std::vector<double>& NamedPath(const TLinePath& path, const TNamedKey& named)
{
    auto extra = [](const std::vector<std::vector<double>>& paths, std::size_t k) -> const std::vector<double>& {
        // An index past the kept paths yields the empty NoPath rather than an out-of-range access.
        return k < paths.size() ? paths[k] : NoPath;
    };
    switch (named.Kind) {
    case TNamedKind::Innermost:
        return path.Axis;
    case TNamedKind::Surface:
        return path.Surface;
    case TNamedKind::InterfaceInner:
        return extra(path.InterfaceInner, named.Index);
    case TNamedKind::InterfaceOuter:
        return extra(path.InterfaceOuter, named.Index);
    case TNamedKind::LayerMean:
        return extra(path.LayerMeans, named.Index);
    case TNamedKind::Mean:
        break;
    }
    return path.Mean;
}
