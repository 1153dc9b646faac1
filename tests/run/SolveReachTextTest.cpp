// The answer of a solve refused at once, as every client shows it: the
// target, why no speed or length reaches it, and that nothing was marched.

#include <string>

#include <gtest/gtest.h>

#include "run/LineQuestion.h"
#include "tests/support/FibreLine.h"

// The fibre enters at 190 C; its zones' ambients are 28, 20 and 25 C.
TEST(SolveReachText, NamesTheBoundForASpeedAndALength)
{
    struct Case {
        TLineSolveRequest Request;
        std::string Text;
    };
    const Case cases[] = {
        {{TLineUnknown::Speed, 0, TLineQuantity::Mean, 10.0, 0.001},
         "the mean cannot reach 10 \u00B0C within the line at any speed: it stays at or above 20 \u00B0C, the lowest "
         "of its initial temperature and the ambient and surroundings temperatures of the zones; no march was run"},
        {{TLineUnknown::ZoneLength, 0, TLineQuantity::Axis, 25.0, 0.001},
         "the axis cannot reach 25 \u00B0C by the end of zone 1 \"air gap\" at any length: it stays at or above 28 "
         "\u00B0C, the lowest of its initial temperature and the ambient and surroundings temperatures of the zones "
         "up to it; no march was run"},
        {{TLineUnknown::Speed, 0, TLineQuantity::Surface, 200.5, 0.001},
         "the surface cannot reach 200,5 \u00B0C within the line at any speed: it stays at or below 190 \u00B0C, the "
         "highest of its initial temperature and the ambient and surroundings temperatures of the zones; no march "
         "was run"},
    };
    for (const Case& c : cases) {
        const TLineSolveReply reply = SolveLineQuestion(FibreLine(), c.Request, ',');
        EXPECT_EQ(reply.Text, c.Text);
        EXPECT_EQ(reply.Solve.Outcome, TLineSolveOutcome::NeverReached);
        EXPECT_EQ(reply.Solve.Runs, 0);
        EXPECT_FALSE(reply.Shown);
        EXPECT_FALSE(reply.Fault);
    }
}
