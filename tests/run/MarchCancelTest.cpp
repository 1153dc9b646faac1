// A cancel flag set from another thread while a long march runs: the march,
// the answers and the solve stop within a step of it, not after the run.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "line/LineAnswers.h"
#include "line/LineMarch.h"
#include "report/LineFile.h"
#include "run/LineQuestion.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/LineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// How long the work may go on once the flag is set. The 8 m rod's whole
// answer takes 20 s or more on one core; one step of its finest march, a
// few milliseconds. Generous for a loaded machine, far below the run.
constexpr auto Watchdog = 8s;

// docs/lines/steel-rod.toml with a diameter of 8 m: "8" typed into the
// diameter, read in metres. Its nonlinear march reaches grids of 4096
// layers over the error control's work bound.
TLine EightMetreRod()
{
    const std::filesystem::path path = ExampleLinePath("steel-rod");
    TLineFileReading reading = ReadLineFile(path.string());
    EXPECT_TRUE(reading.Line) << LineProblemText(path.string(), reading.Problem);
    TLine line = reading.Line ? *reading.Line : TLine{};
    line.Wire.Diameter = In(8.0, TQuantityKind::Length, "m");
    return line;
}

// Runs work on a thread of its own, sets the flag it reads after 100 ms,
// and says whether the work came back within the watchdog after that.
template <class Result>
bool StopsSoonAfterTheFlag(const std::function<Result(const std::atomic<bool>*)>& work, Result& result)
{
    std::atomic<bool> cancel{false};
    std::future<Result> running = std::async(std::launch::async, [&] { return work(&cancel); });
    const bool finishedEarly = running.wait_for(100ms) == std::future_status::ready;
    cancel = true;
    const bool stopped = running.wait_for(Watchdog) == std::future_status::ready;
    result = running.get(); // waits for the work, stopped or not
    return !finishedEarly && stopped;
}

} // namespace

TEST(MarchCancel, TheEightMetreRodStopsWithinAStepOfTheFlag)
{
    const TLine rod = EightMetreRod();
    TLineResult result;
    EXPECT_TRUE(StopsSoonAfterTheFlag<TLineResult>(
        [&](const std::atomic<bool>* cancel) { return MarchLine(rod, cancel); }, result));
    EXPECT_EQ(result.Outcome, TLineOutcome::Cancelled);
}

TEST(MarchCancel, TheAnswersOfTheEightMetreRodStopCancelled)
{
    const TLine rod = EightMetreRod();
    TLineQuery query;
    query.Target = 300.0;
    query.Exact.Curves = true;
    TLineReply reply;
    EXPECT_TRUE(StopsSoonAfterTheFlag<TLineReply>(
        [&](const std::atomic<bool>* cancel) { return AnswerLine(rod, query, '.', cancel); }, reply));
    EXPECT_TRUE(reply.Cancelled);
    EXPECT_FALSE(reply.Failure);
}

// Each probe of a solve is such a march: the solve stops within the probe.
TEST(MarchCancel, ASolveOnTheEightMetreRodStopsCancelled)
{
    const TLine rod = EightMetreRod();
    const TLineSolveRequest request{TLineUnknown::Speed, 0, TLineQuantity::Mean, 800.0, 0.001};
    TLineSolve solve;
    EXPECT_TRUE(StopsSoonAfterTheFlag<TLineSolve>(
        [&](const std::atomic<bool>* cancel) { return SolveLine(rod, request, cancel); }, solve));
    EXPECT_EQ(solve.Outcome, TLineSolveOutcome::Cancelled);
}

// The classic scheme's march has no stop of its own: a wide rod on a long
// line at a fine increment, 200 000 rows of dense solves at 100 layers,
// must still stop soon after the flag, keeping the rows it made.
TEST(MarchCancel, TheClassicSchemeStopsWithinARowOfTheFlag)
{
    TInputConditions conditions = DefaultConditions("");
    conditions.Diameter = 200.0;
    conditions.Layers = 100;
    conditions.Length = 20000.0;
    conditions.Increment = 0.1;
    const TLine line = WindowLine(conditions, TScheme::Classic);
    TLineResult result;
    EXPECT_TRUE(StopsSoonAfterTheFlag<TLineResult>(
        [&](const std::atomic<bool>* cancel) { return MarchLine(line, cancel); }, result));
    EXPECT_EQ(result.Outcome, TLineOutcome::Cancelled);
    EXPECT_FALSE(result.Rows.empty());
    EXPECT_LT(result.Rows.size(), std::size_t{200000});
}
