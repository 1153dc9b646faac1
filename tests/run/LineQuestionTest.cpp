#include "run/LineQuestion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "calc/ExactSolution.h"
#include "line/Units.h"
#include "run/LineAnswerText.h"
#include "tests/support/FibreLine.h"
#include "tests/support/LineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The window's defaults as a one-zone line of constant properties (0.142 mm
// at 66 m/min, 190 C into 28 C over 200 cm), with calc's single-zone series
// of the same conditions as the reference: a series of its own, in cm.
struct DefaultLine {
    TInputConditions conditions = DefaultConditions("unused");
    TLine line = WindowLine(conditions, TScheme::Accurate);
    TExactSolution exact{conditions};
};

// The number that text writes right after marker, read as the C++ library
// reads it whatever the locale; NaN when there is none.
double NumberAfter(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return std::nan("");
    const char* first = text.data() + at + marker.size();
    double value = 0.0;
    const auto [end, status] = std::from_chars(first, text.data() + text.size(), value);
    return status == std::errc() && end != first ? value : std::nan("");
}

// One unit in the fourth significant figure of value: the step of the
// figures a solved value is shown with.
double LastFigure(double value) { return std::pow(10.0, std::floor(std::log10(value)) - 3); }

// Whether the mean reaches 60 C within the line (by the end of zone 0 when
// byFirstZoneEnd), by a march of the line as it stands.
bool MeanReaches60(const TLine& line, bool byFirstZoneEnd)
{
    const TLineCrossing crossing = LineCrossing(line, MarchLine(line), TLineQuantity::Mean, 60.0);
    return crossing.Reached && (!byFirstZoneEnd || crossing.Zone == 0);
}

// The mean to reach 60 C (or target) by the speed or by the first zone's length.
TLineSolveRequest Solving(TLineUnknown unknown, double target = 60.0)
{
    return {unknown, 0, TLineQuantity::Mean, target, 0.001};
}

} // namespace

// Where each quantity reaches 60 C, against calc's single-zone series: the
// crossings, and the figure each text states.
TEST(LineQuestion, CrossingsAndTheirTextsAgreeWithTheSingleZoneSeries)
{
    DefaultLine d;
    TLineQuery query;
    query.Target = 60.0;
    const TLineReply reply = AnswerLine(d.line, query, '.');
    ASSERT_FALSE(reply.Failure);
    ASSERT_EQ(reply.CrossingTexts.size(), LineQuantities.size());
    for (std::size_t k = 0; k < LineQuantities.size(); ++k) {
        const TLineQuantity quantity = LineQuantities[k];
        SCOPED_TRACE(LineQuantityName(quantity));
        const TLineCrossing& crossing = reply.Crossings[static_cast<std::size_t>(quantity)];
        const TTargetCrossing exact = d.exact.Crossing(ExactQuantity(quantity), 60.0);
        ASSERT_TRUE(crossing.Reached && exact.Reached);
        // The curves fall by about 3 C per cm near 60 C: the 0.01 K
        // tolerance is 0.0033 cm, the interpolation between steps less.
        EXPECT_NEAR(crossing.Z * 100.0, exact.Z, 0.01);
        EXPECT_EQ(crossing.Zone, 0);
        const std::string& text = reply.CrossingTexts[k];
        EXPECT_EQ(text.rfind(std::string(LineQuantityName(quantity)) + " reaches 60 \u00B0C", 0), 0u) << text;
        // Four figures of metres: within half of the last of them, and the tolerance.
        EXPECT_NEAR(NumberAfter(text, "at z = "), exact.Z / 100.0, 0.00005 + 0.0001) << text;
        EXPECT_NEAR(NumberAfter(text, ", t = "), exact.Time, 0.00005 + 0.0001) << text;
    }

    // Below the 28 C surroundings: never reached, and the text says within what.
    query.Target = 20.0;
    const TLineReply below = AnswerLine(d.line, query, '.');
    EXPECT_FALSE(below.Crossings[static_cast<std::size_t>(TLineQuantity::Mean)].Reached);
    EXPECT_EQ(below.CrossingTexts.front(), "mean does not reach 20 \u00B0C within the line (2.000 m)");
}

// The exact curves and the rows beside the march, on the one-zone line and
// on the same line cut in two identical zones at a point no even step hits:
// each value is calc's single-zone series at its z, and the curves run from
// the start to the line's end through each zone's end.
TEST(LineQuestion, ExactCurvesAndRowsAreTheSingleZoneSeries)
{
    DefaultLine d;
    for (const double cut : {1.0, 0.3183}) {
        const TLine line = cut < 1.0 ? SplitZone(d.line, cut) : d.line;
        SCOPED_TRACE(line.Zones.size());
        TLineQuery query;
        query.Exact = {true, true};
        const TLineReply reply = AnswerLine(line, query, '.');
        ASSERT_FALSE(reply.Failure || reply.NoExact || reply.ExactFault);
        EXPECT_TRUE(reply.ExactNotShown.empty());

        const TLineCurve& mean = reply.ExactCurves.Mean;
        ASSERT_EQ(reply.ExactCurves.Axis.size(), mean.size());
        ASSERT_EQ(reply.ExactCurves.Surface.size(), mean.size());
        // 201 even points and the cut (the line's end is the 201st).
        ASSERT_EQ(mean.size(), cut < 1.0 ? 202u : 201u);
        EXPECT_EQ(mean.front().first, 0.0);
        EXPECT_EQ(mean.back().first, ZoneEnds(line).back());
        if (cut < 1.0) {
            bool cutAmong = false;
            for (const auto& point : mean)
                cutAmong = cutAmong || point.first == ZoneEnds(line).front();
            EXPECT_TRUE(cutAmong);
        }
        for (std::size_t k = 0; k < mean.size(); ++k) {
            if (k > 0) {
                EXPECT_LT(mean[k - 1].first, mean[k].first);
            }
            const TExactValues exact = d.exact.At(mean[k].first * 100.0);
            ASSERT_TRUE(exact.Converged);
            EXPECT_NEAR(reply.ExactCurves.Axis[k].second, exact.Axis, 1e-9) << mean[k].first;
            EXPECT_NEAR(reply.ExactCurves.Surface[k].second, exact.Surface, 1e-9) << mean[k].first;
            EXPECT_NEAR(mean[k].second, exact.Mean, 1e-9) << mean[k].first;
        }

        ASSERT_EQ(reply.ExactRows.size(), reply.Result.Rows.size());
        for (std::size_t r = 0; r < reply.ExactRows.size(); ++r) {
            const TExactValues exact = d.exact.At(reply.Result.Rows[r].Z * 100.0);
            EXPECT_NEAR(reply.ExactRows[r].Mean - KelvinAtZeroCelsius, exact.Mean, 1e-9);
        }
        // A heading, the columns' titles, a line per row.
        EXPECT_EQ(reply.ExactTable.size(), reply.Result.Rows.size() + 2);
    }
}

// A length whose 200th parts add up past it: the last even point would lie
// beyond the line, where the series refuses to go. The curves end on the line's end.
TEST(LineQuestion, ExactCurvesEndOnTheLineWhereTheEvenStepsOvershoot)
{
    DefaultLine d;
    double length = 2.0;
    while (!(length * 200 / 200 > length))
        length = std::nextafter(length + 0.0001, 3.0);
    SCOPED_TRACE(length);
    d.line.Zones.front().Length = QuantityFromSi(length, TQuantityKind::Length);
    TLineQuery query;
    query.Exact.Curves = true;
    const TLineReply reply = AnswerLine(d.line, query, '.');
    ASSERT_FALSE(reply.ExactFault) << *reply.ExactFault;
    ASSERT_FALSE(reply.ExactCurves.Mean.empty());
    EXPECT_EQ(reply.ExactCurves.Mean.back().first, length);
    EXPECT_EQ(reply.ExactCurves.Mean.size(), 201u);
}

// A radiating zone: the series does not apply, the reason is given whether
// the series was asked for or not, and the tool's sentence only when asked.
TEST(LineQuestion, ExactSeriesBeyondConstantConvectionIsNotShownWithTheReason)
{
    TLine line = FibreLine();
    line.Zones[2].Emissivity = QuantityFromSi(0.8, TQuantityKind::Emissivity);
    for (const bool asked : {false, true}) {
        TLineQuery query;
        query.Exact = {asked, asked};
        const TLineReply reply = AnswerLine(line, query, '.');
        ASSERT_TRUE(reply.NoExact);
        EXPECT_NE(reply.NoExact->find("emissivity 0.8"), std::string::npos) << *reply.NoExact;
        EXPECT_TRUE(reply.ExactRows.empty() && reply.ExactCurves.Mean.empty() && reply.ExactTable.empty());
        EXPECT_EQ(reply.ExactNotShown.empty(), !asked);
        if (asked) {
            EXPECT_EQ(reply.ExactNotShown, "exact series not shown: it holds for constant properties and convection "
                                           "at a constant coefficient, and " +
                                               *reply.NoExact);
        }
    }
}

// The classic scheme with more rows than it may hold raises inside the
// march: the answers and the solve come back as values that say why, and
// the solve's text names no speed (none was marched to the end).
TEST(LineQuestion, AMarchThatRaisesIsAFailureWithItsReason)
{
    DefaultLine d;
    d.line.Solver.Scheme = TScheme::Classic;
    d.line.Solver.Increment = In(0.0005, TQuantityKind::Length, "cm"); // 400000 rows of 200 cm
    ASSERT_FALSE(CheckLine(d.line));
    const TLineReply reply = AnswerLine(d.line, {}, '.');
    ASSERT_TRUE(reply.Failure);
    EXPECT_EQ(*reply.Failure, "The line's march failed: The march holds at most 200001 rows");
    EXPECT_TRUE(reply.Accuracy.empty() && reply.Result.Rows.empty());

    const TLineSolveReply solve = SolveLineQuestion(d.line, Solving(TLineUnknown::Speed), '.');
    ASSERT_TRUE(solve.Fault);
    EXPECT_EQ(*solve.Fault, "The march holds at most 200001 rows");
    EXPECT_EQ(solve.Solve.Outcome, TLineSolveOutcome::MarchFailed);
    EXPECT_EQ(solve.Text, "no answer: the march could not be brought within the tolerance of 0.01 K");
    EXPECT_FALSE(solve.Shown);
}

// A failed solve names the speed it ran, or none: the window's solve, when
// the march raises, has only the outcome (no probe, no value); a tolerance
// beyond the bounded work fails at the line's own 66 m/min.
TEST(LineQuestion, AFailedSolveNamesOnlyASpeedItRan)
{
    DefaultLine d;
    const TLineSolveRequest request = Solving(TLineUnknown::Speed);
    TLineSolve raised;
    raised.Outcome = TLineSolveOutcome::MarchFailed;
    EXPECT_EQ(LineSolveText(d.line, request, raised, '.'),
              "no answer: the march could not be brought within the tolerance of 0.01 K");

    TLine strict = d.line;
    strict.Solver.Tolerance = 1e-9;
    strict.Zones.front().Length = In(2.0, TQuantityKind::Length, "cm"); // a short line: the bounded work comes soon
    const TLineSolveReply failed = SolveLineQuestion(strict, Solving(TLineUnknown::Speed, 189.0), '.');
    ASSERT_EQ(failed.Solve.Outcome, TLineSolveOutcome::MarchFailed);
    EXPECT_FALSE(failed.Fault);
    const std::string expected =
        "no answer: the march at 66 m/min could not be brought within the tolerance of 1e-09 K; 1 answered marches";
    EXPECT_EQ(failed.Text.rfind(expected, 0), 0u) << failed.Text;
}

// The solved speed and zone length as shown: the figure the text states,
// rounded the safe way from the value found (down for a speed, up for a
// length, by less than a unit of the fourth figure), near calc's closed
// forms, and still reaching the target when set in the line.
TEST(LineQuestion, SolvedValuesAsShownAreTheFiguresShownAndStillReach)
{
    DefaultLine d;
    {
        const std::optional<double> exact = d.exact.FastestSpeed(TargetQuantity::Mean, 60.0); // m/min
        ASSERT_TRUE(exact);
        const TLineSolveReply reply = SolveLineQuestion(d.line, Solving(TLineUnknown::Speed), '.');
        ASSERT_EQ(reply.Solve.Outcome, TLineSolveOutcome::Found);
        ASSERT_TRUE(reply.Shown);
        EXPECT_EQ(reply.Shown->Unit, FindUnit(TQuantityKind::Speed, "m/min"));
        const double shown = reply.Shown->Number;
        const double found = reply.Solve.Value * 60.0; // m/min
        EXPECT_EQ(NumberAfter(reply.Text, "within the line: "), shown) << reply.Text;
        EXPECT_LE(shown, found);
        EXPECT_GT(shown, found - LastFigure(found));
        EXPECT_NEAR(shown, *exact, *exact * 0.002 + LastFigure(found));
        TLine applied = d.line;
        applied.Wire.Speed = *reply.Shown;
        EXPECT_TRUE(MeanReaches60(applied, false));
    }
    {
        const TTargetCrossing exact = d.exact.Crossing(TargetQuantity::Mean, 60.0); // cm
        ASSERT_TRUE(exact.Reached);
        const TLineSolveReply reply = SolveLineQuestion(d.line, Solving(TLineUnknown::ZoneLength), '.');
        ASSERT_EQ(reply.Solve.Outcome, TLineSolveOutcome::Found);
        ASSERT_TRUE(reply.Shown);
        EXPECT_EQ(reply.Shown->Unit, &NumberUnit(TQuantityKind::Length));
        const double shown = reply.Shown->Number;
        EXPECT_EQ(NumberAfter(reply.Text, "by its end: "), shown) << reply.Text;
        EXPECT_GE(shown, reply.Solve.Value);
        EXPECT_LT(shown, reply.Solve.Value + LastFigure(reply.Solve.Value));
        EXPECT_NEAR(shown, exact.Z / 100.0, exact.Z / 100.0 * 0.002 + LastFigure(shown));
        TLine applied = d.line;
        applied.Zones.front().Length = *reply.Shown;
        EXPECT_TRUE(MeanReaches60(applied, true));
    }
}

// Rounded by hand: four significant figures, up for a length, down for a
// speed (in m/min); a value already on a figure stays; what is not positive
// and finite is returned as it is.
TEST(LineQuestion, ShownValuesRoundAsTheirTextsSay)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double value, length, speed; // m or m/min in; LengthAsShown, SpeedAsShown out
    } cases[] = {{1.2341, 1.235, 1.234},  {1.234, 1.234, 1.234},  {0.012345, 0.01235, 0.01234},
                 {999.91, 1000.0, 999.9}, {502.29, 502.3, 502.2}, {60.0, 60.0, 60.0},
                 {0.0, 0.0, 0.0},         {-2.5, -2.5, -2.5},     {infinity, infinity, infinity}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(LengthAsShown(c.value), c.length);
        EXPECT_DOUBLE_EQ(SpeedAsShown(c.value / 60.0), c.speed);
    }
    // Not Found: nothing to apply.
    TLineSolve never;
    never.Outcome = TLineSolveOutcome::NeverReached;
    never.Value = 1.0;
    EXPECT_FALSE(SolvedValueAsShown({}, never));
}

// A cancel flag already set: the march stops and nothing is answered.
TEST(LineQuestion, ACancelledQuestionAnswersNothing)
{
    DefaultLine d;
    const std::atomic<bool> cancel{true};
    TLineQuery query;
    query.Target = 60.0;
    query.Exact.Curves = true;
    const TLineReply reply = AnswerLine(d.line, query, '.', &cancel);
    EXPECT_TRUE(reply.Cancelled);
    EXPECT_FALSE(reply.Failure);
    EXPECT_TRUE(reply.Accuracy.empty() && reply.CrossingTexts.empty() && reply.ExactCurves.Mean.empty());
}
