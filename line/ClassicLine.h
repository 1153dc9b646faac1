#pragma once
// The classic scheme's line, both ways: the window's conditions as a line,
// and a line as the conditions and zones of the window's march. Both in the
// window's units (g/cm³, cal/(g·°C), cal/(s·cm·°C), cm, cal/(cm²·s·°C),
// m/min, °C), each quantity taken as written where it was written in them, so
// that a line of the window's conditions marches as the window does, bit for
// bit, without a round trip through SI.

#include <vector>

#include "calc/InputConditions.h"
#include "calc/March.h"
#include "line/Line.h"

// The conditions as a one-zone line ("zone 1") in the window's units, with
// the window's layers and increment, marched by scheme: the classic scheme's
// table is then the window's own.
TLine LineOfConditions(const TInputConditions& conditions, TScheme scheme = TScheme::Classic);

// What the window's march takes for a line: the conditions (the first zone's
// coefficient and surroundings, the whole line's length) and every zone's.
struct TClassicConditions {
    TInputConditions Conditions;
    std::vector<TSurroundingsZone> Zones;
};
TClassicConditions ConditionsOfLine(const TLine& line);
