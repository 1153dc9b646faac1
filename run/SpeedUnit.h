#pragma once
// Speeds are shown per minute (m/min, as the window's run and the line's
// answers give them) and computed per second: the one conversion between
// the two, its factor taken from the line's unit table.

#include "line/Units.h"

// m/min in the line's unit table.
const TUnit& MetresPerMinute();

// A rate per second as a rate per minute (m/s to m/min), and back (cm/min to
// cm/s alike). Bit for bit the product and the quotient by 60.
double PerMinute(double perSecond);
double PerSecond(double perMinute);
