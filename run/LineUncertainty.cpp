/*
 * Propagates the uncertainty of chosen line inputs to its answers by linear sensitivities. The
 * base line is marched once under error control and its grid kept; each input is then stepped down
 * and up, and both neighbours are marched on that same grid, so the central differences see no
 * change of grid. Summarise folds the sensitivities with the covariance into a standard
 * uncertainty and per-input shares. A solve adds one answer, whose sensitivities follow from
 * holding the solved condition. The grids are shared through TLineUncertaintyGrids so that
 * MonteCarloLineUncertainty, which needs a finished propagation, can redraw the inputs from the
 * covariance's Cholesky factor. It marches each draw on those grids on a pool of threads and
 * summarises the samples.
 */
#include "run/LineUncertainty.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <thread>

#include "line/ErrorControl.h"
#include "line/LineMarchDriver.h"

namespace {

// Marks an answer a march did not give.
constexpr double NotAvailable = std::numeric_limits<double>::quiet_NaN();

// The grid a line's answer was marched on, to march neighbouring lines on.
struct TFixedGrid {
    TScheme Scheme = TScheme::Accurate;
    TMarchPoints Points;
    TAccurateGrid Grid;
};

// The error control's answer for line, and the grid of its reported run
// (the last march that keeps its path and is not the damped pilot).
TLineResult ControlledWithGrid(const TLine& line, TFixedGrid& fixed, const std::atomic<bool>* cancel)
{
    // The scheme is recorded first so that MarchFixed knows a classic line is marched afresh
    // without a grid.
    fixed.Scheme = line.Solver.Scheme;
    if (line.Solver.Scheme == TScheme::Classic)
        return MarchClassic(line);
    fixed.Points = MarchPoints(line);
    // Every grid the controller tries passes through this callback; fixed.Grid is left holding the
    // last path-keeping, undamped one.
    return ControlledMarch(fixed.Points, line.Solver.Tolerance, [&](const TAccurateGrid& grid, TMarchKind kind) {
        if (kind.KeepPath && !kind.Damped)
            fixed.Grid = grid;
        return MarchOnGrid(line, fixed.Points.Points, grid, kind, cancel);
    });
}

// The points of fixed moved with line's zone lengths: each zone's points
// keep their share of the zone.
std::vector<TReportPoint> PointsFor(const TLine& line, const TLine& base, const std::vector<TReportPoint>& points)
{
    // Example: base zone ends [2, 5] and line ends [2, 6]. A zone-1 point at z = 3.5 moves to 2 +
    // 1.5 × 4 / 3 = 4, the end point 5 becomes 6 and z = 0 stays. Each point's Zone must index
    // both lists, and the base zones must have non-zero length.
    const std::vector<double> baseEnds = ZoneEnds(base);
    const std::vector<double> ends = ZoneEnds(line);
    std::vector<TReportPoint> moved = points;
    for (TReportPoint& point : moved) {
        const auto zone = static_cast<std::size_t>(point.Zone);
        const double baseStart = zone ? baseEnds[zone - 1] : 0.0;
        const double start = zone ? ends[zone - 1] : 0.0;
        // A zone's end is copied exactly rather than scaled, so rounding cannot put it beside the
        // line's own zone end.
        if (point.Z == baseEnds[zone])
            point.Z = ends[zone];
        else if (point.Z != 0.0)
            point.Z = start + (point.Z - baseStart) * (ends[zone] - start) / (baseEnds[zone] - baseStart);
    }
    return moved;
}

// line (a neighbour of base) marched on base's grid, its path kept; a row
// at every march point.
TLineResult MarchFixed(const TLine& line, const TLine& base, const TFixedGrid& fixed,
                       const std::atomic<bool>* cancel = nullptr)
{
    if (fixed.Scheme == TScheme::Classic)
        return MarchClassic(line);
    // The path is kept so that PathValueAt and SmoothCrossing can read it.
    return MarchOnGrid(line, PointsFor(line, base, fixed.Points.Points), fixed.Grid, {.KeepPath = true}, cancel);
}

// A quantity moved to si, its number in its own unit (the classic scheme
// reads the number).
void MoveTo(TQuantity& quantity, double si)
{
    // Si is set exactly. Number is derived from it in long double so that the classic scheme,
    // which reads the number, sees the same value; a quantity without a unit keeps its old number.
    quantity.Si = si;
    if (quantity.Unit)
        quantity.Number = static_cast<double>((static_cast<long double>(si) - quantity.Unit->Offset) /
                                              static_cast<long double>(quantity.Unit->Factor));
}

struct TInput {
    TKeyInLine Key;
    double Value = 0.0; // SI
};

// Input i matches covariance key i. It fails when the covariance is not n × n, when a key has an
// uncertainty problem, when a key is the solve's unknown, or when a key repeats.
std::optional<std::vector<TInput>> InputsOf(const TLine& line, const TLineUncertaintyRequest& request,
                                            std::string& error)
{
    const TLineCovariance& covariance = request.Covariance;
    if (covariance.Values.size() != covariance.Keys.size() * covariance.Keys.size()) {
        error = "the covariance is not square in its keys";
        return std::nullopt;
    }
    std::vector<TInput> inputs;
    for (std::size_t i = 0; i < covariance.Keys.size(); ++i) {
        const std::string& key = covariance.Keys[i];
        if (const auto problem = UncertaintyKeyProblem(line, key)) {
            error = *problem;
            return std::nullopt;
        }
        const TKeyInLine found = *FindLineKey(line, key);
        const bool solvedSpeed = request.Solve && request.Solve->Unknown == TLineUnknown::Speed &&
                                 found.Key->Table == TLineTable::Wire && found.Key->Kind == TQuantityKind::Speed;
        const bool solvedLength = request.Solve && request.Solve->Unknown == TLineUnknown::ZoneLength &&
                                  found.Key->Table == TLineTable::Zone && found.Key->Kind == TQuantityKind::Length &&
                                  found.Zone == static_cast<std::size_t>(request.Solve->Zone);
        if (solvedSpeed || solvedLength) {
            error = "\"" + key + "\" is what --solve finds: it takes no uncertainty";
            return std::nullopt;
        }
        for (const TInput& earlier : inputs)
            if (earlier.Key.Key == found.Key && earlier.Key.Zone == found.Zone) {
                error = "\"" + key + "\" is given twice";
                return std::nullopt;
            }
        // The base value in SI, about which the input is stepped and drawn.
        inputs.push_back({found, QuantityOf(*found.Key, line, found.Zone)->Si});
    }
    return inputs;
}

// values runs parallel to inputs, in SI.
TLine WithValues(const TLine& line, const std::vector<TInput>& inputs, const std::vector<double>& values)
{
    TLine moved = line;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        MoveTo(*QuantityOf(*inputs[i].Key.Key, moved, inputs[i].Key.Zone), values[i]);
    return moved;
}

std::vector<double> ValuesOf(const std::vector<TInput>& inputs)
{
    std::vector<double> values;
    for (const TInput& input : inputs)
        values.push_back(input.Value);
    return values;
}

// The rows at each zone's end among a march on every march point (or the
// classic scheme's, by ZoneEndsOf).
std::vector<const TLineRow*> ZoneEndRows(const TLine& line, const TLineResult& result)
{
    std::vector<const TLineRow*> rows;
    for (const TLineZoneEnd& end : ZoneEndsOf(line, result))
        rows.push_back(end.Row);
    return rows;
}

// Linear interpolation of a named temperature along the path, held at the first and last values
// beyond the ends. With Z [0, 1, 2], values [10, 20, 40] and z = 1.5, i is 2 and share is 0.5,
// giving 20 + 0.5 × 20 = 30.
double PathValueAt(const TLinePath& path, const TNamedKey& named, double z)
{
    const std::vector<double>& values = NamedPath(path, named);
    const auto after = std::lower_bound(path.Z.begin(), path.Z.end(), z);
    if (after == path.Z.end())
        return values.back();
    const auto i = static_cast<std::size_t>(after - path.Z.begin());
    if (i == 0 || path.Z[i] == z)
        return values[i];
    const double share = (z - path.Z[i - 1]) / (path.Z[i] - path.Z[i - 1]);
    return values[i - 1] + share * (values[i] - values[i - 1]);
}

// The crossing of LineCrossing with the path between its steps taken as
// the cubic through the two steps either side of it (within its zone),
// not the chord: the chord's position is accurate to second order in the
// step, but its derivative against an input only to first (the error
// changes with the crossing's place within the step), a few per cent on
// the grid of an answer. NaN where the march does not reach the target.
double SmoothCrossing(const TLine& line, const TLineResult& result, const TNamedKey& named, double target)
{
    const TLineCrossing crossing = LineCrossing(line, result, named, target);
    if (!crossing.Reached)
        return NotAvailable;
    const TLinePath& path = result.Path;
    const std::vector<double>& values = NamedPath(path, named);
    const auto at = std::lower_bound(path.Z.begin(), path.Z.end(), crossing.Z);
    // A crossing at the path's first point or past its last keeps the chord's answer.
    if (at == path.Z.begin() || at == path.Z.end())
        return crossing.Z;
    const auto i = static_cast<std::size_t>(at - path.Z.begin());
    const int zone = path.Zone[i];
    std::vector<std::size_t> nodes;
    // Up to four nodes: a second point before and one after are added only when they lie in the
    // same zone and strictly increase in z. That gives a cubic, a quadratic or the chord.
    if (i >= 2 && path.Zone[i - 1] == zone && path.Zone[i - 2] == zone && path.Z[i - 2] < path.Z[i - 1])
        nodes.push_back(i - 2);
    nodes.push_back(i - 1);
    nodes.push_back(i);
    if (i + 1 < path.Z.size() && path.Zone[i + 1] == zone && path.Z[i + 1] > path.Z[i])
        nodes.push_back(i + 1);
    // A zero-length step, as at a repeated z, cannot be bracketed.
    if (!(path.Z[i - 1] < path.Z[i]))
        return crossing.Z;
    // Lagrange's form in long double, less the target, so a root of curve is the crossing.
    auto curve = [&](double z) {
        long double sum = 0.0L;
        for (const std::size_t j : nodes) {
            long double weight = 1.0L;
            for (const std::size_t k : nodes)
                if (k != j)
                    weight *=
                        (static_cast<long double>(z) - path.Z[k]) / (static_cast<long double>(path.Z[j]) - path.Z[k]);
            sum += weight * values[j];
        }
        return static_cast<double>(sum - target);
    };
    double low = path.Z[i - 1];
    double high = path.Z[i];
    // Bisection keeps the sign curve has at low; 80 halvings exhaust a double, and the loop stops
    // sooner once the midpoint equals an end.
    const bool risingAtLow = curve(low) < 0.0;
    for (int halving = 0; halving < 80 && low < high; ++halving) {
        const double middle = 0.5 * (low + high);
        if (middle <= low || middle >= high)
            break;
        if ((curve(middle) < 0.0) == risingAtLow)
            low = middle;
        else
            high = middle;
    }
    return 0.5 * (low + high);
}

// The answers of one march of line, in the order of the propagation's
// answers, without the solved value.
std::vector<double> MarchedAnswers(const TLine& line, const TLineResult& result,
                                   const std::vector<TUncertainAnswer>& answers, const std::optional<double>& target)
{
    const std::vector<const TLineRow*> ends = ZoneEndRows(line, result);
    std::vector<double> values;
    for (const TUncertainAnswer& answer : answers) {
        if (answer.Kind == TUncertainAnswerKind::ZoneEnd) {
            values.push_back(NamedValue(result, *ends[static_cast<std::size_t>(answer.Zone)], answer.Named));
        } else if (answer.Kind == TUncertainAnswerKind::Crossing) {
            values.push_back(SmoothCrossing(line, result, answer.Named, *target));
        }
    }
    return values;
}

// What a solved value is held to: the solved quantity at the line's end
// (for the speed: the fastest speed brings the crossing to the end) or at
// the zone's end (for its length), less the target.
struct TSolvedCondition {
    TLine Line; // at the solved value
    TFixedGrid Fixed;
    TLineSolveRequest Request;
    double Z = 0.0; // where the speed's condition is held, m
};

TLine WithSolved(const TLine& line, const TLineSolveRequest& request, double value)
{
    TLine moved = line;
    MoveTo(request.Unknown == TLineUnknown::Speed ? moved.Wire.Speed
                                                  : moved.Zones[static_cast<std::size_t>(request.Zone)].Length,
           value);
    return moved;
}

// The miss is zero where the solved condition holds. For the speed it is read on the path at the
// fixed Z of the solved line's end, for a length at the solved zone's end row; both use the
// condition's grid.
double SolvedMiss(const TSolvedCondition& condition, const TLine& line, const std::atomic<bool>* cancel = nullptr)
{
    const TLineResult result = MarchFixed(line, condition.Line, condition.Fixed, cancel);
    const TNamedKey named = TemperatureOf(condition.Request);
    if (condition.Request.Unknown == TLineUnknown::Speed)
        return PathValueAt(result.Path, named, condition.Z) - condition.Request.Target;
    const auto zone = static_cast<std::size_t>(condition.Request.Zone);
    return NamedValue(result, *ZoneEndRows(line, result)[zone], named) - condition.Request.Target;
}

// The lines either side of input i, its step, and whether each side is
// within its key's range (else the base line stands in for it).
struct TSides {
    TLine Lower, Upper;
    double Span = 0.0; // SI, between the two
};

// The step is relative to the value, or the input's standard uncertainty when the value is zero. A
// value of 0.8 with relativeStep 1e-3 gives sides 0.7992 and 0.8008 and Span 0.0016; if the upper
// side fails the checks, Upper is the base line and Span is 0.0008.
TSides SidesOf(const TLine& line, const std::vector<TInput>& inputs, std::size_t i, double relativeStep,
               double standard)
{
    const double value = inputs[i].Value;
    const double step = value != 0.0 ? std::fabs(value) * relativeStep : standard;
    TSides sides{line, line, 0.0};
    TQuantity& upper = *QuantityOf(*inputs[i].Key.Key, sides.Upper, inputs[i].Key.Zone);
    TQuantity& lower = *QuantityOf(*inputs[i].Key.Key, sides.Lower, inputs[i].Key.Zone);
    MoveTo(upper, value + step);
    MoveTo(lower, value - step);
    double high = value + step;
    double low = value - step;
    // One-sided at the end of a range (an emissivity of 1).
    if (CheckLine(sides.Upper)) {
        sides.Upper = line;
        high = value;
    }
    if (CheckLine(sides.Lower)) {
        sides.Lower = line;
        low = value;
    }
    sides.Span = high - low;
    return sides;
}

// The variance is sᵀCs, split as part i = sᵢ(Cs)ᵢ, so the parts sum to it. For independent inputs
// with sensitivities 2 and 1 and variances 1 and 4, the parts are 4 and 4, the uncertainty √8 ≈
// 2.83 and the shares 0.5 each. Correlated inputs can give a negative share.
void Summarise(TUncertainAnswer& answer, const TLineCovariance& covariance)
{
    const std::size_t n = covariance.Keys.size();
    double variance = 0.0;
    std::vector<double> parts(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            parts[i] += answer.Sensitivities[i] * covariance.At(i, j) * answer.Sensitivities[j];
    for (const double part : parts)
        variance += part;
    // max keeps a variance rounded just below zero from giving NaN.
    answer.StandardUncertainty = std::sqrt(std::max(variance, 0.0));
    if (variance > 0.0 && std::isfinite(variance))
        for (const double part : parts)
            answer.Shares.push_back(part / variance);
}

// The answers the march and the request give, their values the march's.
std::vector<TUncertainAnswer> AnswersOf(const TLine& line, const TLineResult& result,
                                        const TLineUncertaintyRequest& request)
{
    // MarchedAnswers recomputes answers in this order: the zone-end answers zone by zone, then the
    // crossings.
    std::vector<TUncertainAnswer> answers;
    const std::vector<const TLineRow*> ends = ZoneEndRows(line, result);
    // Every named temperature at each zone's end, in the order the section
    // lists them (a solid's axis, surface and mean); the crossings in the
    // order the answers print them, the mean first.
    const std::vector<TNamedTemperature> named = NamedTemperatures(line);
    for (std::size_t zone = 0; zone < ends.size(); ++zone)
        for (const TNamedTemperature& temperature : named)
            answers.push_back({TUncertainAnswerKind::ZoneEnd,
                               static_cast<int>(zone),
                               temperature,
                               NamedValue(result, *ends[zone], temperature),
                               0.0,
                               {},
                               0.0,
                               {}});
    if (request.Target)
        for (const TNamedTemperature& temperature : AnswerOrder(line)) {
            const TLineCrossing crossing = LineCrossing(line, result, temperature, *request.Target);
            // An unreached crossing adds no answer, so which answers exist is fixed by the base
            // march.
            if (crossing.Reached)
                answers.push_back({TUncertainAnswerKind::Crossing,
                                   crossing.Zone,
                                   temperature,
                                   crossing.Z,
                                   crossing.Time,
                                   {},
                                   0.0,
                                   {}});
        }
    return answers;
}

} // namespace

// What the Monte Carlo check marches on: the propagation's grids.
struct TLineUncertaintyGrids {
    std::vector<TInput> Inputs;
    TFixedGrid Fixed;
    std::optional<TSolvedCondition> Solved;
};

namespace {

// The solve, its condition's grid, and the solved value's sensitivities.
bool PropagateSolve(const TLine& line, const TLineUncertaintyRequest& request, char symbol,
                    TLineUncertaintyGrids& grids, TLineUncertainty& outcome, const std::atomic<bool>* cancel)
{
    const std::vector<TInput>& inputs = grids.Inputs;
    // The solve runs on the base line with its own error control.
    outcome.Solve = SolveLineQuestion(line, *request.Solve, symbol, cancel);
    if (outcome.Solve->Fault) {
        outcome.Failure = "The line's march failed: " + *outcome.Solve->Fault;
        return false;
    }
    // A solve that finds nothing, and was not cancelled, returns true without a solved answer; the
    // other answers stand and grids.Solved stays empty.
    if (outcome.Solve->Solve.Outcome != TLineSolveOutcome::Found)
        return outcome.Solve->Solve.Outcome != TLineSolveOutcome::Cancelled;
    const TLineSolve& solve = outcome.Solve->Solve;
    TSolvedCondition condition{WithSolved(line, *request.Solve, solve.Value), {}, *request.Solve, 0.0};
    // Z is the line's end at the solved value, the place where the speed's condition is held.
    condition.Z = ZoneEnds(condition.Line).back();
    // The solved line's grid becomes the condition's fixed grid for every miss below.
    if (ControlledWithGrid(condition.Line, condition.Fixed, cancel).Outcome == TLineOutcome::Cancelled)
        return false;
    TUncertainAnswer answer{TUncertainAnswerKind::Solved,
                            request.Solve->Zone,
                            TemperatureOf(*request.Solve),
                            solve.Value,
                            0.0,
                            {},
                            0.0,
                            {}};
    // The miss's slope against the solved value, by a central difference; these two marches take
    // no cancel.
    const double step = solve.Value * request.RelativeStep;
    const double perValue = (SolvedMiss(condition, WithSolved(condition.Line, *request.Solve, solve.Value + step)) -
                             SolvedMiss(condition, WithSolved(condition.Line, *request.Solve, solve.Value - step))) /
                            (2.0 * step);
    outcome.Marches += 2;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::vector<TInput> here = inputs;
        // Inputs are read from the solved line, so each is stepped about its value there.
        here[i].Value = QuantityOf(*inputs[i].Key.Key, condition.Line, inputs[i].Key.Zone)->Si;
        const TSides sides =
            SidesOf(condition.Line, here, i, request.RelativeStep, std::sqrt(request.Covariance.At(i, i)));
        const double perInput =
            (SolvedMiss(condition, sides.Upper, cancel) - SolvedMiss(condition, sides.Lower, cancel)) / sides.Span;
        outcome.Marches += 2;
        // Holding the miss at zero gives d value / d input = −(∂miss/∂input) / (∂miss/∂value).
        answer.Sensitivities.push_back(-perInput / perValue);
    }
    Summarise(answer, request.Covariance);
    outcome.Answers.push_back(std::move(answer));
    grids.Solved = std::move(condition);
    return true;
}

} // namespace

// A diagonal covariance, row-major n × n, each variance being the input's standard uncertainty
// squared.
TLineCovariance IndependentCovariance(const std::vector<TUncertainInput>& inputs)
{
    TLineCovariance covariance;
    const std::size_t n = inputs.size();
    covariance.Values.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        covariance.Keys.push_back(inputs[i].Key);
        covariance.Values[i * n + i] = inputs[i].StandardSi * inputs[i].StandardSi;
    }
    return covariance;
}

TLineUncertainty PropagateLineUncertainty(const TLine& line, const TLineUncertaintyRequest& request, char symbol,
                                          const std::atomic<bool>* cancel)
{
    TLineUncertainty outcome;
    // Shared, so the grids outlive this call within the returned outcome for the Monte Carlo
    // check.
    auto grids = std::make_shared<TLineUncertaintyGrids>();
    std::string error;
    std::optional<std::vector<TInput>> inputs = InputsOf(line, request, error);
    if (!inputs) {
        outcome.Failure = error;
        return outcome;
    }
    grids->Inputs = std::move(*inputs);
    try {
        outcome.Result = ControlledWithGrid(line, grids->Fixed, cancel);
        if (outcome.Result.Outcome == TLineOutcome::Cancelled) {
            outcome.Cancelled = true;
            return outcome;
        }
        outcome.Answers = AnswersOf(line, outcome.Result, request);
        for (TUncertainAnswer& answer : outcome.Answers)
            answer.Sensitivities.assign(grids->Inputs.size(), 0.0);
        for (std::size_t i = 0; i < grids->Inputs.size(); ++i) {
            const TSides sides =
                SidesOf(line, grids->Inputs, i, request.RelativeStep, std::sqrt(request.Covariance.At(i, i)));
            const TLineResult upper = MarchFixed(sides.Upper, line, grids->Fixed, cancel);
            const TLineResult lower = MarchFixed(sides.Lower, line, grids->Fixed, cancel);
            outcome.Marches += 2;
            if (upper.Outcome == TLineOutcome::Cancelled || lower.Outcome == TLineOutcome::Cancelled) {
                outcome.Cancelled = true;
                return outcome;
            }
            // The answer list has no Solved entry yet, so MarchedAnswers' values line up with it
            // index for index.
            const std::vector<double> high = MarchedAnswers(sides.Upper, upper, outcome.Answers, request.Target);
            const std::vector<double> low = MarchedAnswers(sides.Lower, lower, outcome.Answers, request.Target);
            for (std::size_t a = 0; a < high.size(); ++a)
                outcome.Answers[a].Sensitivities[i] = (high[a] - low[a]) / sides.Span;
        }
        for (TUncertainAnswer& answer : outcome.Answers)
            Summarise(answer, request.Covariance);
        // The solve runs last so its answer is the final one, which DrawAnswers takes with back().
        if (request.Solve && !PropagateSolve(line, request, symbol, *grids, outcome, cancel)) {
            // PropagateSolve returns false either with a Failure or on cancellation.
            outcome.Cancelled = !outcome.Failure;
            return outcome;
        }
    } catch (const std::exception& fault) {
        outcome.Failure = std::string("The line's march failed: ") + fault.what();
        return outcome;
    }
    // Grids are set only on a complete run; the Monte Carlo check returns nothing without them.
    outcome.Grids = std::move(grids);
    return outcome;
}

// Lower-triangular factor, row-major. Example: C = [[4, 2], [2, 1]] gives a pivot of 4, root 2 and
// factor[1][0] = 1. The second pivot is 1 − 1 = 0, so that column stays zero and every draw moves
// along one direction.
std::optional<std::vector<double>> CholeskyFactor(const TLineCovariance& covariance)
{
    const std::size_t n = covariance.Keys.size();
    std::vector<double> factor(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (std::fabs(covariance.At(i, j) - covariance.At(j, i)) >
                1e-12 * std::sqrt(covariance.At(i, i) * covariance.At(j, j)))
                return std::nullopt;
    for (std::size_t j = 0; j < n; ++j) {
        long double pivot = covariance.At(j, j);
        for (std::size_t k = 0; k < j; ++k)
            pivot -= static_cast<long double>(factor[j * n + k]) * factor[j * n + k];
        // Rounding leaves a direction of no variance a little either side of zero.
        const double scale = covariance.At(j, j);
        if (pivot < -1e-10L * scale)
            return std::nullopt;
        // A pivot within the tolerance leaves its column zero: the matrix may be positive
        // semidefinite.
        if (pivot <= 1e-10L * scale)
            continue;
        const double root = static_cast<double>(std::sqrt(pivot));
        factor[j * n + j] = root;
        for (std::size_t i = j + 1; i < n; ++i) {
            long double sum = covariance.At(i, j);
            for (std::size_t k = 0; k < j; ++k)
                sum -= static_cast<long double>(factor[i * n + k]) * factor[j * n + k];
            factor[i * n + j] = static_cast<double>(sum / root);
        }
    }
    return factor;
}

namespace {

// A stream of its own for each draw, so that the draws do not depend on
// the threads: SplitMix64 from the seed and the draw's index, normals by
// Box-Muller.
class TNormalStream {
public:
    TNormalStream(std::uint64_t seed, std::uint64_t index)
        : state_(seed * 0x9E3779B97F4A7C15ULL + index * 0xD1B54A32D192ED03ULL + 1)
    {}
    double Next()
    {
        // Box-Muller yields two normals per pair of uniforms; the second is kept for the next
        // call.
        if (spare_) {
            const double value = *spare_;
            spare_.reset();
            return value;
        }
        // The top 53 bits, shifted up by one step, keep u above zero so the logarithm stays
        // finite.
        const double u = (static_cast<double>(Bits() >> 11) + 1.0) * 0x1p-53; // in (0, 1]
        const double v = static_cast<double>(Bits() >> 11) * 0x1p-53;
        const double radius = std::sqrt(-2.0 * std::log(u));
        const double angle = 6.283185307179586476925 * v;
        spare_ = radius * std::sin(angle);
        return radius * std::cos(angle);
    }

private:
    std::uint64_t Bits()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
    std::optional<double> spare_;
};

// The solved value of a drawn line on the condition's grid, by the secant
// method from the solve's value and the linear prediction.
double SolvedAgain(const TSolvedCondition& condition, const TLine& drawn, double start, double predicted)
{
    // Starts from the solve's value and the linear prediction, nudging the second guess up by 0.1%
    // when the two are equal. It ends on a relative change of 1e-10, and gives NaN for a
    // non-positive guess or a non-finite miss. After twelve iterations only an exact zero miss is
    // accepted.
    double x0 = start;
    double x1 = predicted != start ? predicted : start * 1.001;
    auto miss = [&](double x) {
        const TLine at = WithSolved(drawn, condition.Request, x);
        // A guess outside the line's ranges gives NaN, which ends the iteration.
        return CheckLine(at) ? NotAvailable : SolvedMiss(condition, at);
    };
    double f0 = miss(x0);
    double f1 = miss(x1);
    for (int iteration = 0; iteration < 12 && std::isfinite(f0) && std::isfinite(f1) && f1 != f0; ++iteration) {
        const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        if (!(x2 > 0.0))
            return NotAvailable;
        if (std::fabs(x2 - x1) <= 1e-10 * std::fabs(x2))
            return x2;
        x0 = x1;
        f0 = f1;
        x1 = x2;
        f1 = miss(x1);
    }
    return f1 == 0.0 ? x1 : NotAvailable;
}

// One draw's answers, NaN where it gave none; nothing when an input fell
// outside its key's range.
std::optional<std::vector<double>> DrawAnswers(const TLine& line, const TLineUncertaintyRequest& request,
                                               const TLineUncertainty& linear, const std::vector<double>& factor,
                                               std::uint64_t seed, std::size_t index)
{
    const TLineUncertaintyGrids& grids = *linear.Grids;
    const std::size_t n = grids.Inputs.size();
    TNormalStream stream(seed, index);
    std::vector<double> normals(n);
    for (double& normal : normals)
        normal = stream.Next();
    std::vector<double> values = ValuesOf(grids.Inputs);
    // Values = base + L·normals, using only the factor's lower triangle.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k <= i; ++k)
            values[i] += factor[i * n + k] * normals[k];
    const TLine drawn = WithValues(line, grids.Inputs, values);
    // A draw outside a key's range gives nothing and is counted as out of range, not as a NaN
    // answer.
    if (CheckLine(drawn))
        return std::nullopt;
    std::vector<double> answers =
        MarchedAnswers(drawn, MarchFixed(drawn, line, grids.Fixed), linear.Answers, request.Target);
    // Solved is set only when the solve found a value, and its answer is then the last of
    // linear.Answers.
    if (grids.Solved) {
        const TUncertainAnswer& solved = linear.Answers.back();
        double predicted = solved.Value;
        for (std::size_t i = 0; i < n; ++i)
            predicted += solved.Sensitivities[i] * (values[i] - grids.Inputs[i].Value);
        const TLine drawnAtSolve =
            WithValues(WithSolved(line, grids.Solved->Request, solved.Value), grids.Inputs, values);
        answers.push_back(SolvedAgain(*grids.Solved, drawnAtSolve, solved.Value, predicted));
    }
    return answers;
}

TMonteCarloAnswer StatisticsOf(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
                 values.end());
    TMonteCarloAnswer answer;
    answer.Samples = values.size();
    if (values.empty())
        return answer;
    long double sum = 0.0L;
    for (const double value : values)
        sum += value;
    const long double mean = sum / static_cast<long double>(values.size());
    long double squares = 0.0L;
    for (const double value : values)
        squares += (value - mean) * (value - mean);
    answer.StandardDeviation =
        values.size() > 1 ? static_cast<double>(std::sqrt(squares / static_cast<long double>(values.size() - 1))) : 0.0;
    std::sort(values.begin(), values.end());
    auto quantile = [&](double p) {
        const double at = p * static_cast<double>(values.size() - 1);
        const auto below = static_cast<std::size_t>(std::floor(at));
        const std::size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
    };
    answer.Low = quantile(0.025);
    answer.High = quantile(0.975);
    return answer;
}

} // namespace

TLineMonteCarlo MonteCarloLineUncertainty(const TLine& line, const TLineUncertaintyRequest& request,
                                          const TLineUncertainty& linear, const TMonteCarloRequest& monteCarlo,
                                          const std::function<void(std::size_t, std::size_t)>& progress,
                                          const std::atomic<bool>* cancel)
{
    TLineMonteCarlo check;
    const std::optional<std::vector<double>> factor = CholeskyFactor(request.Covariance);
    // Without the propagation's grids, or with a covariance that does not factor, the check is
    // returned empty.
    if (!linear.Grids || !factor)
        return check;
    const std::size_t total = monteCarlo.Samples;
    // Each index is handed out once by fetch_add, so every slot is written by a single thread
    // without a lock.
    std::vector<std::optional<std::vector<double>>> draws(total);
    // char rather than bool, so neighbouring flags written by different threads are separate
    // objects.
    std::vector<char> marched(total, 0);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    auto work = [&] {
        for (;;) {
            // Cancellation stops new draws; draws already under way finish.
            if (cancel && cancel->load())
                return;
            const std::size_t index = next.fetch_add(1);
            if (index >= total)
                return;
            try {
                draws[index] = DrawAnswers(line, request, linear, *factor, monteCarlo.Seed, index);
            } catch (const std::exception&) {
                // A draw the march cannot take gives no answers.
                draws[index] = std::vector<double>(linear.Answers.size(), NotAvailable);
            }
            marched[index] = 1;
            done.fetch_add(1);
        }
    };
    // Jobs of 0 means one thread per hardware thread, at least one, and never more threads than
    // samples.
    unsigned jobs = monteCarlo.Jobs ? monteCarlo.Jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, std::max<std::size_t>(total, 1)));
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j)
        threads.emplace_back(work);
    // Progress is reported only from the calling thread, every 50 ms while the workers run.
    while (done.load() < total && !(cancel && cancel->load())) {
        if (progress)
            progress(done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread& thread : threads)
        thread.join();
    if (progress)
        progress(done.load(), total);
    check.Cancelled = done.load() < total;
    std::vector<std::vector<double>> perAnswer(linear.Answers.size());
    // Results are gathered in index order, whatever thread drew them, so a seed gives the same
    // statistics for any number of threads.
    for (std::size_t index = 0; index < total; ++index) {
        if (!marched[index])
            continue;
        ++check.Drawn;
        if (!draws[index]) {
            ++check.OutOfRange;
            continue;
        }
        for (std::size_t a = 0; a < perAnswer.size(); ++a)
            perAnswer[a].push_back((*draws[index])[a]);
    }
    for (std::vector<double>& values : perAnswer)
        check.Answers.push_back(StatisticsOf(std::move(values)));
    return check;
}
