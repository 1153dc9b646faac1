// The window's run with --exact beside the same run without: the largest
// bar over the finest path the checks admit, where the series needs the most
// terms. Each iteration times both, wall clock, so that the ratio is read
// off one run on one load of the machine.

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "calc/ExactSolution.h"
#include "calc/InputFields.h"
#include "run/InputChecks.h"
#include "run/PathAnswers.h"
#include "run/RunSequence.h"

namespace {

// --diameter=200 --length=100 --increment=0.1 --layers=100, the rest the
// window's defaults.
TInputConditions ExactWorstCase()
{
    TFieldTexts texts = DefaultFieldTexts('.');
    texts[DiameterField] = "200";
    texts[LengthField] = "100";
    texts[IncrementField] = "0.1";
    texts[LayersField] = "100";
    TInputConditions c;
    ReadConditions(c, texts, '.');
    c.SaveFileName =
        (std::filesystem::temp_directory_path() / ("vorelda-exact-bench-" + std::to_string(::getpid()) + ".txt"))
            .string();
    return c;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The plain run is what the tool does without --exact (checks passed: the
// header, the march, the file); the exact run adds what --exact adds: the
// exact values at every row and the largest deviations.
void BM_ExactRunBesidePlainRun(benchmark::State& state)
{
    const TInputConditions c = ExactWorstCase();
    double plain = 0.0;
    double exact = 0.0;
    int terms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const TRunResult run = RunCheckedCalculation(c);
        const double plainSeconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        const TRunResult exactRun = RunCheckedCalculation(c);
        TExactSolution solution(c);
        const TExactComparison comparison = CompareWithExact(*exactRun.Table, c, solution);
        const TExactPath path = ExactPathOf(PathColumnsOf(*exactRun.Table, c.Layers).Z, comparison.Rows);
        const double exactSeconds = Seconds(start);
        benchmark::DoNotOptimize(path.Mean.data());
        terms = comparison.Rows.back().Terms;
        plain += plainSeconds;
        exact += exactSeconds;
        state.SetIterationTime(exactSeconds);
    }
    std::filesystem::remove(c.SaveFileName);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["plain ms"] = 1e3 * plain / iterations;
    state.counters["exact ms"] = 1e3 * exact / iterations;
    state.counters["exact / plain"] = exact / plain;
    state.counters["terms at z = 100"] = terms;
}

// The exact values alone, eigenvalues included, on the same table.
void BM_ExactWorstCaseRows(benchmark::State& state)
{
    const TInputConditions c = ExactWorstCase();
    const TRunResult run = RunCheckedCalculation(c);
    for (auto _ : state) {
        TExactSolution solution(c);
        const TExactComparison comparison = CompareWithExact(*run.Table, c, solution);
        benchmark::DoNotOptimize(comparison.Mean.Deviation);
    }
    std::filesystem::remove(c.SaveFileName);
    state.counters["rows"] = run.Table->RowCount;
}

} // namespace

BENCHMARK(BM_ExactRunBesidePlainRun)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactWorstCaseRows)->Unit(benchmark::kMillisecond);
