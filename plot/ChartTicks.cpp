#include "plot/ChartTicks.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Heckbert's nice number: 1, 2, 5 or 10 times a power of ten, rounded or
// taken as the next one up.
double NiceNumber(double value, bool round)
{
    const double exponent = std::floor(std::log10(value));
    const double power = std::pow(10.0, exponent);
    const double fraction = value / power;
    double nice;
    if (round)
        nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    else
        nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

// A range with room to draw: finite, in order, and wider than a point (one
// value gets a span around it that keeps it in the middle).
void Widen(double& low, double& high)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        low = 0, high = 1;
    if (high < low)
        std::swap(low, high);
    if (!(high > low)) {
        const double half = low == 0 ? 1.0 : std::fabs(low) * 0.1;
        low -= half;
        high += half;
    }
}

int DecimalsOf(double step) { return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))); }

// About one tick in this many pixels while the labels leave room.
constexpr double ComfortableSpacing = 40.0;
// And two and a half labels' extent apart at least: a row of labels along x
// needs room to read as separate numbers.
double Comfortable(double labelExtent) { return std::max(ComfortableSpacing, 2.5 * labelExtent); }
constexpr int FewestWanted = 4;
// Finer steps are not tried: their labels could not stand apart on any screen.
constexpr double MostTicks = 200;

// Labels stand apart when the spacing leaves a gap of 30% of a label.
bool Apart(const ChartTicks& ticks, double spacing, const ChartLabelExtent& labelExtent)
{
    return labelExtent(ticks) * 1.3 <= spacing;
}

ChartTicks RoundedTicks(double low, double high, bool exact, double length, const ChartLabelExtent& labelExtent)
{
    ChartTicks ticks;
    for (int target = std::clamp(static_cast<int>(length / ComfortableSpacing), 2, 12); target >= 2; --target) {
        ticks = NiceTicks(low, high, target, exact);
        if (ticks.values.size() < 2 || ticks.high <= ticks.low)
            return ticks;
        if (Apart(ticks, length * ticks.step / (ticks.high - ticks.low), labelExtent))
            return ticks;
    }
    return ticks;
}

// The multiples of step in [low, high], the axis at the data's ends.
ChartTicks Multiples(double low, double high, double step)
{
    ChartTicks ticks;
    ticks.low = low;
    ticks.high = high;
    ticks.step = step;
    ticks.decimals = DecimalsOf(step);
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    for (double i = first; i <= last; ++i)
        ticks.values.push_back(i * step == 0 ? 0.0 : i * step); // no "-0"
    return ticks;
}

ChartTicks FittedTicks(double low, double high, double length, const ChartLabelExtent& labelExtent)
{
    Widen(low, high);
    const double span = high - low;
    std::optional<ChartTicks> comfortable; // the finest comfortably apart
    std::optional<ChartTicks> four;        // the coarsest of four or more whose labels stand apart
    std::optional<ChartTicks> apart;       // the finest whose labels stand apart
    std::optional<ChartTicks> coarsest;    // of two ticks or more
    const double power = std::pow(10.0, std::floor(std::log10(span / MostTicks)));
    for (double decade = power;; decade *= 10) {
        bool tooFew = false;
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            const double step = mantissa * decade;
            const double count = std::floor(high / step + 1e-9) - std::ceil(low / step - 1e-9) + 1;
            if (count > MostTicks)
                continue;
            if (count < 2) {
                tooFew = true;
                break;
            }
            ChartTicks ticks = Multiples(low, high, step);
            const double spacing = length * step / span;
            if (Apart(ticks, spacing, labelExtent)) {
                if (!apart)
                    apart = ticks;
                if (!comfortable && spacing >= Comfortable(labelExtent(ticks)))
                    comfortable = ticks;
                if (ticks.values.size() >= FewestWanted)
                    four = ticks;
            }
            coarsest = std::move(ticks);
        }
        if (tooFew)
            break;
    }
    if (comfortable && comfortable->values.size() >= FewestWanted)
        return *comfortable;
    if (four)
        return *four;
    if (apart)
        return *apart;
    if (coarsest)
        return *coarsest;
    // Not even two multiples of a nice step: the ends alone.
    ChartTicks ends = Multiples(low, high, span);
    ends.values = {low, high};
    ends.decimals = DecimalsOf(span / 10);
    return ends;
}

} // namespace

ChartTicks NiceTicks(double low, double high, int target, bool exact)
{
    ChartTicks ticks;
    Widen(low, high);
    target = std::max(target, 2);
    const double span = NiceNumber(high - low, false);
    ticks.step = NiceNumber(span / (target - 1), true);
    if (exact) {
        ticks.low = low;
        ticks.high = high;
    } else {
        ticks.low = std::floor(low / ticks.step) * ticks.step;
        ticks.high = std::ceil(high / ticks.step) * ticks.step;
    }
    ticks.decimals = DecimalsOf(ticks.step);
    const double first = std::ceil(ticks.low / ticks.step - 1e-9);
    for (double i = first;; ++i) {
        const double value = i * ticks.step;
        if (value > ticks.high + ticks.step * 1e-9 || ticks.values.size() > 100)
            break;
        ticks.values.push_back(value);
    }
    return ticks;
}

ChartTicks AxisTicks(double low, double high, bool exact, double length, ChartTickChoice choice,
                     const ChartLabelExtent& labelExtent)
{
    if (choice == ChartTickChoice::Fitted)
        return FittedTicks(low, high, length, labelExtent);
    return RoundedTicks(low, high, exact, length, labelExtent);
}
