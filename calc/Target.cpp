/*
 * Finds where a bar temperature first reaches a target in a marched path, and the time taken to
 * get there. FindTargetCrossing takes one column of the table through TableColumn, views it and Z
 * over RowCount entries as spans, and passes them to CrossingAlongPath. That function finds the
 * position with FirstCrossing and divides it by the travel speed to get the time.
 */
#include "calc/Target.h"

#include <algorithm>

namespace {

using Extended = long double;

inline double Store(Extended value) { return static_cast<double>(value); }

} // namespace

const char* TargetQuantityName(TargetQuantity quantity)
{
    switch (quantity) {
    case TargetQuantity::Mean:
        return "mean";
    case TargetQuantity::Axis:
        return "axis";
    case TargetQuantity::Surface:
        return "surface";
    }
    // A value outside the three enumerators falls through the switch and is named "mean".
    return "mean";
}

bool TargetWithinRange(double target, const TInputConditions& c)
{
    // When the initial and outer temperatures are equal, the range is that single value.
    const double low = c.InitialTemperature < c.OuterTemperature ? c.InitialTemperature : c.OuterTemperature;
    const double high = c.InitialTemperature < c.OuterTemperature ? c.OuterTemperature : c.InitialTemperature;
    return target >= low && target <= high;
}

// Speed is in m/min; 6 m/min gives 6 * 100 / 60 = 10 cm/s.
double TravelSpeed(const TInputConditions& c) { return Store((Extended(c.Speed) * 100) / 60); }

TTargetCrossing FirstCrossing(std::span<const double> z, std::span<const double> values, double initial, double outer,
                              double target)
{
    // Equal initial and outer temperatures count as cooling, so a value at or below the target
    // reaches it.
    const bool cooling = initial >= outer;
    auto reached = [&](double value) { return cooling ? value <= target : value >= target; };
    const std::size_t rows = std::min(z.size(), values.size());
    for (std::size_t i = 0; i < rows; ++i) {
        if (!reached(values[i]))
            continue;
        // The first row has no earlier row to interpolate from, so a target reached there gives
        // that row's own z.
        if (i == 0 || values[i] == target)
            return {true, z[i], 0.0};
        // values[i - 1] lies strictly on the other side, so the difference is not zero.
        const Extended fraction = (Extended(target) - values[i - 1]) / (Extended(values[i]) - values[i - 1]);
        return {true, Store(z[i - 1] + fraction * (Extended(z[i]) - z[i - 1])), 0.0};
    }
    // Empty spans, or a target never reached, give the default crossing with Reached false.
    return {};
}

TTargetCrossing CrossingAlongPath(std::span<const double> z, std::span<const double> values, const TInputConditions& c,
                                  double target)
{
    TTargetCrossing crossing = FirstCrossing(z, values, c.InitialTemperature, c.OuterTemperature, target);
    if (crossing.Reached)
        crossing.Time = Store(Extended(crossing.Z) / TravelSpeed(c));
    return crossing;
}

OneBasedArray<double, MaxRows> TableColumn(const TResultTable& table, std::int32_t layers, TargetQuantity quantity)
{
    // Rows past RowCount stay zero.
    OneBasedArray<double, MaxRows> column{};
    for (std::int32_t i = 1; i <= table.RowCount; ++i) {
        switch (quantity) {
        case TargetQuantity::Mean:
            column[i] = table.TAV[i];
            break;
        case TargetQuantity::Axis:
            column[i] = table.T[i][1];
            break;
        case TargetQuantity::Surface:
            column[i] = table.T[i][layers + 1];
            break;
        }
    }
    return column;
}

TTargetCrossing FindTargetCrossing(const TResultTable& table, const TInputConditions& c, TargetQuantity quantity,
                                   double target)
{
    const auto rows = static_cast<std::size_t>(table.RowCount);
    const OneBasedArray<double, MaxRows> column = TableColumn(table, c.Layers, quantity);
    return CrossingAlongPath(std::span<const double>(table.Z.items.data(), rows),
                             std::span<const double>(column.items.data(), rows), c, target);
}
