#pragma once
// The texts of what is left at each zone's end (line/ZoneEndHeat), worded
// once for the tool and the line window: a line per zone's end with the
// heat still to be removed down to the zone's ambient, per kilogram and per
// metre; where the section releases latent heat, a line per zone's end with
// the thickness still above the solidus, and where along the line the whole
// section has fallen below it. A solid of one material that releases no
// latent heat gets none: its heat left is its specific heat times the
// mean's excess, which the zone's end already shows. Numbers by
// platform/NumberText with the caller's decimal symbol.

#include <string>
#include <vector>

#include "line/LineMarch.h"

std::vector<std::string> ZoneEndHeatLines(const TLine& line, const TLineResult& result, char decimalSymbol);
