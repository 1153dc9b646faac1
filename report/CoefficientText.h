#pragma once
// A zone's coefficient as one line of text, for a field that shows it and
// reads it back: the constant as a quantity, a table or a correlation by the
// name CoefficientModelName gives it, the cross flow with the air's speed
// ("cross flow (Churchill-Bernstein) at 5 m/s"). The reading takes the
// text the field shows and the file's names of the correlations ("cross
// flow 5 m/s"), so what is shown always reads back as what it shows.

#include <optional>
#include <string>
#include <string_view>

#include "line/Line.h"

// The text of the zone's coefficient, its quantities under system to
// shownDigits where converted (QuantityShownText).
std::string CoefficientText(const TZone& zone, TUnitSystem system, int shownDigits);

struct TCoefficientModelReading {
    bool NamesModel = false;   // the text names a table or a correlation
    std::optional<TZone> Zone; // the zone with that model, when it can have it
    std::string Error;         // why not
};

// The zone given the model text names, or NamesModel false when the text
// names none (a quantity, then, or nothing). A table or the cross flow
// named alone keeps the zone's own points or air speed, and is refused
// where the zone has none to keep.
TCoefficientModelReading ReadCoefficientModel(std::string_view text, const TZone& zone);

// The zone with the model and what it holds in place of its coefficient:
// the constant, the table or the air speed are the model's alone, so the
// others go (as the line file, which has a place for one of them only).
TZone WithCoefficient(TZone zone, TCoefficientModel model, const std::optional<TQuantity>& constant,
                      TPropertyTable table, std::optional<TQuantity> airSpeed);
