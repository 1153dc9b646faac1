/*
 * A table of every key a line file or form can set, each row giving a key's table, name, kind,
 * range and caption, with accessors built at compile time that read, write or clear the matching
 * member of a TLine. Reading never adds anything to the line. Writing and clearing add the wire's
 * bore surface, layers or zones up to the index named. Lookups cut the table into runs of
 * neighbouring rows by table or form, so each table's rows, and the band-end rows, must stay
 * together. Dotted text such as "zone.2.length" or "layer.Jacket.density" maps to a key and a part
 * index, and DottedKey builds such text back.
 */
#include "line/LineKeys.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "line/Line.h"

namespace {

// The part of the line a member belongs to: the wire, the material (the
// line's, or a layer's by MaterialOfLayer), the bore, a layer, the solver,
// or the zone of that index; nullptr for one the line does not hold.
template <class Part>
const Part* PartOf(const TLine& line, std::size_t index)
{
    // Material index 0 is the line's own material and index k from 1 is layer k-1's, so with two
    // layers index 2 gives Layers[1].Material and index 3 gives nullptr. The final branch serves
    // TZone. The wire and the solver are always present.
    if constexpr (std::is_same_v<Part, TWire>)
        return &line.Wire;
    else if constexpr (std::is_same_v<Part, TMaterial>)
        return index == 0 ? &line.Material : index <= line.Layers.size() ? &line.Layers[index - 1].Material : nullptr;
    else if constexpr (std::is_same_v<Part, TBoreSurface>)
        return line.BoreSurface ? &*line.BoreSurface : nullptr;
    else if constexpr (std::is_same_v<Part, TLayer>)
        return index < line.Layers.size() ? &line.Layers[index] : nullptr;
    else if constexpr (std::is_same_v<Part, TSolver>)
        return &line.Solver;
    else
        return index < line.Zones.size() ? &line.Zones[index] : nullptr;
}

// The same, made present: a bore surface or a layer written is then held.
template <class Part>
Part& PartOf(TLine& line, std::size_t index)
{
    // Grows the line so the const lookup below finds the part. A bore surface is emplaced, layers
    // and zones are resized to hold the index, and a material index k needs k layers: index 3 with
    // one layer resizes Layers to 3.
    if constexpr (std::is_same_v<Part, TBoreSurface>) {
        if (!line.BoreSurface)
            line.BoreSurface.emplace();
    } else if constexpr (std::is_same_v<Part, TLayer>) {
        if (index >= line.Layers.size())
            line.Layers.resize(index + 1);
    } else if constexpr (std::is_same_v<Part, TMaterial>) {
        if (index > line.Layers.size())
            line.Layers.resize(index);
    } else if constexpr (std::is_same_v<Part, TZone>) {
        if (index >= line.Zones.size())
            line.Zones.resize(index + 1);
    }
    // The line passed in is not const, so casting the const lookup's pointer back is well-defined,
    // and the growth above makes that pointer non-null. The indexing rules live only in the const
    // overload.
    return const_cast<Part&>(*PartOf<Part>(std::as_const(line), index));
}

// Splits a pointer-to-member type into its owning part and its value type.
template <class>
struct TMemberOf;
template <class Part, class Value>
struct TMemberOf<Value Part::*> {
    using PartType = Part;
    // Any member type other than TQuantity is taken as an optional quantity, to be tested,
    // emplaced and reset.
    static constexpr bool Optional = !std::is_same_v<Value, TQuantity>;
};

// The access to a quantity member (a TQuantity, or an optional one), named once.
template <auto Member>
constexpr TQuantityAccess InMember()
{
    using Of = TMemberOf<decltype(Member)>;
    using Part = typename Of::PartType;
    TQuantityAccess access;
    // Tells callers whether the key may be left unset in a line.
    access.MayBeAbsent = Of::Optional;
    // Read only looks. It gives nullptr for a part the line does not hold or an optional member
    // that is unset, and never adds either.
    access.Read = [](const TLine& line, std::size_t zone) -> const TQuantity* {
        const Part* part = PartOf<Part>(line, zone);
        if (!part)
            return nullptr;
        const auto& value = part->*Member;
        // Resolved at compile time, so a plain TQuantity member never meets the optional's tests.
        if constexpr (TMemberOf<decltype(Member)>::Optional)
            return value ? &*value : nullptr;
        else
            return &value;
    };
    // Write makes the part present first. An unset optional is then seeded with zero in the key's
    // kind, so the caller always gets a quantity of the right kind to overwrite.
    access.Write = [](TLine& line, std::size_t zone, [[maybe_unused]] TQuantityKind kind) -> TQuantity* {
        auto& value = PartOf<Part>(line, zone).*Member;
        if constexpr (TMemberOf<decltype(Member)>::Optional) {
            if (!value)
                value = QuantityFromSi(0.0, kind);
            return &*value;
        } else {
            return &value;
        }
    };
    // Clear resets an optional member and does nothing to a plain one. Like Write, it goes through
    // the non-const PartOf, so clearing a member of an absent bore surface or layer adds that part
    // first.
    access.Clear = [](TLine& line, std::size_t zone) {
        if constexpr (TMemberOf<decltype(Member)>::Optional)
            (PartOf<Part>(line, zone).*Member).reset();
        else
            static_cast<void>(line), static_cast<void>(zone);
    };
    return access;
}

template <auto Member>
constexpr TTableAccess InTable()
{
    // Property tables belong only to materials and use the same index as PartOf<TMaterial>: 0 the
    // line's, k layer k-1's.
    TTableAccess access;
    // Gives nullptr beyond the last layer's material, while Write below grows the layers to reach
    // it.
    access.Read = [](const TLine& line, std::size_t index) -> const TPropertyTable* {
        const TMaterial* material = PartOf<TMaterial>(line, index);
        return material ? &(material->*Member) : nullptr;
    };
    access.Write = [](TLine& line, std::size_t index) -> TPropertyTable* {
        return &(PartOf<TMaterial>(line, index).*Member);
    };
    return access;
}

using enum TLineTable;
using enum TKeyForm;
using enum TRange;
using Kind = TQuantityKind;

// A row names only what differs from TLineKey's defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr TLineKey Keys[] = {
    {.Table = Wire,
     .Name = "diameter",
     .Kind = Kind::Length,
     .Range = Positive,
     .Required = true,
     .SweepListed = true,
     .UsualMost = 1.0,
     .Caption = "Diameter",
     .Help = "The wire's diameter",
     .Quantity = InMember<&TWire::Diameter>()},
    {.Table = Wire,
     .Name = "initial_temperature",
     .Kind = Kind::Temperature,
     .Range = NotBelowAbsoluteZero,
     .Required = true,
     .SweepListed = true,
     .Caption = "Initial temperature",
     .Help = "The wire's uniform temperature where it enters the line",
     .Quantity = InMember<&TWire::InitialTemperature>()},
    {.Table = Wire,
     .Name = "speed",
     .Kind = Kind::Speed,
     .Range = Positive,
     .Required = true,
     .SweepListed = true,
     .UsualMost = 100.0,
     .Caption = "Speed",
     .Help = "The line speed",
     .Quantity = InMember<&TWire::Speed>()},
    {.Table = Wire,
     .Name = "bore",
     .Kind = Kind::Length,
     .Range = Positive,
     .SweepListed = true,
     .UsualMost = 1.0,
     .Caption = "Bore",
     .Help = "The inner diameter of a hollow section; empty: solid",
     .Quantity = InMember<&TWire::Bore>()},
    {.Table = Wire,
     .Name = "wall_thickness",
     .Kind = Kind::Length,
     .Range = Positive,
     .SweepListed = true,
     .UsualMost = 1.0,
     .Caption = "Wall thickness",
     .Help = "The wall of a hollow section, in place of its bore",
     .Quantity = InMember<&TWire::WallThickness>()},
    {.Table = Wire,
     .Name = "sdr",
     .Kind = Kind::Emissivity,
     .Range = Positive,
     .SweepListed = true,
     .UsualMost = 100.0,
     .Caption = "SDR",
     .Help = "The standard dimension ratio of a hollow section, the outer diameter over the wall, above 2",
     .Quantity = InMember<&TWire::Sdr>()},

    {.Table = Material,
     .Name = "material",
     .Form = Library,
     .Caption = "Material",
     .Help = "Custom: the values typed below. A library material: its properties against temperature; a value "
             "typed below replaces its table"},
    {.Table = Material,
     .Name = "density",
     .Form = Property,
     .Kind = Kind::Density,
     .Range = Positive,
     .Required = true,
     .SweepListed = true,
     .Caption = "Density",
     .Help = "The material's density",
     .Quantity = InMember<&TMaterial::Density>(),
     .PropertyTable = InTable<&TMaterial::DensityTable>()},
    {.Table = Material,
     .Name = "specific_heat",
     .Form = Property,
     .Kind = Kind::SpecificHeat,
     .Range = Positive,
     .Required = true,
     .SweepListed = true,
     .Caption = "Specific heat",
     .Help = "The material's specific heat capacity",
     .Quantity = InMember<&TMaterial::SpecificHeat>(),
     .PropertyTable = InTable<&TMaterial::SpecificHeatTable>()},
    {.Table = Material,
     .Name = "conductivity",
     .Form = Property,
     .Kind = Kind::Conductivity,
     .Range = Positive,
     .Required = true,
     .SweepListed = true,
     .Caption = "Conductivity",
     .Help = "The material's thermal conductivity",
     .Quantity = InMember<&TMaterial::Conductivity>(),
     .PropertyTable = InTable<&TMaterial::ConductivityTable>()},
    {.Table = Material,
     .Name = "latent_heat",
     .Form = LatentHeat,
     .Kind = Kind::LatentHeat,
     .Range = NotNegative,
     .Caption = "Latent heat",
     .Help = "The heat released evenly between the solidus and the liquidus as the material solidifies",
     .Quantity = InMember<&TMaterial::LatentHeat>()},
    {.Table = Material,
     .Name = "solidus_temperature",
     .Form = BandEnd,
     .Kind = Kind::Temperature,
     .Range = NotBelowAbsoluteZero,
     .Caption = "Solidus",
     .Help = "Where the release of the latent heat ends",
     .Quantity = InMember<&TMaterial::SolidusTemperature>()},
    {.Table = Material,
     .Name = "liquidus_temperature",
     .Form = BandEnd,
     .Kind = Kind::Temperature,
     .Range = NotBelowAbsoluteZero,
     .Caption = "Liquidus",
     .Help = "Where the release of the latent heat begins",
     .Quantity = InMember<&TMaterial::LiquidusTemperature>()},

    {.Table = Bore,
     .Name = "heat_transfer_coefficient",
     .Kind = Kind::HeatTransferCoefficient,
     .Range = NotNegative,
     .Required = true,
     .SweepListed = true,
     .Caption = "Bore h",
     .Help = "The heat-transfer coefficient by convection at the bore's surface",
     .Quantity = InMember<&TBoreSurface::HeatTransferCoefficient>()},
    {.Table = Bore,
     .Name = "ambient_temperature",
     .Kind = Kind::Temperature,
     .Range = NotBelowAbsoluteZero,
     .Required = true,
     .SweepListed = true,
     .Caption = "Bore ambient",
     .Help = "The temperature of the air inside the bore",
     .Quantity = InMember<&TBoreSurface::AmbientTemperature>()},

    {.Table = Layer,
     .Name = "name",
     .Form = Name,
     .Caption = "Name",
     .Help = "The layer's name, unique in the section"},
    {.Table = Layer,
     .Name = "outer_diameter",
     .Kind = Kind::Length,
     .Range = Positive,
     .SweepListed = true,
     .UsualMost = 1.0,
     .Caption = "Outer diameter",
     .Help = "Where the layer ends, as a diameter",
     .Quantity = InMember<&TLayer::OuterDiameter>()},
    {.Table = Layer,
     .Name = "thickness",
     .Kind = Kind::Length,
     .Range = Positive,
     .SweepListed = true,
     .UsualMost = 1.0,
     .Caption = "Thickness",
     .Help = "Where the layer ends, as its thickness over the layer inside",
     .Quantity = InMember<&TLayer::Thickness>()},
    {.Table = Layer,
     .Name = "initial_temperature",
     .Kind = Kind::Temperature,
     .Range = NotBelowAbsoluteZero,
     .SweepListed = true,
     .Caption = "Initial temperature",
     .Help = "The layer's temperature where it enters the line; empty: the wire's",
     .Quantity = InMember<&TLayer::InitialTemperature>()},
    {.Table = Layer,
     .Name = "contact_conductance",
     .Kind = Kind::HeatTransferCoefficient,
     .Range = Positive,
     .SweepListed = true,
     .Caption = "Contact conductance",
     .Help = "Across the interface with the layer inside; empty: perfect contact",
     .Quantity = InMember<&TLayer::ContactConductance>()},

    {.Table = Zone, .Name = "name", .Form = Name, .Caption = "Name", .Help = "The zone's name, unique along the line"},
    {.Table = Zone,
     .Name = "length",
     .Kind = Kind::Length,
     .Range = Positive,
     .Required = true,
     .SweepListed = true,
     .UsualMost = 1e4,
     .Caption = "Length",
     .Help = "The zone's length along the line",
     .Quantity = InMember<&TZone::Length>()},
    {.Table = Zone,
     .Name = "heat_transfer_coefficient",
     .Form = Coefficient,
     .Kind = Kind::HeatTransferCoefficient,
     .Range = NotNegative,
     .Required = true,
     .SweepListed = true,
     .Caption = "h",
     .Help = "The surface's heat-transfer coefficient by convection, or the name of the table or correlation the "
             "line file gives in its place (a number typed over it replaces it)",
     .Quantity = InMember<&TZone::HeatTransferCoefficient>()},
    {.Table = Zone,
     .Name = "ambient_temperature",
     .Kind = Kind::Temperature,
     .Range = NotBelowAbsoluteZero,
     .Required = true,
     .SweepListed = true,
     .Caption = "Ambient",
     .Help = "The temperature of the zone's fluid",
     .Quantity = InMember<&TZone::AmbientTemperature>()},
    {.Table = Zone,
     .Name = "emissivity",
     .Kind = Kind::Emissivity,
     .Range = Fraction,
     .UnsetAtZero = true,
     .Caption = "Emissivity",
     .Help = "The surface's emissivity for radiation to the surroundings, 0 to 1 (0: none)",
     .Quantity = InMember<&TZone::Emissivity>()},
    {.Table = Zone,
     .Name = "surroundings_temperature",
     .Kind = Kind::Temperature,
     .Range = NotBelowAbsoluteZero,
     .Caption = "Surroundings",
     .Help = "The temperature the surface radiates to; empty: the ambient's",
     .Quantity = InMember<&TZone::SurroundingsTemperature>()},
    {.Table = Zone,
     .Name = "air_speed",
     .Form = CrossFlow,
     .Kind = Kind::Speed,
     .Range = Positive,
     .Caption = "Air speed",
     .Help = "The speed of the air across the wire, for the cross-flow correlation",
     .Quantity = InMember<&TZone::AirSpeed>()},
    {.Table = Zone,
     .Name = "coefficient_factor",
     .Kind = Kind::Emissivity,
     .Range = Positive,
     .UnsetAtOne = true,
     .UsualMost = 10.0,
     .Caption = "h factor",
     .Help = "A number the zone's coefficient is multiplied by, whatever gives it (a correlation, a table): "
             "to fit or to give an uncertainty; 1: none",
     .Quantity = InMember<&TZone::CoefficientFactor>()},

    {.Table = Solver,
     .Name = "tolerance",
     .Form = Tolerance,
     .Kind = Kind::TemperatureDifference,
     .Range = PositiveAndFinite,
     .Caption = "Tolerance",
     .Help = "The largest error the accurate scheme's answers may have, in K"},
    {.Table = Solver,
     .Name = "scheme",
     .Form = Scheme,
     .Caption = "Scheme",
     .Help = "Accurate: the error kept within the tolerance. Classic: the main window's march, with its layers "
             "and increment"},
    {.Table = Solver,
     .Name = "layers",
     .Form = Layers,
     .ClassicOnly = true,
     .Caption = "Layers",
     .Help = "The classic scheme's layers, 3 to 100"},
    {.Table = Solver,
     .Name = "increment",
     .Kind = Kind::Length,
     .Range = Positive,
     .ClassicOnly = true,
     .SweepListed = true,
     .Caption = "Increment",
     .Help = "The classic scheme's axial increment, as in the main window",
     .Quantity = InMember<&TSolver::Increment>()},
    {.Table = Solver,
     .Name = "report_interval",
     .Kind = Kind::Length,
     .Range = Positive,
     .Caption = "Report interval",
     .Help = "The accurate scheme's table: a row at every such interval within each zone and at each zone's end",
     .Quantity = InMember<&TSolver::ReportInterval>()},

    {.Table = Answers,
     .Name = "target",
     .Form = Target,
     .Kind = Kind::Temperature,
     .Range = NotBelowAbsoluteZero,
     .Caption = "Target",
     .Help = "A temperature to reach: where the axis, the surface and the mean first reach it"},
};
#pragma GCC diagnostic pop

// The rows from the first to the last that match: a table's, or a form's,
// each a run of neighbouring rows.
template <class Match>
std::span<const TLineKey> Run(Match match)
{
    // Spans from the first match to one past the last, taking in any rows between them. If nothing
    // matches, first is the end, the loop does not run, and the run is empty. LineKeysOf(Bore),
    // for example, gives exactly the two bore rows.
    const auto first = std::find_if(std::begin(Keys), std::end(Keys), match);
    auto last = first;
    for (auto at = first; at != std::end(Keys); ++at)
        if (match(*at))
            last = at + 1;
    return {first, last};
}

// The index of the part (a zone, a layer) of that name, else of that number
// from 1.
template <class Part>
std::optional<std::size_t> PartNamed(const std::vector<Part>& parts, std::string_view name)
{
    // A name match is tried before a number, so a part literally named "2" is found ahead of the
    // second part.
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (parts[k].Name == name)
            return k;
    std::size_t number = 0;
    // The number must fill the whole text and lie from 1 to the count: with three zones "3" gives
    // index 2, while "4", "0", "2x" and "" give nullopt.
    const auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (status != std::errc() || end != name.data() + name.size() || number < 1 || number > parts.size())
        return std::nullopt;
    return number - 1;
}

// A linear search within the table's run, comparing the key's short name.
const TLineKey* KeyNamed(TLineTable table, std::string_view name)
{
    for (const TLineKey& key : LineKeysOf(table))
        if (name == key.Name)
            return &key;
    return nullptr;
}

} // namespace

// The whole table, in its row order.
std::span<const TLineKey> LineKeys() { return Keys; }

// Relies on the table's rows being neighbours, since Run spans from the first match to the last.
std::span<const TLineKey> LineKeysOf(TLineTable table)
{
    return Run([table](const TLineKey& key) { return key.Table == table; });
}

// Takes the first row of that table and form, so such a row must exist: front() of an empty run
// has no row to give.
const TLineKey& LineKeyOfForm(TLineTable table, TKeyForm form)
{
    return Run([table, form](const TLineKey& key) { return key.Table == table && key.Form == form; }).front();
}

// The solidus and liquidus rows, which Run needs to stay neighbours.
std::span<const TLineKey> BandEnds()
{
    return Run([](const TLineKey& key) { return key.Form == BandEnd; });
}

const char* TableName(TLineTable table)
{
    // Answers breaks out to the shared return below, as does any value not listed.
    switch (table) {
    case Wire:
        return "wire";
    case Material:
        return "material";
    case Zone:
        return "zone";
    case Bore:
        return "bore";
    case Layer:
        return "layer";
    case Solver:
        return "solver";
    case Answers:
        break;
    }
    return "answers";
}

// Zones and layers are numbered from 1, so zone index 0's length reads "zone.1.length". Material
// index k above 0 belongs to layer k-1, whose number from 1 is k: index 2 reads "layer.2.density".
std::string DottedKey(const TLineKey& key, std::size_t zone)
{
    const std::string table = TableName(key.Table);
    if (key.Table == Zone || key.Table == Layer)
        return table + "." + std::to_string(zone + 1) + "." + key.Name;
    // The line's own material (index 0) falls through to "material.<key>".
    if (key.Table == Material && zone > 0)
        return std::string(TableName(Layer)) + "." + std::to_string(zone) + "." + key.Name;
    return table + "." + key.Name;
}

std::optional<TKeyInLine> FindLineKey(const TLine& line, std::string_view dotted)
{
    // Text with no dot names no table and finds nothing.
    const std::size_t dot = dotted.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view table = dotted.substr(0, dot);
    const std::string_view rest = dotted.substr(dot + 1);
    // These four tables hold one part each, so the key is all that follows the dot and the index
    // is 0. A rest holding a further dot matches no key name.
    for (const TLineTable candidate : {Wire, Material, Bore, Solver})
        if (table == TableName(candidate)) {
            if (const TLineKey* key = KeyNamed(candidate, rest))
                return TKeyInLine{key, 0};
            return std::nullopt;
        }
    // Answers is neither in the list above nor a layer or zone, so "answers.target" finds nothing
    // here.
    const bool layer = table == TableName(Layer);
    if (!layer && table != TableName(Zone))
        return std::nullopt;
    // The part's name may itself hold dots, so the key is the last part.
    const std::size_t last = rest.rfind('.');
    if (last == std::string_view::npos)
        return std::nullopt;
    // For "zone.Quench.1.length" the name is "Quench.1" and the key "length".
    const std::string_view name = rest.substr(0, last);
    const std::string_view keyName = rest.substr(last + 1);
    // Zones hold only zone keys, and the lookup needs both the part and the key to be found.
    if (!layer) {
        const std::optional<std::size_t> index = PartNamed(line.Zones, name);
        const TLineKey* key = index ? KeyNamed(Zone, keyName) : nullptr;
        return key ? std::optional(TKeyInLine{key, *index}) : std::nullopt;
    }
    const std::optional<std::size_t> index = PartNamed(line.Layers, name);
    if (!index)
        return std::nullopt;
    // A layer's own keys are tried before its material's, so a name shared by both resolves to the
    // layer's own key.
    if (const TLineKey* key = KeyNamed(Layer, keyName))
        return TKeyInLine{key, *index};
    // Material keys under a layer take that layer's material index, which is what DottedKey
    // numbers as the layer.
    if (const TLineKey* key = KeyNamed(Material, keyName))
        return TKeyInLine{key, MaterialOfLayer(*index)};
    return std::nullopt;
}

const TQuantity* QuantityOf(const TLineKey& key, const TLine& line, std::size_t zone)
{
    // A row whose access has no reader, such as the name, material, scheme and tolerance rows,
    // gives nullptr.
    return key.Quantity.Read ? key.Quantity.Read(line, zone) : nullptr;
}

TQuantity* QuantityOf(const TLineKey& key, TLine& line, std::size_t zone)
{
    // Writing may add the bore surface, layers or zones needed for the index, and seeds an unset
    // optional with zero in the key's kind.
    return key.Quantity.Write ? key.Quantity.Write(line, zone, key.Kind) : nullptr;
}

// A UsualMost of 0 or less sets no bound. Otherwise only values strictly above it count: with the
// diameter's 1.0 m, 1.5 m is unusual but 1.0 m is not.
bool Unusual(const TLineKey& key, const TQuantity& value) { return key.UsualMost > 0.0 && value.Si > key.UsualMost; }
