// A thousand consecutive runs in one process with random valid inputs: every
// result file is complete and well formed, and the resident memory after the
// last run has not grown beyond what it was after the first few.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "calc/March.h"
#include "run/RunSequence.h"
#include "tests/support/TestSupport.h"

namespace {

// The memory baseline is taken after SettlingRuns runs rather than at the start, and by the end it
// may grow by at most GrowthSlackKilobytes, that is 1 MB.
constexpr int Runs = 1000;
constexpr int SettlingRuns = 10;
constexpr long GrowthSlackKilobytes = 1024;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKilobytes(const std::string& field)
{
    // Reads this process's Linux status file line by line and returns -1 if the file cannot be
    // read or the field is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

std::string Text(double value)
{
    char text[32];
    // Six significant digits, so the run reads this short text rather than the full double.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Values of every magnitude a user might plausibly type, all passing the checks.
TFieldTexts RandomTexts(std::mt19937_64& random, const std::string& name)
{
    auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // Log-uniform draws spread values evenly over orders of magnitude: between 1e-4 and 1, each of
    // the four decades is equally likely.
    auto logUniform = [&](double low, double high) { return std::exp(uniform(std::log(low), std::log(high))); };
    TFieldTexts texts;
    texts[DensityField] = Text(logUniform(0.5, 20));
    texts[SpecificHeatField] = Text(logUniform(0.05, 1));
    texts[ConductivityField] = Text(logUniform(1e-4, 1));
    texts[DiameterField] = Text(logUniform(1e-3, 10));
    texts[HeatTransferCoeffField] = Text(logUniform(1e-4, 0.1));
    const double length = logUniform(0.1, 500);
    texts[LengthField] = Text(length);
    texts[SpeedField] = Text(logUniform(0.1, 200));
    texts[OuterTemperatureField] = Text(uniform(1, 500));
    texts[InitialTemperatureField] = Text(uniform(1, 1500));
    // The increment is the length divided into 1 to 990 rows, so a run has roughly that many rows
    // after the text is rounded.
    const int rows = std::uniform_int_distribution<int>(1, 990)(random);
    texts[IncrementField] = Text(length / rows);
    texts[LayersField] = std::to_string(std::uniform_int_distribution<int>(3, 100)(random));
    texts[SaveFileNameField] = name;
    return texts;
}

// 14 header lines, then one line of at least 78 characters per row, every
// line ending in CR LF; the rows' Z fields step through the accumulated z.
void ExpectWellFormed(const std::string& bytes, const TInputConditions& c, int run)
{
    const std::vector<std::string> lines = SplitCrLfLines(bytes);
    // The expected row count comes from the length and increment stored in the conditions of the
    // run, not from the random texts.
    const std::int32_t rows = CountMarchRows(c.Length, c.Increment);
    ASSERT_EQ(lines.size(), 14u + static_cast<std::size_t>(rows)) << "run " << run;
    // Each of the first 11 header lines has "=  " at offset 39.
    for (std::size_t line = 0; line < 11; ++line)
        EXPECT_EQ(lines[line].substr(39, 3), "=  ") << "run " << run << " line " << line + 1;
    EXPECT_TRUE(lines[11].empty() && lines[12].empty()) << "run " << run;
    EXPECT_EQ(lines[13], "   Z    T1    T2    T3    T4    T5    T6    T7    T8    T9    T10   T11   TAV");
    for (std::size_t line = 14; line < lines.size(); ++line) {
        EXPECT_GE(lines[line].size(), 78u) << "run " << run << " line " << line + 1;
        EXPECT_EQ(lines[line].find_first_of("\r\n"), std::string::npos);
    }
    // The first row starts at z = 0.
    EXPECT_EQ(lines[14].substr(0, 5), "  0.0") << "run " << run;
}

class EnduranceTest : public CoreTest {};

TEST_F(EnduranceTest, ThousandRunsCompleteWithoutGrowingMemory)
{
    // A fixed seed makes every run's inputs the same from one execution to the next.
    std::mt19937_64 random(20240611);
    TInputConditions conditions;
    long settledKilobytes = 0;
    long settledPeakKilobytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int run = 1; run <= Runs; ++run) {
        // Seven file names are reused in turn, so each run overwrites the result written seven
        // runs before and the scratch directory never holds more than seven files.
        const std::string name = Scratch("run-" + std::to_string(run % 7) + ".txt").string();
        const TFieldTexts texts = RandomTexts(random, name);
        int completions = 0;
        // One conditions object carries through all the runs, so any state left by one run can
        // affect the next one.
        ASSERT_EQ(RunAsTheWindowDoes(conditions, texts, &completions), RunOutcome::Completed)
            << "run " << run << ": " << (sink.messages.empty() ? "" : sink.messages.back().text);
        // Each run must report completion exactly once.
        ASSERT_EQ(completions, 1);
        ExpectWellFormed(ReadFileBytes(name), conditions, run);
        // ASSERTs inside ExpectWellFormed return only from that helper, so failures are checked
        // here to stop the whole test at the first bad run.
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
        if (run == SettlingRuns) {
            settledKilobytes = StatusKilobytes("VmRSS");
            settledPeakKilobytes = StatusKilobytes("VmHWM");
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long endKilobytes = StatusKilobytes("VmRSS");
    const long peakKilobytes = StatusKilobytes("VmHWM");
    std::printf("runs %d; after %d runs VmRSS %ld kB, VmHWM %ld kB; after %d runs VmRSS %ld kB, VmHWM %ld kB; %.1f s\n",
                Runs, SettlingRuns, settledKilobytes, settledPeakKilobytes, Runs, endKilobytes, peakKilobytes, seconds);
    RecordProperty("SettledRssKilobytes", std::to_string(settledKilobytes));
    RecordProperty("EndRssKilobytes", std::to_string(endKilobytes));
    EXPECT_TRUE(sink.messages.empty());
    // Both the current resident size and its peak must stay within 1 MB of their values after ten
    // runs.
    EXPECT_LE(endKilobytes, settledKilobytes + GrowthSlackKilobytes);
    EXPECT_LE(peakKilobytes, settledPeakKilobytes + GrowthSlackKilobytes);
}

} // namespace
