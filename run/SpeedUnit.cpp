#include "run/SpeedUnit.h"

namespace {

// 1 / fl(1/60) is 60 exactly, so the table's factor gives the very product
// and quotient that the answers printed before it was used.
double SecondsPerMinute()
{
    static const double seconds = 1.0 / MetresPerMinute().Factor;
    return seconds;
}

} // namespace

const TUnit& MetresPerMinute()
{
    static const TUnit& unit = *FindUnit(TQuantityKind::Speed, "m/min");
    return unit;
}

double PerMinute(double perSecond) { return perSecond * SecondsPerMinute(); }

double PerSecond(double perMinute) { return perMinute / SecondsPerMinute(); }
