#include "line/ErrorControl.h"

#include <algorithm>
#include <cmath>

#include "line/MarchPhysics.h"

namespace {

// The error control's grids. The pilot: cheap, yet each part of it holds
// steps enough for a third difference, each step two implicit half-steps
// (on such coarse steps Crank-Nicolson's stiff modes would ring). A
// comparison's coarser run: at least these layers, and these steps in each
// part (so that the reported run's path has a few points in each).
constexpr int PilotLayers = 8;
constexpr std::int64_t PilotSteps = 3;
constexpr int LeastControlLayers = 4;
constexpr std::int64_t LeastControlSteps = 2;
// What the predicted grid aims at, of the tolerance: a prediction a little
// short then still ends within it.
constexpr double PredictedShare = 0.7;
// How far the error along the path that the pilot's third differences
// bound lies above the error measured, at the least, on the example lines
// and the exact-series table (7 to 50 times): the first comparison's steps
// take the bound at that much more than the budget, and the comparison
// corrects the guess either way.
constexpr double AxialBoundExcess = 8.0;
// A zone's first interval is cut towards its start into at most this many
// parts, each a quarter of the one after.
constexpr int MaxStartParts = 5;
constexpr int StartRatioLog2 = 2;

double Work(const TAccurateGrid& grid)
{
    return static_cast<double>(grid.Layers) * static_cast<double>(TotalSteps(grid));
}

TAccurateGrid Scaled(const TAccurateGrid& grid, double radialFactor, double axialFactor)
{
    TAccurateGrid scaled{static_cast<int>(std::ceil(grid.Layers * radialFactor)), {}};
    for (const std::int64_t steps : grid.Steps)
        scaled.Steps.push_back(static_cast<std::int64_t>(std::ceil(static_cast<double>(steps) * axialFactor)));
    return scaled;
}

TAccurateGrid Doubled(const TAccurateGrid& grid)
{
    TAccurateGrid doubled{grid.Layers * 2, {}};
    for (const std::int64_t steps : grid.Steps)
        doubled.Steps.push_back(steps * 2);
    return doubled;
}

// The error of the finer of two runs, the coarser with half its layers and
// steps: second order, so the finer's error is a third of their difference.
double FinerError(double finer, double coarser) { return std::fabs(finer - coarser) / 3.0; }

} // namespace

TMarchPoints MarchPoints(const TLine& line)
{
    const std::vector<TReportPoint> rows = ReportPoints(line);
    const TMarchPhysics p = MarchPhysicsOf(line);
    // No part shorter than a thousandth of the time heat takes to cross the
    // radius or, where the zone's coefficient is high, the depth k / h below
    // the surface in which the jump is felt first: shorter parts would only
    // hold the fewest steps. A correlation's coefficient, that of air, is
    // taken as low.
    auto shortest = [&](const TZone& zone) {
        double h = 0.0;
        if (zone.CoefficientModel == TCoefficientModel::Constant)
            h = FactoredCoefficient(zone).Si;
        else if (zone.CoefficientModel == TCoefficientModel::SurfaceTable)
            h = *std::max_element(zone.CoefficientTable.Values.begin(), zone.CoefficientTable.Values.end()) *
                zone.CoefficientFactor.Si;
        const double depth = h > 0.0 ? std::min(p.Radius, p.Conductivity / h) : p.Radius;
        return 1e-3 * depth * depth / p.Diffusivity * p.Speed;
    };
    TMarchPoints marchPoints;
    marchPoints.Points.push_back(rows.front());
    marchPoints.Rows.push_back(0);
    for (std::size_t s = 0; s + 1 < rows.size(); ++s) {
        const TReportPoint& from = rows[s];
        const TReportPoint& to = rows[s + 1];
        if (s == 0 || from.Zone != to.Zone) {
            const double length = to.Z - from.Z;
            int parts = 0;
            const double least = shortest(line.Zones[static_cast<std::size_t>(to.Zone)]);
            while (parts < MaxStartParts && std::ldexp(length, -StartRatioLog2 * (parts + 1)) >= least)
                ++parts;
            for (int j = parts; j >= 1; --j)
                marchPoints.Points.push_back({from.Z + std::ldexp(length, -StartRatioLog2 * j), to.Zone});
        }
        marchPoints.Points.push_back(to);
        marchPoints.Rows.push_back(marchPoints.Points.size() - 1);
    }
    return marchPoints;
}

namespace {

// The table's rows of a march on the control's points.
void KeepRows(TLineResult& result, const TMarchPoints& marchPoints)
{
    std::vector<TLineRow> rows;
    rows.reserve(marchPoints.Rows.size());
    for (const std::size_t index : marchPoints.Rows)
        rows.push_back(std::move(result.Rows[index]));
    result.Rows = std::move(rows);
}

// Crank-Nicolson's error in one step of length h is h³ y'''/12, and on equal
// steps the third difference of consecutive values is about h³ y''': from
// the damped pilot's path (which follows the solution without ringing), the
// error each part's steps would make, as the weight w of w / S², the error
// of the part on S steps. The axis, the surface and the mean at their
// largest.
std::vector<double> AxialWeights(const TLineResult& run, const TAccurateGrid& grid)
{
    std::vector<double> weights;
    weights.reserve(grid.Steps.size());
    std::size_t first = 0;
    for (const std::int64_t count : grid.Steps) {
        const auto steps = static_cast<std::size_t>(count);
        double largest = 0.0;
        for (const std::vector<double>* values : {&run.Path.Axis, &run.Path.Surface, &run.Path.Mean}) {
            const std::vector<double>& v = *values;
            for (std::size_t k = first; k + 3 <= first + steps; ++k)
                largest = std::max(largest, std::fabs(v[k + 3] - 3.0 * v[k + 2] + 3.0 * v[k + 1] - v[k]));
        }
        const double s = static_cast<double>(count);
        weights.push_back(s * largest / 12.0 * s * s);
        first += steps;
    }
    return weights;
}

std::int64_t EvenAbove(double value, std::int64_t least)
{
    const double capped = std::min(value, 1e15);
    return std::max(least, 2 * static_cast<std::int64_t>(std::ceil(capped / 2.0)));
}

// The layers of the first comparison's finer run: the pilot's radial error
// falls as 1 / N², and the budget is split evenly between r and z, which
// makes the work least for two second-order errors.
int PredictedLayers(double radialConstant, double budget)
{
    return static_cast<int>(std::min<std::int64_t>(
        MaxAccurateLayers, EvenAbove(std::sqrt(radialConstant / (budget / 2.0)), 2 * LeastControlLayers)));
}

// How the steps are shared among the parts: were the parts' errors w / S²
// and their sum the error, the fewest steps for a given sum give each part
// steps in proportion to the cube root of its weight. Both are bounds (the
// third differences of a coarse run, and an error that in fact decays as it
// travels): the sum shapes the grid, its level is a guess (AxialBoundExcess)
// that the comparison then checks.
std::vector<double> StepShape(const std::vector<double>& weights, double budget)
{
    double cubeRoots = 0.0;
    for (const double w : weights)
        cubeRoots += std::cbrt(w);
    const double scale = std::sqrt(cubeRoots / (budget / 2.0));
    std::vector<double> shape;
    for (const double w : weights)
        shape.push_back(std::cbrt(w) * scale);
    return shape;
}

TAccurateGrid Halved(const TAccurateGrid& grid)
{
    TAccurateGrid halved{grid.Layers / 2, {}};
    for (const std::int64_t steps : grid.Steps)
        halved.Steps.push_back(std::max<std::int64_t>(1, steps / 2));
    return halved;
}

// The named temperatures a row holds beyond axis, surface and mean: a
// section's interface nodes (inner, outer) and its layers' means.
std::vector<double> SectionValues(const TLineResult& result, const TLineRow& row)
{
    std::vector<double> values;
    for (const TInterfaceNodes& nodes : result.Interfaces) {
        values.push_back(row.Nodes[nodes.Inner]);
        values.push_back(row.Nodes[nodes.Outer]);
    }
    values.insert(values.end(), row.LayerMeans.begin(), row.LayerMeans.end());
    return values;
}

// Over every named temperature: each is on every grid, so each is compared.
double LargestDifference(const TLineResult& a, const TLineResult& b, const std::vector<std::size_t>& rows)
{
    double largest = 0.0;
    for (const std::size_t r : rows) {
        const TLineRow& x = a.Rows[r];
        const TLineRow& y = b.Rows[r];
        largest = std::max({largest, std::fabs(x.Axis() - y.Axis()), std::fabs(x.Surface() - y.Surface()),
                            std::fabs(x.Mean - y.Mean)});
        const std::vector<double> u = SectionValues(a, x), v = SectionValues(b, y);
        for (std::size_t k = 0; k < u.size(); ++k)
            largest = std::max(largest, std::fabs(u[k] - v[k]));
    }
    return largest;
}

bool BeyondWork(const TAccurateGrid& coarser)
{
    const TAccurateGrid finer = Doubled(coarser);
    return finer.Layers > MaxAccurateLayers || Work(finer) > MaxAccurateWork;
}

// The grid of the first comparison's finer run, from the pilot and the same
// steps on half its layers: their difference is three times the pilot's
// radial error (second order), and the pilot's path says where along the
// line the steps are needed. Within the bounded work: the comparison then
// says how far the answer falls short.
TAccurateGrid PredictedGrid(const TLineResult& pilot, const TLineResult& pilotRadial, const TAccurateGrid& pilotGrid,
                            const std::vector<std::size_t>& rows, double budget)
{
    const double radialConstant = LargestDifference(pilot, pilotRadial, rows) / 3.0 * PilotLayers * PilotLayers;
    const std::vector<double> shape = StepShape(AxialWeights(pilot, pilotGrid), AxialBoundExcess * budget);

    TAccurateGrid predicted{PredictedLayers(radialConstant, budget), {}};
    for (const double steps : shape)
        predicted.Steps.push_back(EvenAbove(steps, 2 * LeastControlSteps));
    const double work = Work(predicted);
    if (work > MaxAccurateWork)
        for (std::int64_t& steps : predicted.Steps)
            steps = EvenAbove(static_cast<double>(steps) * MaxAccurateWork / work - 2.0, 2);
    return predicted;
}

// The finer run's estimate at each row from the coarser's; the largest.
double Estimate(TLineResult& fine, const TLineResult& coarse, const std::vector<std::size_t>& rows)
{
    double largest = 0.0;
    for (const std::size_t r : rows) {
        if (r == 0)
            continue;
        TLineRow& row = fine.Rows[r];
        const TLineRow& rough = coarse.Rows[r];
        row.Error = {FinerError(row.Axis(), rough.Axis()), FinerError(row.Surface(), rough.Surface()),
                     FinerError(row.Mean, rough.Mean)};
        for (const double error : row.Error)
            largest = std::max(largest, error);
        const std::vector<double> finer = SectionValues(fine, row), coarser = SectionValues(coarse, rough);
        const std::size_t interfaceValues = 2 * fine.Interfaces.size();
        row.InterfaceErrors.assign(interfaceValues, 0.0);
        row.LayerMeanErrors.assign(finer.size() - interfaceValues, 0.0);
        for (std::size_t k = 0; k < finer.size(); ++k) {
            const double error = FinerError(finer[k], coarser[k]);
            (k < interfaceValues ? row.InterfaceErrors[k] : row.LayerMeanErrors[k - interfaceValues]) = error;
            largest = std::max(largest, error);
        }
    }
    return largest;
}

struct TRefinement {
    double Radial = 1.0; // the factor of the layers
    double Axial = 1.0;  // of the steps
};

// The factors after a missed comparison, from its estimate's radial and
// axial parts. A part above its half of the aim, half the tolerance (so that
// a prediction a little short still ends within it), is refined by the
// square root of its ratio to it; never by less than half again nor, where
// the runs are not yet in their asymptotic range, by more than eight times.
// Within the bounds, as far as they let: the layers first, then the steps
// within the work the layers leave.
TRefinement RefinementOf(double radialPart, double axialPart, double tolerance, const TAccurateGrid& grid)
{
    const double share = tolerance / 4.0;
    auto factorFor = [share](double part) {
        return part > share ? std::clamp(std::sqrt(part / share), 1.5, 8.0) : 1.0;
    };
    TRefinement factors{factorFor(radialPart), factorFor(axialPart)};
    if (factors.Radial == 1.0 && factors.Axial == 1.0)
        factors.Radial = factors.Axial = 1.5;
    if (BeyondWork(Scaled(grid, factors.Radial, factors.Axial))) {
        const double layersLeft = (MaxAccurateLayers / 2 - 0.5) / grid.Layers;
        factors.Radial = std::max(1.0, std::min(factors.Radial, layersLeft));
        const double workLeft = 0.99 * MaxAccurateWork / Work(Doubled(Scaled(grid, factors.Radial, 1.0)));
        factors.Axial = std::max(1.0, std::min(factors.Axial, workLeft));
    }
    return factors;
}

// Refined by at most twice in each resolution, the next pair's coarser run is
// the finer run just made.
bool ReusesFine(const TRefinement& factors)
{
    return factors.Radial > 1.0 && factors.Radial <= 2.0 && factors.Axial > 1.0 && factors.Axial <= 2.0;
}

TLineResult Finished(TLineResult fine, TLineOutcome outcome, int marches, const TMarchPoints& marchPoints)
{
    fine.Outcome = outcome;
    fine.Marches = marches;
    KeepRows(fine, marchPoints);
    return fine;
}

} // namespace

TLineResult ControlledMarch(const TMarchPoints& marchPoints, double tolerance, const TGridMarch& march)
{
    const std::vector<std::size_t>& rows = marchPoints.Rows;
    const double budget = PredictedShare * tolerance;
    int marches = 0;
    auto run = [&](const TAccurateGrid& grid, TMarchKind kind) {
        ++marches;
        return march(grid, kind);
    };

    const TAccurateGrid pilotGrid{PilotLayers, std::vector<std::int64_t>(marchPoints.Points.size() - 1, PilotSteps)};
    const TLineResult pilot = run(pilotGrid, {.KeepPath = true, .Damped = true});
    if (pilot.Outcome == TLineOutcome::Cancelled)
        return pilot;
    const TLineResult pilotRadial = run({PilotLayers / 2, pilotGrid.Steps}, {.KeepPath = false, .Damped = true});
    if (pilotRadial.Outcome == TLineOutcome::Cancelled)
        return pilotRadial;
    TAccurateGrid grid = Halved(PredictedGrid(pilot, pilotRadial, pilotGrid, rows, budget));

    TLineResult coarse = run(grid, {});
    for (;;) {
        if (coarse.Outcome == TLineOutcome::Cancelled)
            return coarse;
        const TAccurateGrid fineGrid = Doubled(grid);
        TLineResult fine = run(fineGrid, {.KeepPath = true, .Damped = false});
        if (fine.Outcome == TLineOutcome::Cancelled)
            return fine;
        fine.LargestError = Estimate(fine, coarse, rows);
        fine.Marches = marches;
        if (fine.LargestError <= tolerance && fine.Outcome != TLineOutcome::WorkLimit)
            return Finished(std::move(fine), TLineOutcome::WithinTolerance, marches, marchPoints);
        if (BeyondWork(Scaled(grid, 1.5, 1.0)) && BeyondWork(Scaled(grid, 1.0, 1.5)))
            return Finished(std::move(fine), TLineOutcome::WorkLimit, marches, marchPoints);
        // The coarser's layers on the finer's steps: its difference from the
        // finer is three times the finer's radial error, from the coarser
        // three times its error along the path (second order in each).
        const TLineResult between = run({grid.Layers, fineGrid.Steps}, {});
        if (between.Outcome == TLineOutcome::Cancelled)
            return between;
        const TRefinement factors = RefinementOf(LargestDifference(between, fine, rows) / 3.0,
                                                 LargestDifference(coarse, between, rows) / 3.0, tolerance, grid);
        const bool reused = ReusesFine(factors);
        const TAccurateGrid next = reused ? fineGrid : Scaled(grid, factors.Radial, factors.Axial);
        if ((factors.Radial < 1.5 && factors.Axial < 1.5) || BeyondWork(next))
            return Finished(std::move(fine), TLineOutcome::WorkLimit, marches, marchPoints);
        grid = next;
        if (reused)
            coarse = std::move(fine);
        else
            coarse = run(grid, {});
    }
}
