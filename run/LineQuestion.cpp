/*
 * Works out a line's answers for its clients. AnswerLine marches the line and finds where each
 * quantity and each named temperature reaches the target. It then builds the answer texts and
 * reheat peaks and, where it applies and is asked for, adds the exact series beside the march.
 * SolveLineQuestion wraps SolveLine so that a throw becomes a MarchFailed outcome, then shows a
 * found speed rounded down or a length rounded up. The remaining functions word unusual input
 * values and set the order in which named temperatures are answered.
 */
#include "run/LineQuestion.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "calc/SpeedSearch.h"
#include "line/Units.h"
#include "platform/NumberText.h"
#include "run/LineAnswerText.h"
#include "run/LineSweep.h"
#include "run/SectionExactAnswers.h"

namespace {

// The prefix of every march failure text in this file's replies.
const char* const MarchFailed = "The line's march failed: ";

// The exact series at each row of the march, and along the chart; a fault
// of the series is the reply's, not the march's. Cancelled, what it found is
// incomplete: the caller drops it.
void AddExact(const TLine& line, const TLineExactRequest& request, char symbol, TLineReply& reply,
              const std::atomic<bool>* cancel)
{
    // Rows and curves are worked out inside one try, so any throw clears both and leaves only
    // ExactFault; a reply never holds a partial set.
    try {
        TLineExact exact(line, cancel);
        if (request.Rows) {
            std::vector<double> z;
            z.reserve(reply.Result.Rows.size());
            for (const TLineRow& row : reply.Result.Rows)
                z.push_back(row.Z);
            reply.ExactRows = LineExactAlongPath(z, exact);
        }
        // Curves are skipped once the series reports a cancel during the rows.
        if (request.Curves && !exact.Cancelled()) {
            const std::vector<double> z = ExactCurvePositions(line);
            const std::vector<TLineExactValues> values = LineExactAlongPath(z, exact);
            for (std::size_t k = 0; k < z.size(); ++k) {
                // Positions where the series did not converge are left out, so a curve may have
                // fewer points than positions.
                if (!values[k].Converged)
                    continue;
                // The series gives kelvin and the chart wants °C.
                reply.ExactCurves.Axis.emplace_back(z[k], values[k].Axis - KelvinAtZeroCelsius);
                reply.ExactCurves.Surface.emplace_back(z[k], values[k].Surface - KelvinAtZeroCelsius);
                reply.ExactCurves.Mean.emplace_back(z[k], values[k].Mean - KelvinAtZeroCelsius);
            }
        }
    } catch (const std::exception& fault) {
        reply.ExactRows.clear();
        reply.ExactCurves = {};
        reply.ExactFault = fault.what();
        return;
    }
    if (request.Rows) {
        reply.ExactTable = {"exact series beside the march (constant properties, convection):"};
        for (std::string& text : LineExactTableLines(line, reply.Result, reply.ExactRows, symbol))
            reply.ExactTable.push_back(std::move(text));
    }
}

// The table is built only when asked. Crossing texts need a target: one per named temperature,
// indexed in step with NamedCrossings.
void AddTexts(const TLine& line, const TLineQuery& query, char symbol, TLineReply& reply)
{
    if (query.Table)
        reply.Table = LineTableLines(line, reply.Result, symbol);
    reply.Accuracy = LineAccuracyText(line, reply.Result, symbol);
    reply.ZoneEnds = ZoneEndLines(line, reply.Result, symbol);
    reply.Balances = ZoneBalanceLines(line, reply.Result, symbol);
    if (!query.Target)
        return;
    for (std::size_t k = 0; k < reply.Named.size(); ++k)
        reply.CrossingTexts.push_back(
            LineCrossingText(line, reply.Named[k], *query.Target, reply.NamedCrossings[k], symbol));
}

// One text per reheat peak, in the order AnsweredReheats gives them.
void AddReheats(const TLine& line, char symbol, TLineReply& reply)
{
    reply.Reheats = AnsweredReheats(line, reply.Result);
    for (const TReheatPeak& peak : reply.Reheats)
        reply.ReheatTexts.push_back(ReheatText(line, peak, symbol));
}

// A solve refused before any march: the target lies beyond limit, the
// bound of the temperatures the wire can take in the zones that count.
std::string UnreachableText(const TLine& line, const TLineSolveRequest& request, double limit, char symbol)
{
    const std::string celsius = std::string(" ") + Units::CelsiusText;
    const bool speed = request.Unknown == TLineUnknown::Speed;
    // A target below the limit means cooling, so the wire stays at or above it. With a limit of 20
    // °C and a target of 10 °C, the text says it stays at or above 20 °C, the lowest of those
    // temperatures.
    const bool cooling = request.Target < limit;
    const std::string where = speed ? std::string(" within the line at any speed")
                                    : " by the end of " + ZoneText(line, request.Zone) + " at any length";
    return "the " + NameOf(line, TemperatureOf(request)) + " cannot reach " + ShortestText(request.Target, symbol) +
           celsius + where + ": it stays " + (cooling ? "at or above " : "at or below ") + ShortestText(limit, symbol) +
           celsius + ", the " + (cooling ? "lowest" : "highest") +
           " of its initial temperature and the ambient and surroundings temperatures of the zones" +
           (speed ? "" : " up to it") + "; no march was run";
}

} // namespace

// An empty line gives length 0, so every grid point is 0 and only {0} survives the unique step. A
// zone end that exactly equals a grid point appears once.
std::vector<double> ExactCurvePositions(const TLine& line)
{
    const std::vector<double> ends = ZoneEnds(line);
    const double length = ends.empty() ? 0.0 : ends.back();
    std::vector<double> z;
    z.reserve(ExactCurvePoints + 1 + ends.size());
    // length * k / points rounds past the length for about one length in
    // fourteen, and the series refuses a z beyond the line. The zone ends
    // need no such care: the series' length is the last of them.
    for (int k = 0; k <= ExactCurvePoints; ++k)
        z.push_back(std::min(length * k / ExactCurvePoints, length));
    z.insert(z.end(), ends.begin(), ends.end());
    std::sort(z.begin(), z.end());
    z.erase(std::unique(z.begin(), z.end()), z.end());
    return z;
}

TLineReply AnswerLine(const TLine& line, const TLineQuery& query, char symbol, const std::atomic<bool>* cancel)
{
    TLineReply reply;
    // Reads the flag at each call, so a cancel set during any stage is seen at the next check.
    auto cancelled = [&] { return cancel && cancel->load(); };
    try {
        reply.Result = MarchLine(line, cancel);
        // Both the march's own outcome and the flag are checked, since the flag may be set just
        // after the march ends.
        if (reply.Result.Outcome == TLineOutcome::Cancelled || cancelled()) {
            reply.Cancelled = true;
            return reply;
        }
        reply.Target = query.Target;
        reply.Named = AnswerOrder(line);
        // Crossings is indexed by quantity; NamedCrossings is filled in step with Named.
        if (query.Target) {
            for (const TLineQuantity quantity : LineQuantities)
                reply.Crossings[static_cast<std::size_t>(quantity)] =
                    LineCrossing(line, reply.Result, quantity, *query.Target);
            for (const TNamedTemperature& named : reply.Named)
                reply.NamedCrossings.push_back(LineCrossing(line, reply.Result, named, *query.Target));
        }
        AddTexts(line, query, symbol, reply);
        AddReheats(line, symbol, reply);
    } catch (const std::exception& fault) {
        TLineReply failed;
        failed.Failure = MarchFailed + std::string(fault.what());
        return failed;
    }
    // NoExact is set whether or not the series is asked for. A line with a section shape is
    // checked and answered by the section series instead.
    const bool section = SectionShape(line).has_value();
    reply.NoExact = section ? BeyondSectionSeries(line) : BeyondConstantConvection(line);
    const bool exactAsked = query.Exact.Rows || query.Exact.Curves;
    if (exactAsked && reply.NoExact)
        reply.ExactNotShown = "exact series not shown: it holds for constant properties and convection at a "
                              "constant coefficient, and " +
                              *reply.NoExact;
    // The exact series runs only when it is asked for, applies and has not been cancelled; the
    // line's shape picks the variant.
    if (exactAsked && !reply.NoExact && !cancelled())
        (section ? AddSectionExact : AddExact)(line, query.Exact, symbol, reply, cancel);
    // Read once more so that a cancel during the exact series marks the reply.
    reply.Cancelled = cancelled();
    return reply;
}

double SpeedAsShown(double metresPerSecond, const TUnit& speedUnit)
{
    return SpeedRoundedDown(SpeedIn(metresPerSecond, speedUnit));
}

// The scale is the place value of the last figure kept, and ceil rounds up to it. With three
// figures kept, 123.45 m has scale 1 and becomes 124 m.
double LengthAsShown(double metres)
{
    if (!(metres > 0) || !std::isfinite(metres))
        return metres;
    const long double scale = std::pow(10.0L, std::floor(std::log10(static_cast<long double>(metres))) -
                                                  static_cast<long double>(SpeedFigures - 1));
    // The factor keeps a length that is a whole figure up to rounding at that figure.
    return static_cast<double>(std::ceil(metres / scale * (1 - 1e-12L)) * scale);
}

// Only a Found solve has a value. A length is given in the number unit of the length kind, a speed
// in speedUnit.
std::optional<TQuantity> SolvedValueAsShown(const TLineSolveRequest& request, const TLineSolve& solve,
                                            const TUnit& speedUnit)
{
    if (solve.Outcome != TLineSolveOutcome::Found)
        return std::nullopt;
    if (request.Unknown == TLineUnknown::Speed)
        return QuantityIn(SpeedAsShown(solve.Value, speedUnit), speedUnit);
    return QuantityIn(LengthAsShown(solve.Value), NumberUnit(TQuantityKind::Length));
}

TLineSolveReply SolveLineQuestion(const TLine& line, const TLineSolveRequest& request, char symbol,
                                  const std::atomic<bool>* cancel)
{
    TLineSolveReply reply;
    // Any throw from SolveLine is caught here, so callers receive a value and never an exception.
    try {
        reply.Solve = SolveLine(line, request, cancel);
    } catch (const std::exception& fault) {
        // What the probes found went with the exception: no value to name.
        reply.Solve = TLineSolve{};
        reply.Solve.Outcome = TLineSolveOutcome::MarchFailed;
        reply.Fault = fault.what();
    }
    // A solve refused before any march gets the unreachable text; every other outcome, a failure
    // included, gets LineSolveText.
    reply.Text = reply.Solve.Unreachable ? UnreachableText(line, request, *reply.Solve.Unreachable, symbol)
                                         : LineSolveText(line, request, reply.Solve, symbol);
    // The shown value uses the line's own speed unit.
    reply.Shown = SolvedValueAsShown(request, reply.Solve, LineSpeedUnit(line));
    return reply;
}

std::string UnusualValueText(const TLineKey& key, const TQuantity& value, char symbol)
{
    // An empty string means the value is usual, and callers skip it.
    if (!Unusual(key, value))
        return {};
    std::string noun = std::string(key.Table == TLineTable::Zone ? "zone " : "") + key.Caption;
    // Lowercases ASCII letters only, so the caption can sit inside a sentence.
    std::transform(noun.begin(), noun.end(), noun.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const TUnit& bare = NumberUnit(key.Kind);
    std::string text = QuantityText(value, symbol) + ": an unusual " + noun + " (above " +
                       QuantityText(QuantityFromSi(key.UsualMost, key.Kind), symbol) + ")";
    // The bare-number note is added when the value's unit is its kind's number unit, compared by
    // address.
    if (value.Unit == &bare)
        text += "; a bare number is read in " + UnitDisplayText(bare);
    return text;
}

std::vector<std::string> UnusualValueTexts(const TLine& line, char symbol)
{
    std::vector<std::string> texts;
    for (const TLineKey& key : LineKeys()) {
        // A zone key is checked once per zone, any other key once; a quantity the line does not
        // hold is skipped.
        const std::size_t zones = key.Table == TLineTable::Zone ? line.Zones.size() : 1;
        for (std::size_t zone = 0; zone < zones; ++zone) {
            const TQuantity* value = QuantityOf(key, line, zone);
            const std::string text = value ? UnusualValueText(key, *value, symbol) : std::string();
            if (text.empty())
                continue;
            texts.push_back(key.Table == TLineTable::Zone ? ZoneText(line, static_cast<int>(zone)) + ": " + text
                                                          : text);
        }
    }
    return texts;
}

std::vector<TNamedTemperature> AnswerOrder(const TLine& line)
{
    std::vector<TNamedTemperature> named = NamedTemperatures(line);
    // A stable partition puts the mean-kind temperatures first and keeps the order within each
    // group.
    std::stable_partition(named.begin(), named.end(),
                          [](const TNamedTemperature& temperature) { return temperature.Kind == TNamedKind::Mean; });
    return named;
}
