/*
 * Turns a line's march results, solves, sweeps, zone balances and the material library into lines
 * of text, with every number formatted through the NumberText helpers using the caller's decimal
 * symbol. Tables are built as one title row plus cell rows and padded by Aligned. Aligned measures
 * width in characters, so the two-byte UTF-8 degree sign takes one column. The sweep header and
 * each sweep line work out their column widths from the request alone, so lines printed one at a
 * time still line up. None of the functions keep state between calls.
 */
#include "run/LineAnswerText.h"

#include <algorithm>
#include <cmath>

#include "line/Correlations.h"
#include "line/MaterialLibrary.h"
#include "line/Units.h"
#include "platform/NumberText.h"
#include "run/AnswerText.h"
#include "run/LineQuestion.h"

namespace {

// Held as a std::string so that every caption can join it with operator+.
const std::string Celsius = Units::CelsiusText;

// Columns are counted in characters, not bytes: "°" is two bytes of UTF-8.
std::size_t Width(const std::string& text)
{
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), which gives the number of
    // code points. For example "20 °C" is six bytes but five columns, because the C2 B0 pair
    // counts once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Right(const std::string& text, std::size_t width)
{
    const std::size_t w = Width(text);
    // Pads on the left up to the given width. A text already that wide or wider comes back
    // unchanged and is never cut, so an oversized cell pushes the rest of its line to the right.
    return w >= width ? text : std::string(width - w, ' ') + text;
}

std::string Left(const std::string& text, std::size_t width)
{
    const std::size_t w = Width(text);
    // The same, but the padding goes on the right.
    return w >= width ? text : text + std::string(width - w, ' ');
}

// Table temperatures get three decimals and positions get four, as fixed decimals rather than
// significant figures.
std::string Temperature(double value, char symbol) { return DecimalText(value, 3, symbol); }
std::string Position(double value, char symbol) { return DecimalText(value, 4, symbol); }

// A target as the user gave it; a computed temperature to the table's
// three decimals.
std::string Degrees(double value, char symbol) { return Figure(value, symbol) + " " + Celsius; }
std::string Measured(double value, char symbol) { return Temperature(value, symbol) + " " + Celsius; }

// Positions and times in four figures with their trailing zeros, so that
// neighbouring answers read alike ("0.5000 m", "1.818 s").
std::string Figures(double value, char symbol) { return FiguresText(value, 4, symbol); }

std::string Estimate(double value, char symbol)
{
    // A NaN marks a row that has no error estimate and is shown as "-". Any other value is shown
    // to two significant figures.
    return std::isnan(value) ? std::string("-") : SignificantText(value, 2, symbol);
}

// Over every named temperature of the line.
double LargestOf(const TLineRow& row, const std::vector<TNamedTemperature>& named)
{
    // If the first estimate is NaN the row has none at all, and the NaN is passed on so that
    // Estimate prints "-". Starting from zero means a line with no named temperatures gives 0.
    if (std::isnan(row.Error[0]))
        return row.Error[0];
    double largest = 0.0;
    for (const TNamedTemperature& temperature : named)
        largest = std::max(largest, NamedError(row, temperature));
    return largest;
}

std::string Goal(const std::string& name, double target, char symbol)
{
    return "the " + name + " to reach " + Degrees(target, symbol);
}

std::string Runs(const TLineSolve& solve)
{
    // Two counts are shown: the probes that came back with an answer, and every march the solve
    // ran.
    return std::to_string(solve.Runs) + " answered marches (" + std::to_string(solve.Marches) + " marches in all)";
}

// Columns right-aligned but the second (the zone's name), two blanks apart.
std::vector<std::string> Aligned(const std::vector<std::string>& titles,
                                 const std::vector<std::vector<std::string>>& cells)
{
    // Each column is as wide as the widest of its title and its cells. Every cell row is indexed
    // by the title count, so it must have at least as many entries as there are titles.
    std::vector<std::size_t> widths(titles.size());
    for (std::size_t c = 0; c < titles.size(); ++c) {
        widths[c] = Width(titles[c]);
        for (const auto& rowCells : cells)
            widths[c] = std::max(widths[c], Width(rowCells[c]));
    }
    auto join = [&](const std::vector<std::string>& row) {
        std::string text;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += "  ";
            // Only column 1, the zone name, is left-aligned; numbers stay right-aligned so their
            // decimals line up.
            text += c == 1 ? Left(row[c], widths[c]) : Right(row[c], widths[c]);
        }
        // Removes the blanks at the end of each joined row, so no line ends in padding.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    };
    // The title row comes first, padded to the same widths as the rows beneath it.
    std::vector<std::string> lines{join(titles)};
    for (const auto& row : cells)
        lines.push_back(join(row));
    return lines;
}

} // namespace

std::string ZoneText(const TLine& line, int zone)
{
    // The zone index is zero-based and shown one-based: index 1 named "trough" reads zone 2
    // "trough". The index is not range-checked here.
    return "zone " + std::to_string(zone + 1) + " \"" + line.Zones[static_cast<std::size_t>(zone)].Name + "\"";
}

std::string QuantityText(const TQuantity& quantity, char symbol)
{
    // A pure number (an emissivity) has no unit to show.
    const std::string unit = quantity.Unit ? quantity.Unit->Spelling : "";
    // ShortestText gives the fewest digits that still identify the number. A unit spelled "1" is
    // dropped like a missing one, so an emissivity of 0.9 reads "0.9".
    return ShortestText(quantity.Number, symbol) + (unit.empty() || unit == "1" ? "" : " " + unit);
}

std::vector<std::string> LineTableLines(const TLine& line, const TLineResult& result, char symbol)
{
    // One column per named temperature, in the order NamedTemperatures gives them. Each row shows
    // z to four decimals, the zone name, each temperature to three decimals, and the largest
    // estimate over all named temperatures.
    const std::vector<TNamedTemperature> named = NamedTemperatures(line);
    std::vector<std::string> titles = {"z (m)", "zone"};
    for (const TNamedTemperature& temperature : named)
        titles.push_back(temperature.Name + " (" + Celsius + ")");
    titles.push_back("error (K)");
    std::vector<std::vector<std::string>> cells;
    for (const TLineRow& row : result.Rows) {
        std::vector<std::string> rowCells{Position(row.Z, symbol), line.Zones[static_cast<std::size_t>(row.Zone)].Name};
        for (const TNamedTemperature& temperature : named)
            rowCells.push_back(Temperature(NamedValue(result, row, temperature), symbol));
        rowCells.push_back(Estimate(LargestOf(row, named), symbol));
        cells.push_back(std::move(rowCells));
    }
    return Aligned(titles, cells);
}

std::vector<std::string> LineExactTableLines(const TLine& line, const TLineResult& result,
                                             const std::vector<TLineExactValues>& exact, char symbol)
{
    // The axis column is titled with the name the line gives its axis temperature, so a hollow
    // section shows its bore there.
    const std::vector<std::string> titles = {
        "z (m)", "zone",
        // a hollow section's innermost is its bore
        "exact " + NameOf(line, NamedOf(TLineQuantity::Axis)) + " (" + Celsius + ")", "exact surface (" + Celsius + ")",
        "exact mean (" + Celsius + ")", "march - exact (K)"};
    std::vector<std::vector<std::string>> cells;
    // Walks only as far as both lists go, so a shorter exact list shortens the table.
    for (std::size_t r = 0; r < result.Rows.size() && r < exact.size(); ++r) {
        const TLineRow& row = result.Rows[r];
        const TLineExactValues& e = exact[r];
        std::vector<std::string> rowCells{Position(row.Z, symbol), line.Zones[static_cast<std::size_t>(row.Zone)].Name};
        // A row whose series did not settle gets dashes in the three temperature columns and a
        // message in place of the departure.
        if (!e.Converged) {
            rowCells.insert(rowCells.end(), {"-", "-", "-", "series does not settle this near the zone's start"});
        } else {
            // The exact values are in kelvin. They are moved to °C so they can be compared with
            // the march's rows.
            const double axis = e.Axis - KelvinAtZeroCelsius, surface = e.Surface - KelvinAtZeroCelsius,
                         mean = e.Mean - KelvinAtZeroCelsius;
            // The departure is the largest absolute difference of the three, in K. For example, a
            // march axis of 40.012 against an exact 40.010 gives 0.002.
            const double departure = std::max(
                {std::fabs(row.Axis() - axis), std::fabs(row.Surface() - surface), std::fabs(row.Mean - mean)});
            rowCells.insert(rowCells.end(), {Temperature(axis, symbol), Temperature(surface, symbol),
                                             Temperature(mean, symbol), SignificantText(departure, 2, symbol)});
        }
        cells.push_back(std::move(rowCells));
    }
    return Aligned(titles, cells);
}

std::string LineAccuracyText(const TLine& line, const TLineResult& result, char symbol)
{
    const std::string grid = std::to_string(result.Layers) + " layers, " + std::to_string(result.Steps) + " steps";
    const std::string tolerance = SignificantText(line.Solver.Tolerance, 6, symbol) + " K";
    // Cancelled, and any outcome the switch does not return for, falls through to "cancelled".
    switch (result.Outcome) {
    case TLineOutcome::WithinTolerance:
        return "accurate scheme, " + grid + ", " + std::to_string(result.Marches) + " marches: every row within " +
               tolerance + " (largest error estimate " + Estimate(result.LargestError, symbol) + " K)";
    case TLineOutcome::WorkLimit:
        return "accurate scheme, " + grid + ", " + std::to_string(result.Marches) + " marches: NOT within " +
               tolerance + ": the largest error estimate is " + Estimate(result.LargestError, symbol) +
               " K, and a finer run would exceed the work allowed; loosen the tolerance or shorten the line";
    case TLineOutcome::Unestimated:
        // The classic scheme runs no repeated marches and no error estimate. So the text gives the
        // layers, the window's increment and the row count instead of a tolerance.
        return "classic scheme, " + std::to_string(result.Layers) + " layers, increment " +
               QuantityText(line.Solver.Increment, symbol) + ", " + std::to_string(result.Rows.size()) +
               " rows: the window's first-order discretisation, its error not estimated";
    case TLineOutcome::Cancelled:
        break;
    }
    return "cancelled";
}

std::vector<std::string> ZoneEndLines(const TLine& line, const TLineResult& result, char symbol)
{
    std::vector<std::string> lines;
    const std::vector<TNamedTemperature> named = NamedTemperatures(line);
    // ZoneEndsOf gives one entry per zone end, with a pointer to that end's row; the pointer is
    // used without a check.
    for (const TLineZoneEnd& end : ZoneEndsOf(line, result)) {
        const TLineRow& row = *end.Row;
        std::string text = "end of " + ZoneText(line, end.Zone) + " at z = " + Figures(end.Z, symbol) +
                           " m, t = " + Figures(end.Time, symbol) + " s: ";
        for (std::size_t k = 0; k < named.size(); ++k)
            text += (k ? ", " : "") + named[k].Name + " " + Measured(NamedValue(result, row, named[k]), symbol);
        // The error suffix appears only when the row carries estimates, so rows of the classic
        // scheme end at their temperatures.
        if (!std::isnan(row.Error[0]))
            text += " (error estimate " + Estimate(LargestOf(row, named), symbol) + " K)";
        lines.push_back(text);
    }
    return lines;
}

std::string LineCrossingText(const TLine& line, TLineQuantity quantity, double target, const TLineCrossing& crossing,
                             char symbol)
{
    return LineCrossingText(line, NamedOf(quantity), target, crossing, symbol);
}

std::string LineCrossingText(const TLine& line, const TNamedTemperature& named, double target,
                             const TLineCrossing& crossing, char symbol)
{
    const std::string reaches = named.Name + " reaches " + Degrees(target, symbol);
    // When the temperature is never reached, the text names the line's total length, which is the
    // last entry of ZoneEnds.
    if (!crossing.Reached)
        return named.Name + " does not reach " + Degrees(target, symbol) + " within the line (" +
               Figures(ZoneEnds(line).back(), symbol) + " m)";
    return reaches + " at z = " + Figures(crossing.Z, symbol) + " m, t = " + Figures(crossing.Time, symbol) +
           " s, in " + ZoneText(line, crossing.Zone);
}

std::string NamedTemperatureChoices(const TLine& line)
{
    std::vector<TNamedTemperature> named = NamedTemperatures(line);
    // stable_partition moves the mean-kind names to the front and keeps the order within each
    // group. For example, axis, surface, mean becomes mean, axis, surface.
    std::stable_partition(named.begin(), named.end(),
                          [](const TNamedTemperature& temperature) { return temperature.Kind == TNamedKind::Mean; });
    std::string text;
    for (std::size_t k = 0; k < named.size(); ++k)
        text += (k == 0 ? "" : k + 1 == named.size() ? " or " : ", ") + named[k].Name;
    return text;
}

std::string LineSolveText(const TLine& line, const TLineSolveRequest& request, const TLineSolve& solve, char symbol)
{
    const std::string name = NameOf(line, TemperatureOf(request));
    const std::string goal = Goal(name, request.Target, symbol);
    // A speed belongs to the whole line, so the zone text stays empty for a speed solve and is
    // used only for a zone length.
    const bool speed = request.Unknown == TLineUnknown::Speed;
    const std::string zone = speed ? std::string() : ZoneText(line, request.Zone);
    const std::string tolerance = SignificantText(line.Solver.Tolerance, 6, symbol);
    // Speeds in the unit the line gives its own in.
    const TUnit& unit = LineSpeedUnit(line);
    const std::string perUnit = std::string(" ") + unit.Spelling;
    // Converts a speed in m/s into the line's own unit and appends the unit's spelling.
    auto speedText = [&](double metresPerSecond) { return Figure(SpeedIn(metresPerSecond, unit), symbol) + perUnit; };
    switch (solve.Outcome) {
    case TLineSolveOutcome::Found:
        // For a speed, Value is the fastest speed found, rounded by SpeedAsShown. Other is the
        // speed of the bracket that fails, and the crossing is the one at the found speed.
        if (speed)
            return "fastest line speed for " + goal +
                   " within the line: " + Figure(SpeedAsShown(solve.Value, unit), symbol) + perUnit + "; at " +
                   speedText(solve.Other) + " it does not. Reached at z = " + Figures(solve.Crossing.Z, symbol) +
                   " m in " + ZoneText(line, solve.Crossing.Zone) + "; " + Runs(solve);
        // For a length, Value goes through LengthAsShown and Other, the failing length, is shown
        // in m as it is. No zone is named for the crossing here, because the zone was fixed by the
        // request.
        return "shortest " + zone + " for " + goal + " by its end: " + Figure(LengthAsShown(solve.Value), symbol) +
               " m; at " + Figure(solve.Other, symbol) +
               " m it does not. Reached at z = " + Figures(solve.Crossing.Z, symbol) + " m; " + Runs(solve);
    case TLineSolveOutcome::AlwaysReached:
        if (speed)
            return "the " + name + " reaches " + Degrees(request.Target, symbol) + " at every speed tried, up to " +
                   speedText(solve.Value) + "; " + Runs(solve);
        return "the " + name + " reaches " + Degrees(request.Target, symbol) + " before the end of " + zone +
               " at every length tried, down to " + Figure(solve.Value, symbol) +
               " m: the zones before it already do; " + Runs(solve);
    case TLineSolveOutcome::NeverReached:
        if (speed)
            return "the " + name + " does not reach " + Degrees(request.Target, symbol) +
                   " within the line at any speed tried, down to " + speedText(solve.Value) + "; " + Runs(solve);
        return "the " + name + " does not reach " + Degrees(request.Target, symbol) + " by the end of " + zone +
               " at any length tried, up to " + Figure(solve.Value, symbol) + " m; " + Runs(solve);
    case TLineSolveOutcome::MarchFailed:
        // No probe counted: a march raised before any came back, and Value
        // is no speed or length that was marched.
        if (solve.Runs == 0)
            return "no answer: the march could not be brought within the tolerance of " + tolerance + " K";
        // The failed probe is shown in the line's speed unit or in m, depending on what was being
        // solved for.
        return "no answer: the march at " + (speed ? speedText(solve.Value) : Figure(solve.Value, symbol) + " m") +
               " could not be brought within the tolerance of " + tolerance + " K; " + Runs(solve);
    case TLineSolveOutcome::Cancelled:
        break;
    }
    return "cancelled";
}

namespace {

// The sweep's columns: each axis as wide as its key or its widest value, the
// temperatures as their titles; fixed before the first point arrives, so
// that lines printed as they come still align.
std::vector<std::size_t> AxisWidths(const TLineSweepRequest& request, char symbol)
{
    // One width per axis: the key's width, raised to the widest written value of that axis.
    std::vector<std::size_t> widths;
    for (const TLineSweepAxis& axis : request.Axes) {
        std::size_t width = Width(axis.Key);
        for (const TQuantity& value : axis.Values)
            width = std::max(width, Width(QuantityText(value, symbol)));
        widths.push_back(width);
    }
    return widths;
}

// The innermost titled as the line names it: a hollow section's bore.
std::vector<std::string> SweepTitles(const TLineSweepRequest& request)
{
    return {NamedTemperatures(request.Base).front().Name + " (" + Celsius + ")", "surface (" + Celsius + ")",
            "mean (" + Celsius + ")", "error (K)"};
}

} // namespace

std::string LineSweepHeader(const TLineSweepRequest& request, char symbol)
{
    std::string text;
    // Widths are worked out again from the request on every call, so each line gets the same
    // columns as the header without any shared state.
    const std::vector<std::size_t> widths = AxisWidths(request, symbol);
    for (std::size_t k = 0; k < request.Axes.size(); ++k)
        text += Right(request.Axes[k].Key, widths[k]) + "  ";
    for (const std::string& title : SweepTitles(request))
        text += title + "  ";
    // The crossing column is titled only when the request has a target, matching the crossing cell
    // that LineSweepLine adds.
    if (request.Target)
        text += NameOf(request.Base, TemperatureOf(request)) + " reaches " + Degrees(*request.Target, symbol) +
                " at z (m), zone";
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string LineSweepLine(const TLineSweepRequest& request, std::size_t index, const TLineSweepPoint& point,
                          char symbol)
{
    std::string text;
    const std::vector<std::size_t> widths = AxisWidths(request, symbol);
    // LineSweepValues gives the point's value on each axis for this index, in the order of the
    // axes.
    const std::vector<TQuantity> values = LineSweepValues(request, index);
    for (std::size_t k = 0; k < values.size(); ++k)
        text += Right(QuantityText(values[k], symbol), widths[k]) + "  ";
    // A refused point shows its message straight after the axis columns, with no temperature
    // cells.
    if (point.Refused)
        return text + "refused: " + point.Message;
    const std::string cells[] = {Temperature(point.Axis, symbol), Temperature(point.Surface, symbol),
                                 Temperature(point.Mean, symbol), Estimate(point.LargestError, symbol)};
    const std::vector<std::string> titles = SweepTitles(request);
    // Each cell is right-aligned to its title's width, not its own, which keeps the rows under the
    // header. For example "surface (°C)" is twelve columns, so 312.456 is padded to twelve.
    for (std::size_t c = 0; c < std::size(cells); ++c)
        text += Right(cells[c], Width(titles[c])) + "  ";
    // With a target, the cell holds the crossing's z and zone, or "not reached".
    if (request.Target)
        text += point.Crossing.Reached
                    ? Figures(point.Crossing.Z, symbol) + "  " + ZoneText(request.Base, point.Crossing.Zone)
                    : std::string("not reached");
    // A point at the work limit is marked, because its temperatures are not within the tolerance.
    if (point.Outcome == TLineOutcome::WorkLimit)
        text += "  (NOT within the tolerance)";
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::vector<std::string> ZoneBalanceLines(const TLine& line, const TLineResult& result, char symbol)
{
    std::vector<std::string> lines;
    // Stops at the shorter of the result's balances and the line's zones.
    for (std::size_t z = 0; z < result.Zones.size() && z < line.Zones.size(); ++z) {
        const TZoneBalance& b = result.Zones[z];
        const TZone& zone = line.Zones[z];
        // The balances are in J per kilogram of wire and are shown in kJ/kg to four figures.
        auto kilojoules = [&](double joules) { return FiguresText(joules / 1000.0, 4, symbol) + " kJ/kg"; };
        std::string coefficient = "h " + FiguresText(b.CoefficientLow, 4, symbol);
        // A range is shown only when the coefficient varied over the zone; a constant prints a
        // single figure.
        if (b.CoefficientHigh != b.CoefficientLow)
            coefficient += " to " + FiguresText(b.CoefficientHigh, 4, symbol);
        coefficient += " W/(m2 K), " + std::string(CoefficientModelName(zone.CoefficientModel));
        std::string text = ZoneText(line, static_cast<int>(z)) + ": " + coefficient + "; out by convection " +
                           kilojoules(b.Convection);
        // Radiation is reported only for a zone with a positive emissivity.
        if (zone.Emissivity.Si > 0.0)
            text += ", by radiation " + kilojoules(b.Radiation) + " (emissivity " +
                    SignificantText(zone.Emissivity.Si, 3, symbol) + ")";
        text += "; enthalpy change " + kilojoules(b.EnthalpyChange) + "; balance closes to " +
                SignificantText(b.Closure, 2, symbol);
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> MaterialLibraryLines()
{
    std::vector<std::string> lines;
    // Each library entry gives one line: its name, a colon, then its source.
    for (const TLibraryMaterial& material : MaterialLibrary())
        lines.push_back(std::string(material.Name) + ": " + material.Source);
    return lines;
}
