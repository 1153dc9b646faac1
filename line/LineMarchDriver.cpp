/*
 * Runs one accurate march on a given grid. MarchOnGrid picks a stepper by the line's section and
 * convection. Drive walks the points interval by interval, StepInterval takes the steps, and
 * Record, Trace and TraceRow fill the rows and the path. Step adds to the balance of the zone
 * being marched, and CloseBalance closes that balance at the zone's end. Enthalpy is read once
 * before the first interval, so each zone's change is measured from where the previous zone ended.
 */
#include "line/LineMarchDriver.h"

#include <cmath>
#include <type_traits>

#include "line/LineSteppers.h"
#include "line/SectionStepper.h"

namespace {

// A null flag means the march is never cancelled.
bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// One empty balance per zone lets StepInterval index Zones by a point's zone. The path is sized
// Steps + 1: one entry at z = 0, plus one per step.
TLineResult EmptyResult(const TLine& line, std::size_t points, const TAccurateGrid& grid, bool keepPath)
{
    TLineResult result;
    result.Scheme = TScheme::Accurate;
    result.Layers = grid.Layers;
    result.Marches = 1;
    result.Steps = TotalSteps(grid);
    result.Zones.assign(line.Zones.size(), TZoneBalance{});
    if (keepPath) {
        const auto entries = static_cast<std::size_t>(result.Steps) + 1;
        for (auto* v : {&result.Path.Z, &result.Path.Axis, &result.Path.Surface, &result.Path.Mean})
            v->reserve(entries);
        result.Path.Zone.reserve(entries);
    }
    result.Rows.reserve(points);
    return result;
}

template <class Stepper>
void Record(const Stepper& stepper, TLineResult& result, double z, int zone)
{
    // A solid leaves LayerMeans empty; only a section's stepper fills it.
    TLineRow row;
    row.Z = z;
    row.Zone = zone;
    stepper.Nodes(row.Nodes);
    row.Mean = stepper.Mean();
    if constexpr (std::is_same_v<Stepper, TSectionStepper>)
        stepper.LayerMeans(row.LayerMeans);
    result.Rows.push_back(std::move(row));
}

// A section's interface nodes and layer means at every step, besides the
// three every line has.
struct TSectionTrace {
    std::vector<double> Nodes, LayerMeans; // reused from step to step
};

void TraceSection(const std::vector<TInterfaceNodes>& interfaces, const std::vector<double>& nodes,
                  const std::vector<double>& layerMeans, TLinePath& path)
{
    // The resize changes the size only on the first call; every call then appends one value per
    // interface and per layer, keeping them the same length as path.Z.
    path.InterfaceInner.resize(interfaces.size());
    path.InterfaceOuter.resize(interfaces.size());
    for (std::size_t k = 0; k < interfaces.size(); ++k) {
        path.InterfaceInner[k].push_back(nodes[interfaces[k].Inner]);
        path.InterfaceOuter[k].push_back(nodes[interfaces[k].Outer]);
    }
    path.LayerMeans.resize(layerMeans.size());
    for (std::size_t k = 0; k < layerMeans.size(); ++k)
        path.LayerMeans[k].push_back(layerMeans[k]);
}

template <class Stepper>
void Trace(const Stepper& stepper, TLineResult& result, double z, int zone)
{
    TLinePath& path = result.Path;
    path.Z.push_back(z);
    path.Zone.push_back(zone);
    path.Axis.push_back(stepper.Axis());
    path.Surface.push_back(stepper.Surface());
    path.Mean.push_back(stepper.Mean());
    if constexpr (std::is_same_v<Stepper, TSectionStepper>) {
        // thread_local keeps the buffers from step to step without sharing them between marches on
        // different threads.
        thread_local TSectionTrace trace;
        stepper.Nodes(trace.Nodes);
        stepper.LayerMeans(trace.LayerMeans);
        TraceSection(result.Interfaces, trace.Nodes, trace.LayerMeans, path);
    }
}

// The path's entry at a point, from the row just recorded there.
void TraceRow(TLineResult& result, const TLineRow& row, int zone)
{
    TLinePath& path = result.Path;
    path.Z.push_back(row.Z);
    path.Zone.push_back(zone);
    path.Axis.push_back(row.Axis());
    path.Surface.push_back(row.Surface());
    path.Mean.push_back(row.Mean);
    // NodeRadii is filled only for a section, which matches the stepper-type test in Trace.
    if (!result.NodeRadii.empty())
        TraceSection(result.Interfaces, row.Nodes, row.LayerMeans, path);
}

// At a zone's end: the change of the wire's enthalpy over the zone, and how
// closely it balances the losses.
void CloseBalance(TZoneBalance& balance, double enthalpy, double& zoneStartEnthalpy)
{
    // Convection 100, radiation 20 and a change of -118 J/kg give a closure of 2 / 120, about
    // 0.017. With no losses at all, the closure is the bare change.
    balance.EnthalpyChange = enthalpy - zoneStartEnthalpy;
    zoneStartEnthalpy = enthalpy;
    const double out = std::fabs(balance.Convection) + std::fabs(balance.Radiation);
    balance.Closure = out > 0.0 ? std::fabs(balance.EnthalpyChange + balance.Convection + balance.Radiation) / out
                                : std::fabs(balance.EnthalpyChange);
}

// One interval's steps, the first two implicit half-steps where a zone
// starts; false where cancelled. The flag is read before every step: an
// interval may hold only a few dozen steps, each of milliseconds on a fine
// grid, and a relaxed load costs nothing beside a step.
template <class Stepper>
bool StepInterval(Stepper& stepper, TLineResult& result, const TReportPoint& from, const TReportPoint& to,
                  std::int64_t steps, bool zoneStarts, TMarchKind kind, const std::atomic<bool>* cancel)
{
    const double length = to.Z - from.Z;
    // The interval's end point belongs to the zone being marched, so that zone's balance takes the
    // heat.
    TZoneBalance& balance = result.Zones[static_cast<std::size_t>(to.Zone)];
    for (std::int64_t k = 1; k <= steps; ++k) {
        if (Cancelled(cancel))
            return false;
        // Two implicit half-steps stand in for one Crank-Nicolson step, so the step keeps its
        // length. A damped march takes them on every step.
        if (kind.Damped || (k == 1 && zoneStarts)) {
            stepper.Step(false, balance);
            stepper.Step(false, balance);
        } else {
            stepper.Step(true, balance);
        }
        // The last step is traced by TraceRow after Record, so it is not traced twice.
        if (kind.KeepPath && k < steps)
            Trace(stepper, result, from.Z + length * static_cast<double>(k) / static_cast<double>(steps), to.Zone);
    }
    return true;
}

template <class Stepper>
TLineResult Drive(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid,
                  TMarchKind kind, const std::atomic<bool>* cancel)
{
    Stepper stepper(line, grid.Layers);
    TLineResult result = EmptyResult(line, points.size(), grid, kind.KeepPath);
    const double initial = Celsius(line.Wire.InitialTemperature);
    const double speed = MarchPhysicsOf(line).Speed;
    int zone = 0;
    stepper.EnterZone(0);
    Record(stepper, result, 0.0, 0);
    // A solid's initial profile is uniform: its mean is the initial
    // temperature, not a sum of areas that rounds. A section's layers may
    // start apart.
    if constexpr (std::is_same_v<Stepper, TSectionStepper>) {
        result.NodeRadii = stepper.Radii();
        const TSectionGrid& section = stepper.Grid();
        for (std::size_t k = 0; k < section.InterfaceInner.size(); ++k)
            result.Interfaces.push_back({section.InterfaceInner[k], section.InterfaceOuter[k]});
        if (kind.KeepPath)
            Trace(stepper, result, 0.0, 0);
    } else {
        // The recorded mean is replaced by the exact initial temperature.
        result.Rows.front().Mean = initial;
        if (kind.KeepPath) {
            Trace(stepper, result, 0.0, 0);
            result.Path.Mean.back() = initial;
        }
    }
    // The starting enthalpy for the first zone's balance; CloseBalance moves it on at each zone's
    // end.
    double zoneStartEnthalpy = stepper.Enthalpy();

    for (std::size_t s = 0; s + 1 < points.size(); ++s) {
        const TReportPoint& from = points[s];
        const TReportPoint& to = points[s + 1];
        // An interval from one zone's end to the next zone's first point has different zones at
        // its ends, so it starts with half-steps, as does the very first interval.
        const bool zoneStarts = s == 0 || from.Zone != to.Zone;
        // EnterZone must come before BeginInterval, so the new zone's conditions apply to the
        // whole interval.
        if (to.Zone != zone) {
            zone = to.Zone;
            stepper.EnterZone(zone);
        }
        const std::int64_t steps = grid.Steps[s];
        // The time step is the distance per step divided by the speed: 0.1 m in 50 steps at 2 m/s
        // gives 1 ms. grid.Steps needs one count per interval.
        stepper.BeginInterval((to.Z - from.Z) / static_cast<double>(steps) / speed);
        if (!StepInterval(stepper, result, from, to, steps, zoneStarts, kind, cancel)) {
            result.Outcome = TLineOutcome::Cancelled;
            return result;
        }
        Record(stepper, result, to.Z, to.Zone);
        if (kind.KeepPath)
            TraceRow(result, result.Rows.back(), zone);
        // A zone ends at the last point, or where the next point lies in another zone.
        const bool zoneEnds = s + 2 == points.size() || points[s + 2].Zone != to.Zone;
        if (zoneEnds)
            CloseBalance(result.Zones[static_cast<std::size_t>(zone)], stepper.Enthalpy(), zoneStartEnthalpy);
    }
    // A step the stepper could not solve leaves the answer beyond the work.
    if (!stepper.Converged())
        result.Outcome = TLineOutcome::WorkLimit;
    return result;
}

} // namespace

TLineResult MarchOnGrid(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid,
                        TMarchKind kind, const std::atomic<bool>* cancel)
{
    // A layer, bore, wall thickness or SDR makes the line a section. A solid takes the nonlinear
    // stepper where BeyondConstantConvection holds, and the linear one otherwise.
    if (!line.Layers.empty() || line.Wire.Bore || line.Wire.WallThickness || line.Wire.Sdr)
        return Drive<TSectionStepper>(line, points, grid, kind, cancel);
    if (BeyondConstantConvection(line))
        return Drive<TNonlinearStepper>(line, points, grid, kind, cancel);
    return Drive<TLinearStepper>(line, points, grid, kind, cancel);
}

TLineResult MarchAccurate(const TLine& line, const std::vector<TReportPoint>& points, const TAccurateGrid& grid,
                          bool keepPath, const std::atomic<bool>* cancel)
{
    // An undamped march, with half-steps only where a zone starts.
    return MarchOnGrid(line, points, grid, {.KeepPath = keepPath, .Damped = false}, cancel);
}
