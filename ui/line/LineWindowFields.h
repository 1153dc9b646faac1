#pragma once
// What the line window's fields show and how it reads what is typed into
// them: a quantity as a text with its unit, in the units it was written in
// or in one system of units, and a typed text back into a quantity (a number
// and one of its units, or a bare number in the quantity's number unit).
// The systems convert what is shown only; the line keeps what was written.

#include <QString>

#include <optional>
#include <string>

#include "calc/InputConditions.h"
#include "line/Line.h"

enum class TUnitSystem {
    AsWritten, // each quantity in the unit its file or its field gave it
    Si,        // m, m/s, kg/m³, J/(kg·K), W/(m·K), W/(m²·K)
    Calories   // the main window's: cm, m/min, g/cm³, cal/(g·°C), cal/(s·cm·°C), cal/(cm²·s·°C)
};

// The unit a quantity of kind is shown in under system; for AsWritten the
// quantity's own (its number unit while it has none). Temperatures are shown
// in °C in both systems, as every answer gives them.
const TUnit& ShownUnit(TQuantityKind kind, TUnitSystem system, const TQuantity& quantity);

// A unit as people read it: "W/(m²·K)" for "W/(m2 K)". ReadQuantity reads
// it back to the same unit.
QString UnitText(const TUnit& unit);

// The quantity's text in the field: its number and unit under system; a
// pure number (an emissivity) without a unit. Numbers always with '.', in
// full as written, else to six significant digits, so that a conversion
// shows no rounding noise and fits its field.
QString QuantityFieldText(const TQuantity& quantity, TQuantityKind kind, TUnitSystem system);

struct TFieldReading {
    std::optional<TQuantity> Quantity; // in the unit typed (a bare number in the number unit)
    std::string Error;                 // why not, from ReadQuantity or the quantity's range
};

// Whether two quantities are the same as written: SI value, number and unit.
bool SameQuantity(const TQuantity& a, const TQuantity& b);

// A typed text: a number and one of the quantity's units, or a bare number
// in its number unit; out of the quantity's range is an error too.
TFieldReading ReadQuantityField(const QString& text, TQuantityKind kind);

// The main window's run as a one-zone line in the main window's units
// (density g/cm³, cal/(g·°C), cal/(s·cm·°C), diameter cm, h cal/(cm²·s·°C),
// length cm, speed m/min, °C, increment cm, layers) with the classic
// scheme, so that the line's table is the run's own.
TLine LineOfConditions(const TInputConditions& conditions);

// A new window's line: one zone of air at the main window's defaults.
TLine DefaultLine();
