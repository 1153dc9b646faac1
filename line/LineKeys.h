#pragma once
// Every key of a line, described once: its table and name, what its value
// is, its quantity and range, whether the file must give it, the caption and
// help a person reads, and where it lives in the line. The line file's
// reader and writer, CheckLine, FindQuantity, the sweeps and the zone table
// all read these rows; a new key is a new row (and its physics).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "line/Units.h"

struct TLine;
struct TPropertyTable;

// Answers: what is asked of the line (its target), held beside the line.
// Bore: the inner surface of a hollow section. Layer: a layer of a layered
// section, whose material is given by the Material rows applied to it (see
// MaterialOfLayer).
enum class TLineTable { Wire, Material, Bore, Layer, Zone, Solver, Answers };

// What a key's value is, and so how it is read, written and checked.
enum class TKeyForm {
    Quantity,    // a quantity: a bare number in its number unit or a string with its unit
    Property,    // a material property: a quantity, or a table against temperature
    LatentHeat,  // a quantity that brings the band it is released across
    BandEnd,     // an end of that band: a quantity read and checked with the latent heat alone
    Coefficient, // a quantity, a table against the surface temperature or a correlation
    CrossFlow,   // a quantity given inside the cross-flow correlation, which alone reads it
    Name,        // the zone's name, a string
    Library,     // a library material's name, a string
    Tolerance,   // a temperature difference, held as a double in K
    Scheme,      // "accurate" or "classic"
    Layers,      // an integer
    Target       // the answers' target temperature, held beside the line and not in it
};

// The values a quantity may take.
enum class TRange {
    Positive,             // positive and finite
    NotNegative,          // finite and not negative
    NotBelowAbsoluteZero, // finite and not below 0 K
    Fraction,             // from 0 to 1
    PositiveAndFinite,    // as Positive, with one message for both
    None                  // not a quantity: its form has its own rule
};

// Where a key's quantity lives in the line: Read never creates (nullptr
// while an optional quantity is absent), Write makes an absent one present
// (SI 0 of kind), Clear makes it absent again (nothing for one always
// present). zone is the zone's index for keys of a [[zone]], the layer's for
// keys of a [[layer]], MaterialOfLayer(layer) for a [material] key applied
// to a layer, else 0. A layer past the line's reads as absent.
struct TQuantityAccess {
    const TQuantity* (*Read)(const TLine& line, std::size_t zone) = nullptr;
    TQuantity* (*Write)(TLine& line, std::size_t zone, TQuantityKind kind) = nullptr;
    void (*Clear)(TLine& line, std::size_t zone) = nullptr;
    bool MayBeAbsent = false;
};

// Where a material property's table lives beside its constant.
struct TTableAccess {
    const TPropertyTable* (*Read)(const TLine& line, std::size_t zone) = nullptr;
    TPropertyTable* (*Write)(TLine& line, std::size_t zone) = nullptr;
};

struct TLineKey {
    TLineTable Table = TLineTable::Wire;
    const char* Name = "";
    TKeyForm Form = TKeyForm::Quantity;
    TQuantityKind Kind = TQuantityKind::Length; // of the value (a property's constant); Length where none
    TRange Range = TRange::None;
    bool Required = false;    // the file must give it (a material's properties unless a library material does)
    bool ClassicOnly = false; // read by the classic scheme alone, and checked only when it runs
    bool UnsetAtZero = false; // always held, 0 while the file gives none, and then not written
    bool UnsetAtOne = false;  // the same at 1
    bool SweepListed = false; // named where the sweeps list the keys they vary
    // SI: a value above it lies far outside what lines of this kind take,
    // and is shown with a warning (a bare number read in the SI unit, say);
    // 0 for none.
    double UsualMost = 0.0;
    const char* Caption = "";   // as a field or a column of the window shows it
    const char* Help = "";      // the field's or the column's tool tip
    TQuantityAccess Quantity;   // for a key whose value is a quantity
    TTableAccess PropertyTable; // for a material property
};

// The part index of a [material] key that names a layer's material in place
// of the line's one (index 0).
constexpr std::size_t MaterialOfLayer(std::size_t layer) { return layer + 1; }

// Every key in the order of the file: [wire], [material], [bore], [[layer]],
// [[zone]], [solver], [answers].
std::span<const TLineKey> LineKeys();
// The keys of one table, in the same order.
std::span<const TLineKey> LineKeysOf(TLineTable table);
// The one key of a form that only one key has (the zone's name, its
// coefficient, the tolerance, ...); the band's ends are BandEnds().
const TLineKey& LineKeyOfForm(TLineTable table, TKeyForm form);
// The solidus, then the liquidus.
std::span<const TLineKey> BandEnds();

// "wire", "material", "bore", "layer", "zone", "solver", "answers": the first
// part of a dotted key.
const char* TableName(TLineTable table);

// The dotted key of a key: its table's name, the zone's number from 1 for a
// key of a [[zone]] (the layer's for a [[layer]], and "layer.N" for a
// [material] key of index MaterialOfLayer(N - 1)), then its own name,
// joined by dots.
std::string DottedKey(const TLineKey& key, std::size_t zone = 0);

// A key named by a dotted key in a line (a zone or a layer by its name, else
// by its number from 1; the name may hold dots), with its part index (as
// TQuantityAccess takes it): a layer's key of [material] ("layer.jacket.density")
// comes with MaterialOfLayer of its layer.
struct TKeyInLine {
    const TLineKey* Key = nullptr;
    std::size_t Zone = 0;
};
std::optional<TKeyInLine> FindLineKey(const TLine& line, std::string_view dotted);

// The key's quantity in the line: the const one never creates (nullptr while
// absent or for a key that is no quantity), the other makes it present.
const TQuantity* QuantityOf(const TLineKey& key, const TLine& line, std::size_t zone = 0);
TQuantity* QuantityOf(const TLineKey& key, TLine& line, std::size_t zone = 0);

// Whether value lies above the key's UsualMost.
bool Unusual(const TLineKey& key, const TQuantity& value);

// The layers the classic scheme takes.
inline constexpr int FewestLayers = 3;
inline constexpr int MostLayers = 100;
