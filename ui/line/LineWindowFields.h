#pragma once
// What the line window's fields show and how it reads what is typed into
// them: a quantity as a text with its unit, in the units it was written in
// or in one system of units, and a typed text back into a quantity (a number
// and one of its units, or a bare number in the quantity's number unit).
// The systems convert what is shown only; the line keeps what was written.

#include <QString>

#include <optional>
#include <string>

#include "line/Line.h"

// TUnitSystem and ShownUnit are line/Units's; what follows are the window's
// QString forms of its texts.

// A unit as people read it: "W/(m²·K)" for "W/(m2 K)" (UnitDisplayText).
// ReadQuantity reads it back to the same unit.
QString UnitText(const TUnit& unit);

// The quantity's text in the field (QuantityShownText): its number and unit
// under system; a pure number (an emissivity) without a unit. Numbers always
// with '.', in full as written, else to six significant digits, so that a
// conversion shows no rounding noise and fits its field.
QString QuantityFieldText(const TQuantity& quantity, TQuantityKind kind, TUnitSystem system);

// The zone's coefficient as its cell shows it (CoefficientText): the
// constant as a quantity, else the model's name, the cross flow's with the
// air's speed.
QString CoefficientFieldText(const TZone& zone, TUnitSystem system);

struct TFieldReading {
    std::optional<TQuantity> Quantity; // in the unit typed (a bare number in the number unit)
    std::string Error;                 // why not, from ReadQuantity or the quantity's range
};

// Whether two quantities are the same as written: SI value, number and unit.
bool SameQuantity(const TQuantity& a, const TQuantity& b);

// A typed text (ReadQuantity with TBareNumber::InNumberUnit): a number and
// one of the quantity's units, or a bare number in its number unit; out of
// the quantity's range is an error too.
TFieldReading ReadQuantityField(const QString& text, TQuantityKind kind);

// A new window's line: one zone of air at the main window's defaults.
TLine DefaultLine();
