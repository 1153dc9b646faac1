// vorelda-cli --line FILE --measured M.csv --fit KEY with the answers'
// options: the fit, then the fitted line's answers with the fit's
// uncertainty and that of other inputs, the check beside them; a fitted
// value given an uncertainty of its own refused before anything runs.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/TextLines.h"

namespace {

namespace fs = std::filesystem;

const fs::path Fibre = FibreLinePath();
// VORELDA_SOURCE roots the path to the measured temperatures the fit uses.
const fs::path Measured = fs::path(VORELDA_SOURCE) / "docs" / "lines" / "fibre-measured.csv";

class FitAnswersCliTest : public CliHarness {};

// True when any line starts with start; rfind at position 0 is a prefix test.
bool Has(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// Two heat transfer coefficients are fitted; then the answers for a 30 °C target carry the fit's
// uncertainty and the ±1 of wire.speed, checked by 16 Monte Carlo draws.
TEST_F(FitAnswersCliTest, FitsThenAnswersWithTheFitsUncertaintyAndTheOthers)
{
    const CliResult result =
        Run({"--line=" + Fibre.string(), "--measured=" + Measured.string(), "--fit=zone.1.heat_transfer_coefficient",
             "--fit=zone.trough.heat_transfer_coefficient", "--target=30", "--uncertain=wire.speed=\u00B11",
             "--monte-carlo=16"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out, "\n");
    // The fit as without the answers, first.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Fitted to 9 measurements:");
    // The fit's own output, including its "Marches: " line, must come before the heading of the
    // answers.
    const auto answers = std::find(lines.begin(), lines.end(), "Answers of the fitted line:");
    ASSERT_NE(answers, lines.end()) << result.out;
    EXPECT_TRUE(std::any_of(lines.begin(), answers, [](const std::string& l) { return l.rfind("Marches: ", 0) == 0; }));
    // The fitted values with their standard errors and their correlation, then the other input.
    EXPECT_TRUE(Has(lines, "  zone.1.heat_transfer_coefficient = 18.06 \u00B1 0.085 W/(m\u00B2\u00B7K)")) << result.out;
    EXPECT_TRUE(Has(lines, "  zone.trough.heat_transfer_coefficient = 798.5")) << result.out;
    EXPECT_TRUE(Has(lines, "  correlation of zone.1.heat_transfer_coefficient and "
                           "zone.trough.heat_transfer_coefficient: -0.05"))
        << result.out;
    EXPECT_TRUE(Has(lines, "  wire.speed = 66 \u00B1 1.0 m/min")) << result.out;
    EXPECT_TRUE(Has(lines, "mean reaches 30 \u00B0C at z = 0.75")) << result.out;
    // Without --seed the draws use seed 1.
    EXPECT_TRUE(Has(lines, "Monte Carlo check: 16 draws (seed 1)")) << result.out;
}

// Each case must exit 1 and print nothing on standard output.
TEST_F(FitAnswersCliTest, RefusesWhatDoesNotGoWithAFit)
{
    const std::string line = "--line=" + Fibre.string();
    const std::string measured = "--measured=" + Measured.string();
    const std::string fit = "--fit=zone.trough.heat_transfer_coefficient";
    // zone.2 and zone.trough name the same zone, so an uncertainty on zone.2's coefficient is
    // refused because --fit already covers that value.
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Error;
    } cases[] = {
        {{line, measured, fit, "--uncertain=zone.2.heat_transfer_coefficient=\u00B110%"},
         "--uncertain zone.2.heat_transfer_coefficient: \"zone.2.heat_transfer_coefficient\" is fitted (--fit "
         "zone.trough.heat_transfer_coefficient): its uncertainty is the fit's, from the measurements\n"},
        {{line, measured, fit, "--solve=speed"}, "--solve speed needs --target\n"},
        {{line, measured, fit, "--target=30", "--solve=length:bath"}, "--solve length:bath: no zone \"bath\"\n"},
        {{line, measured, fit, "--seed=3"}, "--seed needs --monte-carlo\n"},
        {{line, measured, fit, "--target=30", "--csv=-"}, "--csv does not apply to --fit\n"},
    };
    for (const TCase& c : cases) {
        const CliResult result = Run(c.Arguments);
        EXPECT_EQ(result.exitCode, 1) << c.Error;
        EXPECT_EQ(result.err, c.Error);
        EXPECT_EQ(result.out, "") << c.Error;
    }
}

} // namespace
