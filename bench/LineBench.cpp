// Run times of the line's march: whole answers with their error control, the
// two schemes step by step, the chosen grid against its floating-point work,
// and two other ways to the same answer: a general stiff solver on the same
// radial grid (bench/peer, run beside this by bench/peer/compare.sh) and the
// radial grid integrated exactly in time.

#include "LineBench.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>

#include "calc/InputConditions.h"
#include "line/ClassicLine.h"
#include "line/LineMarch.h"
#include "report/LineFile.h"
#include "run/InputChecks.h"

// LAPACK's eigenvalues and eigenvectors of a symmetric tridiagonal matrix
// (reference LAPACK built by gfortran: the character's length comes last).
extern "C" void dstev_(const char* jobz, const int* n, double* diagonal, double* offDiagonal, double* vectors,
                       const int* leading, double* work, int* info, std::size_t jobzLength);

namespace {

double InCelsius(const TQuantity& temperature) { return ValueIn(temperature, Units::Celsius); }

// The window's defaults as a one-zone line in the window's units, as a run of
// the window would hand them over.
TLine WindowDefaultsLine()
{
    TInputConditions c;
    ReadConditions(c, DefaultFieldTexts('.'), '.');
    return LineOfConditions(c, TScheme::Accurate);
}

// The manual's fibre line (docs/manual/answers.md), read from its file as a
// run of the tool reads it.
const TLine& FibreLine()
{
    static const TLine line = [] {
        const std::string path = std::string(VORELDA_LINES) + "/fibre.toml";
        const TLineFileReading reading = ReadLineFile(path);
        if (!reading.Line)
            throw std::runtime_error(LineProblemText(path, reading.Problem));
        return *reading.Line;
    }();
    return line;
}

const TLineResult& FibreAnswer()
{
    static const TLineResult answer = MarchLine(FibreLine());
    return answer;
}

// Axis, surface and mean at every report point.
using TAnswers = std::vector<std::array<double, 3>>;

TAnswers AnswersOf(const TLineResult& result)
{
    TAnswers answers;
    for (const TLineRow& row : result.Rows)
        answers.push_back({row.Axis(), row.Surface(), row.Mean});
    return answers;
}

double LargestDifference(const TAnswers& a, const TAnswers& b)
{
    if (a.size() != b.size())
        throw std::logic_error("answers at different points");
    double largest = 0.0;
    for (std::size_t r = 0; r < a.size(); ++r)
        for (std::size_t q = 0; q < 3; ++q)
            largest = std::max(largest, std::fabs(a[r][q] - b[r][q]));
    return largest;
}

// The same, at the table's rows alone among the points the error control
// marches on (between them lie the parts of each zone's start, where the
// profile is steepest and no answer is shown).
double LargestDifferenceAt(const std::vector<std::size_t>& rows, const TAnswers& a, const TAnswers& b)
{
    TAnswers x, y;
    for (const std::size_t r : rows) {
        x.push_back(a.at(r));
        y.push_back(b.at(r));
    }
    return LargestDifference(x, y);
}

// The steps of each interval of a reported run, counted on its path: the
// result states only their sum.
TAccurateGrid GridOf(const TLineResult& result, const std::vector<TReportPoint>& points)
{
    TAccurateGrid grid{result.Layers, {}};
    std::size_t entry = 1;
    for (std::size_t s = 0; s + 1 < points.size(); ++s) {
        std::int64_t steps = 0;
        while (entry < result.Path.Z.size()) {
            ++steps;
            if (result.Path.Z[entry++] == points[s + 1].Z)
                break;
        }
        grid.Steps.push_back(steps);
    }
    std::int64_t total = 0;
    for (const std::int64_t steps : grid.Steps)
        total += steps;
    if (total != result.Steps)
        throw std::logic_error("the path does not hold the reported steps");
    return grid;
}

TAccurateGrid WithSteps(int layers, const TAccurateGrid& grid, double factor)
{
    TAccurateGrid scaled{layers, {}};
    for (const std::int64_t steps : grid.Steps)
        scaled.Steps.push_back(std::max<std::int64_t>(2, std::llround(static_cast<double>(steps) * factor)));
    return scaled;
}

std::int64_t TotalSteps(const TAccurateGrid& grid)
{
    std::int64_t total = 0;
    for (const std::int64_t steps : grid.Steps)
        total += steps;
    return total;
}

// The line on the march's radial grid of layers, exact in time. Within a
// zone the finite volumes are theta' = (alpha / dr^2) A^-1 K theta with the
// ring areas A and the symmetric conduction and surface loss K, so
// A^(1/2) theta evolves by the symmetric tridiagonal A^(-1/2) K A^(-1/2) =
// Q diag(lambda) Q^T: each report point costs two products with Q, whatever
// the distance from the zone's start. Constant properties and convection at
// a constant coefficient only: the operator must not change within a zone.
TAnswers ExactInTime(const TLine& line, const std::vector<TReportPoint>& points, int layers)
{
    if (const auto beyond = BeyondConstantConvection(line))
        throw std::logic_error("not exact in time: " + *beyond);
    const double radius = line.Wire.Diameter.Si / 2.0;
    const TMaterial& m = line.Material;
    const double conductivity = ConstantOf(m.ConductivityTable, m.Conductivity);
    const double diffusivity =
        conductivity / (ConstantOf(m.DensityTable, m.Density) * ConstantOf(m.SpecificHeatTable, m.SpecificHeat));
    const double dr = radius / layers;
    const double rate = diffusivity / (dr * dr);
    const double speed = line.Wire.Speed.Si;

    const auto count = static_cast<std::size_t>(layers) + 1;
    const double N = layers;
    std::vector<double> area(count), face(count - 1), root(count);
    for (std::size_t j = 0; j < count; ++j)
        area[j] = j == 0 ? 0.25 : j + 1 == count ? N - 0.25 : 2.0 * static_cast<double>(j);
    for (std::size_t j = 0; j + 1 < count; ++j)
        face[j] = 2.0 * static_cast<double>(j) + 1.0; // twice the radius of the face between j and j + 1
    for (std::size_t j = 0; j < count; ++j)
        root[j] = std::sqrt(area[j]);

    const double initial = InCelsius(line.Wire.InitialTemperature);
    std::vector<double> temperature(count, initial);
    std::vector<double> diagonal(count), offDiagonal(count - 1), vectors(count * count), work(2 * count);
    std::vector<double> modes(count), decayed(count);
    const int n = static_cast<int>(count);
    auto mean = [&] {
        double sum = 0.0;
        for (std::size_t j = 0; j < count; ++j)
            sum += area[j] * temperature[j];
        return sum / (N * N);
    };

    TAnswers answers{{initial, initial, initial}};
    std::size_t point = 1;
    double start = 0.0;
    for (std::size_t z = 0; z < line.Zones.size(); ++z) {
        const TZone& zone = line.Zones[z];
        const double ambient = InCelsius(zone.AmbientTemperature);
        const double biot = ConstantCoefficient(zone) * radius / conductivity;
        for (std::size_t j = 0; j < count; ++j) {
            const double inward = j == 0 ? 0.0 : face[j - 1];
            const double outward = j + 1 == count ? 2.0 * biot : face[j];
            diagonal[j] = -(inward + outward) / area[j];
        }
        for (std::size_t j = 0; j + 1 < count; ++j)
            offDiagonal[j] = face[j] / (root[j] * root[j + 1]);
        int info = 0;
        dstev_("V", &n, diagonal.data(), offDiagonal.data(), vectors.data(), &n, work.data(), &info, 1);
        if (info != 0)
            throw std::runtime_error("dstev did not converge");
        // Column k of vectors (column-major) is the k-th eigenvector.
        for (std::size_t k = 0; k < count; ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < count; ++j)
                sum += vectors[k * count + j] * root[j] * (temperature[j] - ambient);
            modes[k] = sum;
        }
        for (; point < points.size() && points[point].Zone == static_cast<int>(z); ++point) {
            const double time = (points[point].Z - start) / speed;
            for (std::size_t k = 0; k < count; ++k)
                decayed[k] = modes[k] * std::exp(rate * diagonal[k] * time);
            for (std::size_t j = 0; j < count; ++j) {
                double sum = 0.0;
                for (std::size_t k = 0; k < count; ++k)
                    sum += vectors[k * count + j] * decayed[k];
                temperature[j] = ambient + sum / root[j];
            }
            answers.push_back({temperature.front(), temperature.back(), mean()});
        }
        start += zone.Length.Si;
    }
    return answers;
}

struct TExactAnswer {
    int Layers = 0;
    int Runs = 0;
    double LargestError = 0.0;
    TAnswers Answers;
};

// Refined in r alone, as the march's error control refines: from 8 layers,
// the finer of two runs within tolerance when a third of their difference
// is; else the next refinement aimed at half the tolerance.
TExactAnswer AnswerExactInTime(const TLine& line)
{
    const std::vector<TReportPoint> points = ReportPoints(line);
    const double tolerance = line.Solver.Tolerance;
    int layers = 8;
    TExactAnswer answer;
    TAnswers coarse = ExactInTime(line, points, layers);
    answer.Runs = 1;
    for (;;) {
        TAnswers fine = ExactInTime(line, points, 2 * layers);
        ++answer.Runs;
        const double estimate = LargestDifference(fine, coarse) / 3.0;
        if (estimate <= tolerance || 4 * layers > MaxAccurateLayers) {
            answer.Layers = 2 * layers;
            answer.LargestError = estimate;
            answer.Answers = std::move(fine);
            return answer;
        }
        const double factor = std::clamp(std::sqrt(2.0 * estimate / tolerance), 1.5, 8.0);
        if (factor <= 2.0) {
            layers *= 2;
            coarse = std::move(fine);
        } else {
            layers = static_cast<int>(std::ceil(layers * factor));
            coarse = ExactInTime(line, points, layers);
            ++answer.Runs;
        }
    }
}

void AnswerLine(benchmark::State& state, const TLine& line)
{
    TLineResult result;
    for (auto _ : state) {
        result = MarchLine(line);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    if (result.Outcome != TLineOutcome::WithinTolerance)
        state.SkipWithError("the answer is not within tolerance");
    state.counters["layers"] = result.Layers;
    state.counters["steps"] = static_cast<double>(result.Steps);
    state.counters["marches"] = result.Marches;
    state.counters["largest error"] = result.LargestError;
}

void BM_LineWindowDefaults(benchmark::State& state) { AnswerLine(state, WindowDefaultsLine()); }
void BM_LineFibre(benchmark::State& state) { AnswerLine(state, FibreLine()); }

// The manual's steel rod (docs/manual/answers.md): EN 1993-1-2 steel from
// 900 C through air with radiation and the natural-convection coefficient, a
// water spray and a cooling bed, answered to 0.01 K by the nonlinear march.
void BM_LineSteelRod(benchmark::State& state)
{
    static const TLine line = [] {
        const std::string path = std::string(VORELDA_LINES) + "/steel-rod.toml";
        const TLineFileReading reading = ReadLineFile(path);
        if (!reading.Line)
            throw std::runtime_error(LineProblemText(path, reading.Problem));
        return *reading.Line;
    }();
    AnswerLine(state, line);
}

// The fibre line's reported run alone, on the grid its answer chose: the time
// per node-step. How the error of that grid splits: along the path, against
// the same radial grid exact in time; across the radius, exact in time
// against twice the layers (second order: four thirds of the difference).
void BM_LineFibreFinalGrid(benchmark::State& state)
{
    const TLine line = FibreLine();
    const TMarchPoints marchPoints = MarchPoints(line);
    const std::vector<TReportPoint>& points = marchPoints.Points;
    const std::vector<std::size_t>& rows = marchPoints.Rows;
    const TAccurateGrid grid = GridOf(FibreAnswer(), points);
    TLineResult result;
    for (auto _ : state) {
        result = MarchAccurate(line, points, grid, true);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    const TAnswers exact = ExactInTime(line, points, grid.Layers);
    const double nodeSteps = grid.Layers * static_cast<double>(TotalSteps(grid));
    state.counters["layers"] = grid.Layers;
    state.counters["steps"] = static_cast<double>(TotalSteps(grid));
    state.counters["per node-step"] =
        benchmark::Counter(nodeSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["axial error"] = LargestDifferenceAt(rows, AnswersOf(result), exact);
    state.counters["radial error"] =
        LargestDifferenceAt(rows, exact, ExactInTime(line, points, 2 * grid.Layers)) * 4.0 / 3.0;
}

// Steps the fibre line's final grid could do without: the three marches that
// would show its answer within tolerance if each resolution were refined
// apart (its layers with fewer steps, beside half the layers and beside half
// the steps), on the fewest steps, by halves, whose two estimates together
// stay within tolerance.
void BM_LineFibreRefinedApart(benchmark::State& state)
{
    const TLine line = FibreLine();
    const TMarchPoints marchPoints = MarchPoints(line);
    const std::vector<TReportPoint>& points = marchPoints.Points;
    const std::vector<std::size_t>& rows = marchPoints.Rows;
    const TAccurateGrid chosen = GridOf(FibreAnswer(), points);
    const int layers = chosen.Layers;
    auto estimates = [&](double factor) {
        const TAnswers fine = AnswersOf(MarchAccurate(line, points, WithSteps(layers, chosen, factor), false));
        const double radial = LargestDifferenceAt(
            rows, fine, AnswersOf(MarchAccurate(line, points, WithSteps(layers / 2, chosen, factor), false)));
        const double axial = LargestDifferenceAt(
            rows, fine, AnswersOf(MarchAccurate(line, points, WithSteps(layers, chosen, factor / 2.0), false)));
        return std::array<double, 2>{radial / 3.0, axial / 3.0};
    };
    double factor = 1.0;
    while (factor > 1.0 / 64.0) {
        const auto [radial, axial] = estimates(factor / 2.0);
        if (radial + axial > line.Solver.Tolerance)
            break;
        factor /= 2.0;
    }
    const TAccurateGrid fine = WithSteps(layers, chosen, factor);
    const TAccurateGrid fewerLayers = WithSteps(layers / 2, chosen, factor);
    const TAccurateGrid fewerSteps = WithSteps(layers, chosen, factor / 2.0);
    TLineResult result;
    for (auto _ : state) {
        result = MarchAccurate(line, points, fine, true);
        benchmark::DoNotOptimize(MarchAccurate(line, points, fewerLayers, false).Rows.back().Mean);
        benchmark::DoNotOptimize(MarchAccurate(line, points, fewerSteps, false).Rows.back().Mean);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    const auto [radial, axial] = estimates(factor);
    state.counters["layers"] = layers;
    state.counters["steps"] = static_cast<double>(TotalSteps(fine));
    state.counters["radial estimate"] = radial;
    state.counters["axial estimate"] = axial;
    // Against the radial grid of four times the layers exact in time, whose
    // own error is a sixteenth of this one's radial error.
    state.counters["error"] = LargestDifferenceAt(rows, AnswersOf(result), ExactInTime(line, points, 4 * layers));
}

// The fibre line's final layers on the fewest steps, zone by zone and by
// halves, whose error along the path (against the same radial grid exact in
// time) stays within what the radial error (against four times the layers)
// leaves of the tolerance: the march alone on the grid the tolerance needs,
// found by references no error control has, beside the final grid's uniform
// steps. The parts are bounded apart, so that no cancellation between them
// flatters the grid.
void BM_LineFibreStepsByZone(benchmark::State& state)
{
    const TLine line = FibreLine();
    const TMarchPoints marchPoints = MarchPoints(line);
    const std::vector<TReportPoint>& points = marchPoints.Points;
    const std::vector<std::size_t>& rows = marchPoints.Rows;
    TAccurateGrid grid = GridOf(FibreAnswer(), points);
    const TAnswers exact = ExactInTime(line, points, grid.Layers);
    const TAnswers reference = ExactInTime(line, points, 4 * grid.Layers);
    const double axialBudget = line.Solver.Tolerance - LargestDifferenceAt(rows, exact, reference);
    auto axialError = [&](const TAccurateGrid& candidate) {
        return LargestDifferenceAt(rows, AnswersOf(MarchAccurate(line, points, candidate, false)), exact);
    };
    for (std::size_t zone = 0; zone < line.Zones.size(); ++zone) {
        for (;;) {
            TAccurateGrid halved = grid;
            bool fewer = false;
            for (std::size_t s = 0; s + 1 < points.size(); ++s)
                if (points[s + 1].Zone == static_cast<int>(zone) && halved.Steps[s] > 2) {
                    halved.Steps[s] = std::max<std::int64_t>(2, (halved.Steps[s] + 1) / 2);
                    fewer = true;
                }
            if (!fewer || axialError(halved) > axialBudget)
                break;
            grid = std::move(halved);
        }
    }
    TLineResult result;
    for (auto _ : state) {
        result = MarchAccurate(line, points, grid, true);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    state.counters["layers"] = grid.Layers;
    state.counters["steps"] = static_cast<double>(TotalSteps(grid));
    for (std::size_t zone = 0; zone < line.Zones.size(); ++zone) {
        std::int64_t steps = 0;
        for (std::size_t s = 0; s + 1 < points.size(); ++s)
            if (points[s + 1].Zone == static_cast<int>(zone))
                steps += grid.Steps[s];
        state.counters["zone " + std::to_string(zone + 1)] = static_cast<double>(steps);
    }
    state.counters["axial error"] = axialError(grid);
    state.counters["error"] = LargestDifferenceAt(rows, AnswersOf(result), reference);
}

// The window's defaults over this many steps at each number of layers: the
// classic scheme's dense elimination replayed per step beside the accurate
// scheme's tridiagonal solve, each keeping the path a client plots.
constexpr std::int64_t StepCount = LineStepCount;

void StepCounters(benchmark::State& state, const TLineResult& result)
{
    if (result.Steps != StepCount)
        state.SkipWithError("the schemes took different steps");
    state.counters["steps"] = static_cast<double>(result.Steps);
    state.counters["per step"] = benchmark::Counter(
        static_cast<double>(result.Steps), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LineStepAccurate(benchmark::State& state)
{
    const TLine line = WindowDefaultsLine();
    const std::vector<TReportPoint> points = ReportPoints(line);
    const auto intervals = static_cast<std::int64_t>(points.size() - 1);
    const TAccurateGrid grid{static_cast<int>(state.range(0)),
                             std::vector<std::int64_t>(static_cast<std::size_t>(intervals), StepCount / intervals)};
    TLineResult result;
    for (auto _ : state) {
        result = MarchAccurate(line, points, grid, true);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    StepCounters(state, result);
}

void BM_LineStepClassic(benchmark::State& state)
{
    TLine line = WindowDefaultsLine();
    line.Solver.Scheme = TScheme::Classic;
    line.Solver.Layers = static_cast<int>(state.range(0));
    const double length = ValueIn(line.Zones.front().Length, Units::Centimetre);
    line.Solver.Increment = QuantityIn(length / static_cast<double>(StepCount), Units::Centimetre);
    TLineResult result;
    for (auto _ : state) {
        result = MarchClassic(line);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    StepCounters(state, result);
}

// The machine's scalar floating-point rate on a loop of the final grid's
// size: 8 operations a node, independent across the nodes (so bound by
// throughput, where the tridiagonal solve's recurrences are bound by
// latency). It calibrates the "1 flop/ns" of the floating-point work. Kept
// scalar: g++ vectorises such a loop at -O2, and the march's recurrences
// cannot be, running node after node.
constexpr double FlopsPerNode = 8.0;

__attribute__((noinline, optimize("no-tree-vectorize"))) void
EightFlopsEach(double* y, const double* x, const double* u, const double* w, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j)
        y[j] = 0.9 * ((0.25 * x[j] + 0.5 * y[j]) - (0.125 * u[j] + 0.0625 * w[j]));
}

void BM_LineFlopLoop(benchmark::State& state)
{
    const TLineResult& answer = FibreAnswer();
    const auto count = static_cast<std::size_t>(answer.Layers);
    std::vector<double> x(count, 1.0), y(count, 0.0), u(count, 2.0), w(count, 3.0);
    for (auto _ : state) {
        for (std::int64_t k = 0; k < answer.Steps; ++k)
            EightFlopsEach(y.data(), x.data(), u.data(), w.data(), count);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["flop rate"] =
        benchmark::Counter(FlopsPerNode * static_cast<double>(count) * static_cast<double>(answer.Steps),
                           benchmark::Counter::kIsIterationInvariantRate);
}

// The exact-in-time answer of the fibre line, refined in r alone; beside it
// how far it lies from the march's answer.
void BM_LineFibreExactInTime(benchmark::State& state)
{
    const TLine line = FibreLine();
    TExactAnswer answer;
    for (auto _ : state) {
        answer = AnswerExactInTime(line);
        benchmark::DoNotOptimize(answer.Answers.back()[2]);
    }
    if (answer.LargestError > line.Solver.Tolerance)
        state.SkipWithError("the answer is not within tolerance");
    state.counters["layers"] = answer.Layers;
    state.counters["runs"] = answer.Runs;
    state.counters["largest error"] = answer.LargestError;
    state.counters["from the march"] = LargestDifference(answer.Answers, AnswersOf(FibreAnswer()));
}

BENCHMARK(BM_LineWindowDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFibre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineSteelRod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFibreFinalGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFibreRefinedApart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFibreStepsByZone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFibreExactInTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineFlopLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineStepAccurate)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineStepClassic)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

struct TPeerAnswer {
    double Seconds = 0.0;
    int Layers = 0;
    std::string Solver;
    std::vector<std::array<double, 4>> ZoneEnds; // z (m), axis, surface, mean (C)
};

// The file bench/peer/line_peer.py --out writes: "seconds", "layers",
// "solver" and one "end z axis surface mean" per zone.
bool ReadPeer(const char* name, TPeerAnswer& peer)
{
    std::ifstream in(name);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        std::string key;
        fields >> key;
        if (key == "seconds")
            fields >> peer.Seconds;
        else if (key == "layers")
            fields >> peer.Layers;
        else if (key == "solver")
            std::getline(fields >> std::ws, peer.Solver);
        else if (key == "end") {
            std::array<double, 4> end{};
            for (double& value : end)
                fields >> value;
            peer.ZoneEnds.push_back(end);
        }
    }
    return peer.Seconds > 0.0 && peer.Layers > 0;
}

double Find(const std::map<std::string, double>& seconds, const std::string& name)
{
    const auto found = seconds.find(name);
    return found == seconds.end() ? 0.0 : found->second;
}

void PrintPeer(double ours, double exact)
{
    const char* name = std::getenv("VORELDA_LINE_PEER");
    if (!name)
        return;
    TPeerAnswer peer;
    if (!ReadPeer(name, peer)) {
        std::fprintf(stderr, "no peer's answer in %s\n", name);
        return;
    }
    const TLineResult& answer = FibreAnswer();
    std::fprintf(stderr, "peer (%s, %d layers) %.3f ms", peer.Solver.c_str(), peer.Layers, peer.Seconds * 1e3);
    if (ours > 0)
        std::fprintf(stderr, "; ratio peer / BM_LineFibre = %.1f (goal: at least 10)", peer.Seconds / ours);
    if (exact > 0)
        std::fprintf(stderr, "; ratio peer / BM_LineFibreExactInTime = %.1f", peer.Seconds / exact);
    std::fprintf(stderr, "\n");
    if (peer.Layers != answer.Layers)
        std::fprintf(stderr, "  the peer ran %d layers, the answer here %d: not the same radial grid\n", peer.Layers,
                     answer.Layers);
    double largest = 0.0;
    for (const auto& end : peer.ZoneEnds) {
        const auto row = std::find_if(answer.Rows.begin(), answer.Rows.end(),
                                      [&](const TLineRow& r) { return std::fabs(r.Z - end[0]) < 1e-9; });
        if (row == answer.Rows.end()) {
            std::fprintf(stderr, "  no row here at z = %g m\n", end[0]);
            continue;
        }
        const std::array<double, 3> ours3{row->Axis(), row->Surface(), row->Mean};
        std::fprintf(stderr,
                     "  z = %.2f m: axis, surface, mean here %.4f %.4f %.4f C, less the peer's %+.1e %+.1e %+.1e K\n",
                     end[0], ours3[0], ours3[1], ours3[2], ours3[0] - end[1], ours3[1] - end[2], ours3[2] - end[3]);
        for (std::size_t q = 0; q < 3; ++q)
            largest = std::max(largest, std::fabs(ours3[q] - end[q + 1]));
    }
    std::fprintf(stderr, "  largest difference at the zone ends %.1e K (tolerance %.2g K)\n", largest,
                 FibreLine().Solver.Tolerance);
}

} // namespace

void PrintLineRatios(const std::map<std::string, double>& seconds)
{
    for (const int layers : {10, 50, 100}) {
        const std::string suffix = "/" + std::to_string(layers);
        const double accurate = Find(seconds, "BM_LineStepAccurate" + suffix);
        const double classic = Find(seconds, "BM_LineStepClassic" + suffix);
        if (accurate > 0 && classic > 0)
            std::fprintf(stderr,
                         "ratio BM_LineStepClassic%s / BM_LineStepAccurate%s = %.1f (%.0f ns and %.0f ns a step)\n",
                         suffix.c_str(), suffix.c_str(), classic / accurate, classic / StepCount * 1e9,
                         accurate / StepCount * 1e9);
    }
    const double fibre = Find(seconds, "BM_LineFibre");
    const double finalGrid = Find(seconds, "BM_LineFibreFinalGrid");
    if (fibre > 0 || finalGrid > 0) {
        const TLineResult& answer = FibreAnswer();
        const double nodeSteps = answer.Layers * static_cast<double>(answer.Steps);
        const double flops = FlopsPerNode * nodeSteps;
        std::fprintf(stderr,
                     "fibre line's final grid: %d layers x %lld steps x %.0f = %.3g flop, %.3f ms at 1 flop/ns\n",
                     answer.Layers, static_cast<long long>(answer.Steps), FlopsPerNode, flops, flops * 1e-6);
        if (fibre > 0)
            std::fprintf(stderr,
                         "  BM_LineFibre (error control included) %.3f ms = %.1f x that work (goal: within 10)\n",
                         fibre * 1e3, fibre / (flops * 1e-9));
        if (finalGrid > 0)
            std::fprintf(stderr,
                         "  BM_LineFibreFinalGrid (its reported run alone) %.3f ms = %.1f x, %.2f ns a node-step\n",
                         finalGrid * 1e3, finalGrid / (flops * 1e-9), finalGrid / nodeSteps * 1e9);
        const double loop = Find(seconds, "BM_LineFlopLoop");
        if (loop > 0) {
            const double rate = flops / (loop * 1e9); // flop/ns
            std::fprintf(stderr, "  measured scalar loop: %.2f flop/ns; at that rate the work is %.3f ms", rate,
                         flops / rate * 1e-6);
            if (fibre > 0)
                std::fprintf(stderr, ", BM_LineFibre %.1f x it", fibre / loop);
            std::fprintf(stderr, "\n");
        }
    }
    const double apart = Find(seconds, "BM_LineFibreRefinedApart");
    if (fibre > 0 && apart > 0)
        std::fprintf(stderr, "ratio BM_LineFibre / BM_LineFibreRefinedApart = %.1f\n", fibre / apart);
    const double byZone = Find(seconds, "BM_LineFibreStepsByZone");
    if (finalGrid > 0 && byZone > 0)
        std::fprintf(stderr, "ratio BM_LineFibreFinalGrid / BM_LineFibreStepsByZone = %.1f\n", finalGrid / byZone);
    const double exact = Find(seconds, "BM_LineFibreExactInTime");
    if (fibre > 0 && exact > 0)
        std::fprintf(stderr, "ratio BM_LineFibre / BM_LineFibreExactInTime = %.1f\n", fibre / exact);
    PrintPeer(fibre, exact);
    const TLineResult& fibreAnswer = FibreAnswer();
    PrintNonlinearRatios(seconds, fibre / (fibreAnswer.Layers * static_cast<double>(fibreAnswer.Steps)));
}
