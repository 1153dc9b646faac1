// Reading back the largest result file the program writes: 100 layers,
// 1001 rows. From memory (the parse alone) and from the disk.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "calc/March.h"
#include "report/ResultFile.h"
#include "report/ResultFileReader.h"
#include "run/InputChecks.h"

namespace {

// Written once, as a run writes it.
const std::string& LargestFile()
{
    static const std::string name = [] {
        TInputConditions c;
        ReadConditions(c, DefaultFieldTexts('.'), '.');
        c.Layers = 100;
        c.Length = 100.0;
        c.Increment = 0.1;
        c.SaveFileName =
            (std::filesystem::temp_directory_path() / ("vorelda-bench-read-" + std::to_string(::getpid()) + ".txt"))
                .string();
        auto table = std::make_unique<TResultTable>();
        WriteHeader(c);
        MarchTable(c, *table);
        WriteResults(c.SaveFileName, table->Z, table->T, table->TAV, table->RowCount, c.Layers);
        return c.SaveFileName;
    }();
    return name;
}

void BM_ParseResultFile1001Rows(benchmark::State& state)
{
    std::ifstream in(LargestFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TResultFileContents contents;
    TResultFileError error;
    for (auto _ : state) {
        if (!ParseResultFile(bytes, contents, error))
            state.SkipWithError(error.Text().c_str());
        benchmark::DoNotOptimize(contents.Rows.back().TAV);
    }
    state.counters["rows"] = static_cast<double>(contents.Rows.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_ReadResultFile1001Rows(benchmark::State& state)
{
    TResultFileContents contents;
    TResultFileError error;
    for (auto _ : state) {
        if (!ReadResultFile(LargestFile(), contents, error))
            state.SkipWithError(error.Text().c_str());
        benchmark::DoNotOptimize(contents.Rows.back().TAV);
    }
    state.counters["rows"] = static_cast<double>(contents.Rows.size());
}

BENCHMARK(BM_ParseResultFile1001Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadResultFile1001Rows)->Unit(benchmark::kMicrosecond);

// The file is left for the next run of the same process id to overwrite;
// remove it when the program ends.
const struct Cleanup {
    ~Cleanup()
    {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::temp_directory_path() /
                                    ("vorelda-bench-read-" + std::to_string(::getpid()) + ".txt"),
                                ignored);
    }
} cleanup;

} // namespace
