// vorelda-cli --line with uncertain inputs: the answers as without them,
// then each with its standard uncertainty; the file's [uncertainty] table;
// the options' refusals.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/ExampleLines.h"

namespace {

namespace fs = std::filesystem;

// True when part occurs anywhere in text; an empty part always counts as found.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The example fibre line, used as it is or as the base of WithTable's file.
const fs::path Fibre = FibreLinePath();

class UncertaintyCliTest : public CliHarness {
protected:
    // Copies the fibre file's bytes verbatim and appends an [uncertainty] table after a newline,
    // which keeps the header off the file's last line if that line has no newline. The result is
    // written as line.toml in the scratch folder, and each call overwrites that same file.
    fs::path WithTable(const std::string& table)
    {
        std::ifstream in(Fibre, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const fs::path path = folder_ / "line.toml";
        std::ofstream(path, std::ios::binary) << text << "\n[uncertainty]\n" << table;
        return path;
    }
};

TEST_F(UncertaintyCliTest, TheAnswersComeFirstAsWithoutUncertainty)
{
    const CliResult plain = Run({"--line=" + Fibre.string(), "--target=30"});
    const CliResult uncertain =
        Run({"--line=" + Fibre.string(), "--target=30", "--uncertain=zone.trough.heat_transfer_coefficient=\u00B120%"});
    ASSERT_EQ(uncertain.exitCode, 0) << uncertain.err;
    // Comparing the first plain.out.size() characters requires the plain output to be an exact
    // prefix, so the uncertainty lines may only follow it.
    EXPECT_EQ(uncertain.out.substr(0, plain.out.size()), plain.out);
    // ±20% of the trough's 800 W/(m²·K) is 160.
    EXPECT_TRUE(
        Contains(uncertain.out, "  zone.trough.heat_transfer_coefficient = 800 \u00B1 160 W/(m\u00B2\u00B7K) (20 %)"))
        << uncertain.out;
    EXPECT_TRUE(Contains(uncertain.out, "mean reaches 30 \u00B0C at z = 0.757 \u00B1 0.047 m, in zone 2 \"trough\""))
        << uncertain.out;
}

TEST_F(UncertaintyCliTest, TheFilesTableAndAnOptionOfTheSameKeyReplacingIt)
{
    // The same ±20% given in the file must give the same answer that the option gave in the test
    // above.
    const fs::path line = WithTable("\"zone.trough.heat_transfer_coefficient\" = \"\u00B120%\"\n");
    const CliResult fromFile = Run({"--line=" + line.string(), "--target=30"});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_TRUE(Contains(fromFile.out, "at z = 0.757 \u00B1 0.047 m")) << fromFile.out;
    // zone.2 names the trough by its number, so this option replaces the file's entry for the same
    // key; "+-" is taken for "±".
    const CliResult replaced =
        Run({"--line=" + line.string(), "--target=30", "--uncertain=zone.2.heat_transfer_coefficient=+-10%"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    // ±10% of 800 is 80, and no trace of the file's 20% may remain.
    EXPECT_TRUE(Contains(replaced.out, "800 \u00B1 80 W/(m\u00B2\u00B7K) (10 %)")) << replaced.out;
    EXPECT_FALSE(Contains(replaced.out, "(20 %)")) << replaced.out;
    // Beside a sweep the table is left unused, and the sweep is as it was.
    const CliResult sweep = Run({"--line=" + line.string(), "--sweep=wire.speed=60:70:2"});
    EXPECT_EQ(sweep.exitCode, 0) << sweep.err;
    EXPECT_EQ(sweep.out, Run({"--line=" + Fibre.string(), "--sweep=wire.speed=60:70:2"}).out);
}

TEST_F(UncertaintyCliTest, ABadEntryOfTheTableRefusesTheFileAtItsPlace)
{
    // "1%" lacks the ± sign, so the file itself is refused, with exit code 2.
    const fs::path line = WithTable("\"wire.speed\" = \"1%\"\n");
    const CliResult result = Run({"--line=" + line.string()});
    EXPECT_EQ(result.exitCode, 2);
    // The place is a row and column of the written file. Column 16 is where the value starts after
    // "wire.speed" = (12 + 3 characters), and the row moves with the length of the fibre file.
    EXPECT_TRUE(Contains(result.err, "line.toml:34:16: [uncertainty] \"wire.speed\": expected \u00B1X% or \u00B1VALUE"))
        << result.err;
}

TEST_F(UncertaintyCliTest, MalformedOptionsAreRefusedWithTheirMessage)
{
    const std::string line = "--line=" + Fibre.string();
    // Pairs the arguments with a part of the message they must produce.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The cases cover the option's form, an unknown key, a wrong unit, options uncertainty cannot
    // stand beside, the Monte Carlo draw count and seed, a missing --line, and the solved-for
    // quantity.
    const std::vector<Case> cases = {
        {{line, "--uncertain=wire.speed"}, "--uncertain wire.speed: expected KEY=\u00B1X% or KEY=\u00B1VALUE"},
        {{line, "--uncertain=wire.speed=5%"}, "--uncertain wire.speed=5%: expected \u00B1X% or \u00B1VALUE"},
        {{line, "--uncertain=wire.colour=\u00B15%"}, "\"wire.colour\" is not a quantity of the line"},
        {{line, "--uncertain=wire.speed=\u00B15 kg"}, "--uncertain wire.speed=\u00B15 kg: expected a speed"},
        {{line, "--uncertain=wire.speed=\u00B15%", "--sweep=wire.diameter=0.1:0.2:2"},
         "they do not apply to --sweep, --csv or --plot"},
        {{line, "--uncertain=wire.speed=\u00B15%", "--monte-carlo=1"},
         "--monte-carlo 1: expected a whole number of draws from 2 to 100000"},
        {{line, "--uncertain=wire.speed=\u00B15%", "--seed=3"}, "--seed needs --monte-carlo"},
        {{line, "--uncertain=wire.speed=\u00B15%", "--monte-carlo=10", "--seed=x"},
         "--seed x: expected a whole number from 0"},
        {{line, "--monte-carlo=10"}, "--monte-carlo needs an uncertain input"},
        {{"--uncertain=wire.speed=\u00B15%"}, "--uncertain, --monte-carlo and --seed need --line"},
        {{line, "--target=40", "--solve=speed", "--uncertain=wire.speed=\u00B15%"},
         "\"wire.speed\" is what --solve finds: it takes no uncertainty"},
    };
    for (const Case& c : cases) {
        const CliResult result = Run(c.arguments);
        // Only a non-zero exit is required, not a particular code, and the message only needs to
        // appear somewhere within standard error.
        EXPECT_NE(result.exitCode, 0) << c.message;
        EXPECT_TRUE(Contains(result.err, c.message)) << c.message << "\n" << result.err;
    }
}

TEST_F(UncertaintyCliTest, MonteCarloGivesTheRangesBesideTheLinearUncertainty)
{
    // 200 draws seeded with 2, around the shortest trough length that --solve finds.
    const CliResult result =
        Run({"--line=" + Fibre.string(), "--target=30", "--solve=length:trough",
             "--uncertain=zone.trough.heat_transfer_coefficient=\u00B15%", "--monte-carlo=200", "--seed=2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "Monte Carlo check: 200 draws (seed 2)")) << result.out;
    EXPECT_TRUE(
        Contains(result.out, "  shortest length of zone 2 \"trough\" for the mean to reach 30 \u00B0C by its end: "))
        << result.out;
    // The same seed, the same draws.
    EXPECT_EQ(result.out,
              Run({"--line=" + Fibre.string(), "--target=30", "--solve=length:trough",
                   "--uncertain=zone.trough.heat_transfer_coefficient=\u00B15%", "--monte-carlo=200", "--seed=2"})
                  .out);
}

} // namespace
