#include "line/LineAnswers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "calc/Target.h"
#include "line/MarchPhysics.h"

namespace {

std::size_t Index(TLineQuantity quantity) { return static_cast<std::size_t>(quantity); }

// The value the request varies, in SI.
TQuantity& Unknown(TLine& line, const TLineSolveRequest& request)
{
    if (request.Unknown == TLineUnknown::Speed)
        return line.Wire.Speed;
    return line.Zones[static_cast<std::size_t>(request.Zone)].Length;
}

// Every temperature of the section stays between the lowest and the
// highest of its initial temperatures (a layer's own, where it enters
// hotter or colder) and the ambients and surroundings it has met, the
// bore's included (heat flows only down them): a target beyond those, over
// the zones that count, is never reached. The bound it passes, else nothing.
std::optional<double> UnreachableLimit(const TLine& line, const TLineSolveRequest& request)
{
    const double initial = Celsius(line.Wire.InitialTemperature);
    const std::size_t counted = request.Unknown == TLineUnknown::Speed
                                    ? line.Zones.size()
                                    : std::min(line.Zones.size(), static_cast<std::size_t>(request.Zone) + 1);
    if (request.Target == initial || counted == 0)
        return std::nullopt;
    double low = initial, high = initial;
    auto include = [&](const TQuantity& temperature) {
        low = std::min(low, Celsius(temperature));
        high = std::max(high, Celsius(temperature));
    };
    for (const TLayer& layer : line.Layers)
        if (layer.InitialTemperature)
            include(*layer.InitialTemperature);
    if (line.BoreSurface)
        include(line.BoreSurface->AmbientTemperature);
    for (std::size_t k = 0; k < counted; ++k) {
        const TZone& zone = line.Zones[k];
        include(zone.AmbientTemperature);
        include(zone.SurroundingsTemperature ? *zone.SurroundingsTemperature : zone.AmbientTemperature);
    }
    if (request.Target < low)
        return low;
    if (request.Target > high)
        return high;
    return std::nullopt;
}

} // namespace

const char* LineQuantityName(TLineQuantity quantity)
{
    switch (quantity) {
    case TLineQuantity::Axis:
        return "axis";
    case TLineQuantity::Surface:
        return "surface";
    case TLineQuantity::Mean:
        break;
    }
    return "mean";
}

double ValueOf(const TLineRow& row, TLineQuantity quantity)
{
    switch (quantity) {
    case TLineQuantity::Axis:
        return row.Axis();
    case TLineQuantity::Surface:
        return row.Surface();
    case TLineQuantity::Mean:
        break;
    }
    return row.Mean;
}

double ErrorOf(const TLineRow& row, TLineQuantity quantity) { return row.Error[Index(quantity)]; }

const std::vector<double>& PathValues(const TLinePath& path, TLineQuantity quantity)
{
    switch (quantity) {
    case TLineQuantity::Axis:
        return path.Axis;
    case TLineQuantity::Surface:
        return path.Surface;
    case TLineQuantity::Mean:
        break;
    }
    return path.Mean;
}

std::vector<TLineZoneEnd> ZoneEndsOf(const TLine& line, const TLineResult& result)
{
    std::vector<TLineZoneEnd> ends;
    for (std::size_t zone = 0; zone < line.Zones.size(); ++zone) {
        const TLineRow* last = nullptr;
        for (const TLineRow& row : result.Rows)
            if (row.Zone == static_cast<int>(zone))
                last = &row;
        // A classic increment longer than a zone leaves it without a row of
        // its own; the row before it, in the zone before, is then the nearest.
        if (!last)
            last = ends.empty() ? &result.Rows.front() : ends.back().Row;
        ends.push_back({static_cast<int>(zone), last->Z, last->Z / line.Wire.Speed.Si, last});
    }
    return ends;
}

TLineCrossing LineCrossing(const TLine& line, const TLineResult& result, TLineQuantity quantity, double target)
{
    return LineCrossing(line, result, NamedOf(quantity), target);
}

TNamedKey TemperatureOf(const TLineSolveRequest& request)
{
    return request.Named ? *request.Named : NamedOf(request.Quantity);
}

TLineCrossing LineCrossing(const TLine& line, const TLineResult& result, const TNamedKey& named, double target)
{
    const TLinePath& path = result.Path;
    const std::vector<double>& values = NamedPath(path, named);
    if (values.empty())
        return {};
    // The direction is the one from the initial temperature towards the
    // target, whatever the zones' ambients: FirstCrossing cools when its
    // "outer" temperature lies at or below the initial one.
    const TTargetCrossing crossing = FirstCrossing(path.Z, values, values.front(), target, target);
    if (!crossing.Reached)
        return {};
    TLineCrossing found{true, crossing.Z, crossing.Z / line.Wire.Speed.Si, 0};
    const auto at = std::lower_bound(path.Z.begin(), path.Z.end(), crossing.Z);
    const std::size_t index =
        at == path.Z.end() ? path.Z.size() - 1 : static_cast<std::size_t>(std::distance(path.Z.begin(), at));
    found.Zone = path.Zone[index];
    return found;
}

bool ReachesTarget(const TLine& line, const TLineResult& result, const TLineSolveRequest& request,
                   TLineCrossing* crossing)
{
    const TLineCrossing found = LineCrossing(line, result, TemperatureOf(request), request.Target);
    if (crossing)
        *crossing = found;
    if (!found.Reached)
        return false;
    if (request.Unknown == TLineUnknown::Speed)
        return true;
    // By the zone's end: crossing.Zone beyond it means later zones did it.
    return found.Zone <= request.Zone;
}

namespace {

// The bracketing and bisection of SolveLine over one line, each march a
// probe at a value of the unknown.
class TLineSolver {
public:
    TLineSolver(const TLine& line, const TLineSolveRequest& request, const std::atomic<bool>* cancel)
        : line_(line)
        , request_(request)
        , cancel_(cancel)
        , kind_(request.Unknown == TLineUnknown::Speed ? TQuantityKind::Speed : TQuantityKind::Length)
        // A longer zone reaches more; a faster line reaches less.
        , largerReaches_(request.Unknown == TLineUnknown::ZoneLength)
    {}

    TLineSolve Solve();

private:
    struct Probe {
        bool Reached;
        TLineCrossing Crossing;
        double LargestError;
    };

    // Nothing when the march was cancelled or failed: solve_ then says so.
    std::optional<Probe> ProbeAt(double value);
    // From the start, doubling or halving towards the other side of the
    // target, until a value lands there; false when the march stopped or no
    // value did (solve_ then holds the outcome).
    bool Bracket();
    void Bisect();

    TLine line_;
    const TLineSolveRequest& request_;
    const std::atomic<bool>* cancel_;
    TQuantityKind kind_;
    bool largerReaches_;
    TLineSolve solve_;
    double reaching_ = 0.0, missing_ = 0.0;
    Probe atReaching_{};
};

std::optional<TLineSolver::Probe> TLineSolver::ProbeAt(double value)
{
    // The classic scheme's march reads no flag: a probe is not begun once it is set.
    if (cancel_ && cancel_->load()) {
        solve_.Outcome = TLineSolveOutcome::Cancelled;
        solve_.Value = value;
        return std::nullopt;
    }
    Unknown(line_, request_) = QuantityFromSi(value, kind_);
    const TLineResult result = MarchLine(line_, cancel_);
    ++solve_.Runs;
    solve_.Marches += result.Marches;
    if (result.Outcome == TLineOutcome::Cancelled || result.Outcome == TLineOutcome::WorkLimit) {
        solve_.Outcome =
            result.Outcome == TLineOutcome::Cancelled ? TLineSolveOutcome::Cancelled : TLineSolveOutcome::MarchFailed;
        solve_.Value = value;
        return std::nullopt;
    }
    Probe p{false, {}, result.LargestError};
    p.Reached = ReachesTarget(line_, result, request_, &p.Crossing);
    return p;
}

bool TLineSolver::Bracket()
{
    const double start = Unknown(line_, request_).Si;
    auto first = ProbeAt(start);
    if (!first)
        return false;
    const bool startReaches = first->Reached;
    if (startReaches) {
        reaching_ = start;
        atReaching_ = *first;
    } else {
        missing_ = start;
    }
    // Towards less reach from a start that reaches, towards more from one
    // that misses.
    const bool grow = startReaches != largerReaches_;
    double value = start;
    for (int k = 0; k < LineSolveDoublings; ++k) {
        value = grow ? value * 2 : value / 2;
        auto p = ProbeAt(value);
        if (!p)
            return false;
        if (p->Reached) {
            reaching_ = value;
            atReaching_ = *p;
        } else {
            missing_ = value;
        }
        if (p->Reached != startReaches)
            return true;
    }
    if (startReaches) {
        solve_.Outcome = TLineSolveOutcome::AlwaysReached;
        solve_.Value = reaching_;
        solve_.Crossing = atReaching_.Crossing;
        solve_.LargestError = atReaching_.LargestError;
    } else {
        solve_.Outcome = TLineSolveOutcome::NeverReached;
        solve_.Value = missing_;
    }
    return false;
}

void TLineSolver::Bisect()
{
    while (std::fabs(missing_ - reaching_) > request_.RelativeTolerance * std::min(missing_, reaching_)) {
        const double middle = (missing_ + reaching_) / 2;
        auto p = ProbeAt(middle);
        if (!p)
            return;
        if (p->Reached) {
            reaching_ = middle;
            atReaching_ = *p;
        } else {
            missing_ = middle;
        }
    }
    solve_.Outcome = TLineSolveOutcome::Found;
    solve_.Value = reaching_;
    solve_.Other = missing_;
    solve_.Crossing = atReaching_.Crossing;
    solve_.LargestError = atReaching_.LargestError;
}

TLineSolve TLineSolver::Solve()
{
    solve_.Unreachable = UnreachableLimit(line_, request_);
    if (solve_.Unreachable) {
        solve_.Outcome = TLineSolveOutcome::NeverReached;
        solve_.Value = Unknown(line_, request_).Si;
        return solve_;
    }
    if (Bracket())
        Bisect();
    return solve_;
}

} // namespace

TLineSolve SolveLine(const TLine& line, const TLineSolveRequest& request, const std::atomic<bool>* cancel)
{
    return TLineSolver(line, request, cancel).Solve();
}
