// The heat left at each zone's end and the melt, as `--line` prints them:
// after the zones' ends and before their balances, on standard error with
// the table on standard output.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/TextLines.h"

namespace {

class ZoneEndHeatCliTest : public CliHarness {};

// True when text begins with start: rfind from position 0 can only match there.
bool Starts(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// Where each kind of line stands among the answers.
struct TOrder {
    // How many lines of each kind were seen.
    int ZoneEnds = 0, Heat = 0, Molten = 0, Solidified = 0;
    // Stays true only while no kind of line appears after a kind that should come later.
    bool InOrder = true;
};

// Gives each kind a stage: zone ends 0, heat 1, melt 2, solidified 3, balances 4. InOrder is
// cleared whenever a line's stage falls below the one before it. End, heat, zone gives 0, 1, 4 and
// stays in order, while a heat line after a balance gives 1 after 4 and fails. Lines of no kind
// are skipped.
TOrder OrderOf(const std::string& text)
{
    TOrder order;
    int stage = 0;
    auto at = [&](int now) {
        order.InOrder = order.InOrder && now >= stage;
        stage = now;
    };
    for (const std::string& line : SplitLines(text, "\n")) {
        if (Starts(line, "end of zone ")) {
            at(0);
            ++order.ZoneEnds;
        } else if (Starts(line, "heat left at the end of ")) {
            at(1);
            ++order.Heat;
        } else if (Starts(line, "still above the solidus at the end of ")) {
            at(2);
            ++order.Molten;
        } else if (Starts(line, "the whole section is below its solidus from ")) {
            at(3);
            ++order.Solidified;
        } else if (Starts(line, "zone ")) {
            at(4);
        }
    }
    return order;
}

TEST_F(ZoneEndHeatCliTest, ThePipeGetsEveryZonesHeatAndMeltAfterItsEnds)
{
    const CliResult result = Run({"--line=" + ExampleLinePath("pipe-110-sdr11.line").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TOrder order = OrderOf(result.out);
    // Six zones: each gets its end, its heat line and its melt line, and the whole section
    // solidifies once.
    EXPECT_EQ(order.ZoneEnds, 6);
    EXPECT_EQ(order.Heat, 6);
    EXPECT_EQ(order.Molten, 6);
    EXPECT_EQ(order.Solidified, 1);
    EXPECT_TRUE(order.InOrder) << result.out;
}

TEST_F(ZoneEndHeatCliTest, WithTheTableOnStandardOutputTheyGoToStandardError)
{
    const CliResult result = Run({"--line=" + ExampleLinePath("pe-monofilament").string(), "--csv=-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TOrder order = OrderOf(result.err);
    EXPECT_EQ(order.Heat, 2);
    EXPECT_EQ(order.Molten, 2);
    EXPECT_TRUE(order.InOrder) << result.err;
    // With --csv=- standard output holds only the table.
    EXPECT_EQ(result.out.find("heat left"), std::string::npos);
}

TEST_F(ZoneEndHeatCliTest, APlainSolidWithoutLatentHeatGetsNone)
{
    const CliResult result = Run({"--line=" + FibreLinePath().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TOrder order = OrderOf(result.out);
    EXPECT_EQ(order.ZoneEnds, 3);
    EXPECT_EQ(order.Heat + order.Molten + order.Solidified, 0);
}

} // namespace
