#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineAnswers.h"
#include "line/LineKeys.h"
#include "line/LineMarch.h"
#include "run/LineAnswerText.h"
#include "run/LineQuestion.h"
#include "run/LineSweep.h"
#include "tests/support/FibreLine.h"

namespace {

TLineSweepAxis Axis(const std::string& text, const TLine& line)
{
    std::string error;
    const std::optional<TLineSweepAxis> axis = ReadLineSweep(text, line, error);
    EXPECT_TRUE(axis) << error;
    return axis.value_or(TLineSweepAxis{});
}

// Bare bounds are in the unit the line writes the key in: the fibre's speed
// is "66 m/min", so 60:70 are 60 and 70 m/min (1 and 7/6 m/s), not m/s.
TEST(LineSweepBareBounds, TakeTheUnitTheLineWritesTheKeyIn)
{
    const TLine line = FibreLine();
    ASSERT_EQ(line.Wire.Speed.Unit, &Units::MetrePerMinute);
    const TLineSweepAxis speed = Axis("wire.speed=60:70:2", line);
    ASSERT_EQ(speed.Values.size(), 2u);
    EXPECT_EQ(speed.BareUnit, &Units::MetrePerMinute);
    EXPECT_EQ(speed.Values[0].Unit, &Units::MetrePerMinute);
    EXPECT_DOUBLE_EQ(speed.Values[0].Si, 1.0);
    EXPECT_DOUBLE_EQ(speed.Values[1].Si, 70.0 / 60.0);

    // Bounds with a unit keep it, and say nothing was taken.
    const TLineSweepAxis written = Axis("wire.speed=1 m/s:2 m/s:2", line);
    EXPECT_EQ(written.BareUnit, nullptr);
    EXPECT_EQ(written.Values[1].Unit, &Units::MetrePerSecond);

    // A line in m/s takes bare bounds in m/s.
    TLine inSeconds = line;
    inSeconds.Wire.Speed = QuantityIn(1.1, Units::MetrePerSecond);
    EXPECT_DOUBLE_EQ(Axis("wire.speed=60:70:2", inSeconds).Values[0].Si, 60.0);

    // A key the file gives in millimetres: 0.1 is 0.1 mm.
    EXPECT_DOUBLE_EQ(Axis("wire.diameter=0.1:0.2:2", line).Values[0].Si, 0.0001);
}

// The refusal lists every key a sweep varies, as the key rows give them:
// the emissivity among them.
TEST(LineSweepKeys, TheMessageListsEverySweepableKey)
{
    std::string error;
    EXPECT_FALSE(ReadLineSweep("zone.nowhere.length=1:2:2", FibreLine(), error));
    for (const TLineKey& key : LineKeys()) {
        const std::string listed = std::string(TableName(key.Table)) + "." +
                                   (key.Table == TLineTable::Zone || key.Table == TLineTable::Layer ? "NAME." : "") +
                                   key.Name;
        EXPECT_EQ(error.find(listed) != std::string::npos, SweepVaries(key)) << listed;
    }
    EXPECT_NE(error.find("zone.NAME.emissivity"), std::string::npos);
    EXPECT_EQ(error.find("latent_heat"), std::string::npos);
}

// Each answer a map may show, against the march, the crossing and the solve
// of the same line worked out without the sweep.
TEST(LineSweepAnswers, AreTheAnswersOfTheLineAtThePoint)
{
    TLineSweepRequest request;
    request.Base = FibreLine();
    request.Axes = {Axis("wire.speed=60 m/min:120 m/min:2", request.Base)};
    request.Target = 30.0;
    TLineSolveRequest solve;
    solve.Unknown = TLineUnknown::ZoneLength;
    solve.Zone = 1;
    solve.Target = 30.0;
    request.Solve = solve;
    request.Threads = 2;
    std::vector<TLineSweepPoint> points;
    RunLineSweep(request, [&](std::size_t, const TLineSweepPoint& point) { points.push_back(point); });
    ASSERT_EQ(points.size(), 2u);
    for (std::size_t index = 0; index < points.size(); ++index) {
        SCOPED_TRACE(index);
        const TLine line = LineSweepLine(request, index);
        const TLineResult result = MarchLine(line);
        const std::vector<TLineZoneEnd> ends = ZoneEndsOf(line, result);
        ASSERT_EQ(points[index].ZoneEndMeans.size(), 3u);
        EXPECT_EQ(LineSweepAnswerValue(request, points[index], {TLineSweepAnswer::ZoneEndMean, 1}), ends[1].Row->Mean);
        EXPECT_EQ(LineSweepAnswerValue(request, points[index], {}), result.Rows.back().Mean);
        const TLineCrossing crossing = LineCrossing(line, result, TLineQuantity::Mean, 30.0);
        ASSERT_TRUE(crossing.Reached);
        EXPECT_EQ(LineSweepAnswerValue(request, points[index], {TLineSweepAnswer::TargetPosition}), crossing.Z);
        const TLineSolve solved = SolveLine(line, solve);
        ASSERT_EQ(solved.Outcome, TLineSolveOutcome::Found);
        EXPECT_EQ(LineSweepAnswerValue(request, points[index], {TLineSweepAnswer::Solved}),
                  LengthAsShown(solved.Value));
    }
    EXPECT_EQ(LineSweepAnswerTitle(request, {TLineSweepAnswer::ZoneEndMean, 1}),
              "Mean at the end of zone 2 \"trough\" (\u00B0C)");
    EXPECT_EQ(LineSweepAnswerTitle(request, {TLineSweepAnswer::Solved}), "Shortest zone 2 \"trough\" (m)");

    // A sweep without a target or a solve cannot give those answers, and says so.
    request.Target.reset();
    request.Solve.reset();
    EXPECT_TRUE(LineSweepAnswerMissing(request, {TLineSweepAnswer::TargetPosition}));
    EXPECT_TRUE(LineSweepAnswerMissing(request, {TLineSweepAnswer::Solved}));
    EXPECT_TRUE(LineSweepAnswerMissing(request, {TLineSweepAnswer::ZoneEndMean, 3}));
    EXPECT_FALSE(LineSweepAnswerMissing(request, {TLineSweepAnswer::ZoneEndMean, 2}));
    EXPECT_TRUE(std::isnan(LineSweepAnswerValue(request, points[0], {TLineSweepAnswer::TargetPosition})));
}

// A stopped sweep's CSV ends in a row as wide as the header whose note says
// it was cancelled.
TEST(LineSweepCancelledCsv, EndsInARowThatSaysSo)
{
    TLineSweepRequest request;
    request.Base = FibreLine();
    request.Axes = {Axis("wire.speed=60:120:3", request.Base), Axis("zone.2.length=0.5:1.5:2", request.Base)};
    for (const bool target : {false, true}) {
        request.Target = target ? std::optional(40.0) : std::nullopt;
        const std::string header = LineSweepCsvHeader(request);
        const std::string row = LineSweepCsvCancelled(request, 2);
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count(header.begin(), header.end(), ','));
        EXPECT_EQ(row.substr(row.rfind(',') + 1), "cancelled: 2 of 6 points");
    }
}

// The fastest speed in the line's own speed unit: m/s for a line in m/s,
// and the figure rounded down in that unit.
TEST(LineSolveSpeedUnit, IsTheLinesOwn)
{
    TLine line = FibreLine();
    TLineSolveRequest request;
    request.Target = 40.0;
    TLineSolve solve;
    solve.Outcome = TLineSolveOutcome::Found;
    solve.Value = 8.37;
    solve.Other = 8.38;
    const std::string perMinute = LineSolveText(line, request, solve, '.');
    EXPECT_NE(perMinute.find(": 502.2 m/min; at 502.8 m/min it does not"), std::string::npos) << perMinute;
    line.Wire.Speed = QuantityIn(1.1, Units::MetrePerSecond);
    const std::string perSecond = LineSolveText(line, request, solve, '.');
    EXPECT_NE(perSecond.find(": 8.37 m/s; at 8.38 m/s it does not"), std::string::npos) << perSecond;
    EXPECT_EQ(SolvedValueAsShown(request, solve, LineSpeedUnit(line))->Unit, &Units::MetrePerSecond);
}

} // namespace
