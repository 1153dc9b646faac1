// The nonlinear march against the stepper it replaced (bench/NonlinearReference):
// the steel rod and the PE monofilament answered whole, and the steel rod's
// physics stepped over the linear step benchmarks' steps at the same layers.

#include "LineBench.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "NonlinearReference.h"
#include "line/LineMarch.h"
#include "report/LineFile.h"

namespace {

// The file is read from the VORELDA_LINES directory. A reading without a line throws with
// LineProblemText's message, so a bad example ends the run before anything is timed.
TLine ExampleLine(const char* name)
{
    const std::string path = std::string(VORELDA_LINES) + "/" + name;
    const TLineFileReading reading = ReadLineFile(path);
    if (!reading.Line)
        throw std::runtime_error(LineProblemText(path, reading.Problem));
    return *reading.Line;
}

const TLine& SteelRod()
{
    // This function-local static reads the file once, on first use, and every benchmark and
    // PrintNonlinearRatios share it.
    static const TLine line = ExampleLine("steel-rod.toml");
    return line;
}

const TLine& PeMonofilament()
{
    static const TLine line = ExampleLine("pe-monofilament.toml");
    return line;
}

// An answer outside tolerance marks the benchmark as failed, so a fast wrong answer is not
// reported as a timing. The counters come from the last iteration's result.
void Counters(benchmark::State& state, const TLineResult& result)
{
    if (result.Outcome != TLineOutcome::WithinTolerance)
        state.SkipWithError("the answer is not within tolerance");
    state.counters["layers"] = result.Layers;
    state.counters["steps"] = static_cast<double>(result.Steps);
    state.counters["marches"] = result.Marches;
    state.counters["largest error"] = result.LargestError;
}

template <class Answer>
void AnswerWith(benchmark::State& state, const TLine& line, Answer answer)
{
    TLineResult result;
    // The result is kept outside the loop for the counters, and DoNotOptimize on the last row's
    // Mean keeps each call from being dropped.
    for (auto _ : state) {
        result = answer(line);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    Counters(state, result);
}

// This wraps MarchLine so it can be passed as Answer in the same way as ReferenceNonlinearAnswer.
TLineResult Program(const TLine& line) { return MarchLine(line); }

void BM_LineSteelRod_Reference(benchmark::State& state) { AnswerWith(state, SteelRod(), ReferenceNonlinearAnswer); }
void BM_LinePeMonofilament(benchmark::State& state) { AnswerWith(state, PeMonofilament(), Program); }
void BM_LinePeMonofilament_Reference(benchmark::State& state)
{
    AnswerWith(state, PeMonofilament(), ReferenceNonlinearAnswer);
}

// The steel rod over LineStepCount steps spread evenly over its intervals,
// at the layers of the linear step's benchmark, keeping the path.
TAccurateGrid SteelRodSteps(int layers)
{
    const std::size_t intervals = ReportPoints(SteelRod()).size() - 1;
    // Integer division gives each interval the same number of steps. For example, 3 intervals get
    // 666 each, 1998 in total.
    return {layers, std::vector<std::int64_t>(intervals, LineStepCount / static_cast<std::int64_t>(intervals))};
}

void StepCounters(benchmark::State& state, const TLineResult& result)
{
    state.counters["steps"] = static_cast<double>(result.Steps);
    // kIsIterationInvariantRate multiplies the steps by the iterations and divides by the time,
    // and kInvert turns that into seconds per step.
    state.counters["per step"] = benchmark::Counter(
        static_cast<double>(result.Steps), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LineStepNonlinear(benchmark::State& state)
{
    const std::vector<TReportPoint> points = ReportPoints(SteelRod());
    // The points and the grid are built before the loop, so only the march is timed; the argument
    // is the layer count.
    const TAccurateGrid grid = SteelRodSteps(static_cast<int>(state.range(0)));
    TLineResult result;
    for (auto _ : state) {
        result = MarchAccurate(SteelRod(), points, grid, true);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    StepCounters(state, result);
}

void BM_LineStepNonlinear_Reference(benchmark::State& state)
{
    const std::vector<TReportPoint> points = ReportPoints(SteelRod());
    const TAccurateGrid grid = SteelRodSteps(static_cast<int>(state.range(0)));
    TLineResult result;
    for (auto _ : state) {
        result = ReferenceNonlinearMarch(SteelRod(), points, grid, true);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    StepCounters(state, result);
}

} // namespace

BENCHMARK(BM_LineSteelRod_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinePeMonofilament)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinePeMonofilament_Reference)->Unit(benchmark::kMillisecond);
// The arguments match the layer counts that PrintNonlinearRatios looks up under names like
// BM_LineStepNonlinear/10.
BENCHMARK(BM_LineStepNonlinear)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineStepNonlinear_Reference)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

namespace {

double Find(const std::map<std::string, double>& seconds, const std::string& name)
{
    const auto found = seconds.find(name);
    // A benchmark that did not run reads as 0, which the callers' > 0 tests skip.
    return found == seconds.end() ? 0.0 : found->second;
}

// Seconds per node-step of the final grid of the answer the program gives.
double PerNodeStep(double seconds, const TLine& line)
{
    // The march runs once more, untimed, to learn the final grid. For example, 2 ms over 50 layers
    // and 4000 steps gives 2e-3 / 2e5 = 10 ns.
    const TLineResult answer = MarchLine(line);
    return seconds / (answer.Layers * static_cast<double>(answer.Steps));
}

void PrintAnswerRatios(const std::map<std::string, double>& seconds, const char* name, const TLine& line,
                       double fibrePerNodeStep)
{
    const double ours = Find(seconds, name);
    // The reference's time is looked up under the same name with _Reference appended.
    const double reference = Find(seconds, std::string(name) + "_Reference");
    if (ours > 0 && fibrePerNodeStep > 0) {
        const double perNodeStep = PerNodeStep(ours, line);
        std::fprintf(stderr, "%s: %.1f ns a node-step of its final grid, %.2f x BM_LineFibre's (goal: at most 4)\n",
                     name, perNodeStep * 1e9, perNodeStep / fibrePerNodeStep);
    }
    if (ours > 0 && reference > 0)
        std::fprintf(stderr, "ratio %s_Reference / %s = %.1f (goal: at least 10)\n", name, name, reference / ours);
}

} // namespace

void PrintNonlinearRatios(const std::map<std::string, double>& seconds, double fibrePerNodeStep)
{
    PrintAnswerRatios(seconds, "BM_LineSteelRod", SteelRod(), fibrePerNodeStep);
    PrintAnswerRatios(seconds, "BM_LinePeMonofilament", PeMonofilament(), fibrePerNodeStep);
    for (const int layers : {10, 50, 100}) {
        const std::string suffix = "/" + std::to_string(layers);
        // The linear step's time is found under the same layer suffix. Per-step times divide by
        // LineStepCount.
        const double linear = Find(seconds, "BM_LineStepAccurate" + suffix);
        const double nonlinear = Find(seconds, "BM_LineStepNonlinear" + suffix);
        const double reference = Find(seconds, "BM_LineStepNonlinear_Reference" + suffix);
        if (linear > 0 && nonlinear > 0)
            std::fprintf(stderr,
                         "ratio BM_LineStepNonlinear%s / BM_LineStepAccurate%s = %.1f (%.0f ns and %.0f ns a step)\n",
                         suffix.c_str(), suffix.c_str(), nonlinear / linear, nonlinear / LineStepCount * 1e9,
                         linear / LineStepCount * 1e9);
        if (nonlinear > 0 && reference > 0)
            std::fprintf(stderr, "ratio BM_LineStepNonlinear_Reference%s / BM_LineStepNonlinear%s = %.1f\n",
                         suffix.c_str(), suffix.c_str(), reference / nonlinear);
    }
}
