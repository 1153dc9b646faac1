#pragma once
// The fibre line of docs/lines/fibre.toml built in code: a monofilament of
// 0.142 mm at 190 C and 66 m/min through an air gap, a water trough and air.

#include "line/Line.h"

TLine FibreLine();
