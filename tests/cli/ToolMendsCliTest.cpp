// vorelda-cli's sweeps, standard output and exports as a user meets them:
// bare sweep bounds in the file's unit, --csv - beside --target, the
// sweep's colour map, the fastest speed in the file's unit, an export named
// without an extension.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/TextLines.h"

namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string Fibre = "--line=" + FibreLinePath().string();

using ToolMendsCliTest = CliHarness;

// fibre.toml writes its speed in m/min: 60:70 is 60 and 70 m/min, which
// cool the fibre to about 21.6 °C, where 60 m/s would leave it near 170 °C.
TEST_F(ToolMendsCliTest, BareSweepBoundsAreInTheFilesUnit)
{
    const CliResult result = Run({Fibre, "--sweep=wire.speed=60:70:2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "  60 m/min     21.636")) << result.out;
    EXPECT_TRUE(Contains(result.err, "FROM and TO without a unit taken in m/min")) << result.err;
    const CliResult help = Run({"--help"});
    std::string words; // the help's words with its line breaks and indents as single blanks
    for (const char c : help.out)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!words.empty() && words.back() != ' '))
            words += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    EXPECT_TRUE(Contains(words, "a number alone in the unit the file writes KEY in")) << help.out;
    EXPECT_TRUE(Contains(help.out, "--map")) << help.out;
}

// The CSV alone on standard output, the answers on standard error.
TEST_F(ToolMendsCliTest, CsvOnStandardOutputBesideTheTarget)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{Fibre, "--target=40", "--csv=-"},
                                                      std::vector<std::string>{"--target=60", "--csv=-"}}) {
        SCOPED_TRACE(arguments.front());
        const CliResult result = Run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Contains(result.err, "z = ")) << result.err;
        EXPECT_FALSE(Contains(result.out, "z = "));
        for (const std::string& line : SplitLines(result.out, "\r\n")) {
            EXPECT_TRUE(line.empty() || Contains(line, ",")) << line;
        }
    }
}

// An export named without an extension gets its format's; one with another
// extension keeps it.
TEST_F(ToolMendsCliTest, ExportsWithoutAnExtensionGetTheFormats)
{
    const CliResult result = Run({Fibre, "--csv=table", "--plot=picture"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(folder_ / "table.csv"));
    EXPECT_TRUE(fs::exists(folder_ / "picture.svg"));
    EXPECT_FALSE(fs::exists(folder_ / "table"));
    EXPECT_EQ(Run({Fibre, "--csv=table.txt"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(folder_ / "table.txt"));
}

// The map of a sweep that solves at each point, with its CSV, and the
// refusals that say what --map needs.
TEST_F(ToolMendsCliTest, SweepMapOfAChosenAnswer)
{
    const CliResult result = Run({Fibre, "--sweep=wire.speed=60:120:2", "--sweep=zone.trough.length=0.5:1.5:2",
                                  "--target=30", "--map=length:trough", "--plot=map.svg", "--csv=map.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(ReadText(folder_ / "map.svg"), "Shortest zone 2 &quot;trough&quot; (m)") ||
                Contains(ReadText(folder_ / "map.svg"), "Shortest zone 2"));
    EXPECT_TRUE(Contains(ReadText(folder_ / "map.csv"), ",\"shortest zone 2 \"\"trough\"\" (m)\",note"))
        << ReadText(folder_ / "map.csv");
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } refusals[] = {
        {{Fibre, "--sweep=wire.speed=60:120:2", "--map=mean", "--plot=m.svg"},
         "--map mean: the colour map is drawn by --plot over two --sweep keys\n"},
        {{Fibre, "--sweep=wire.speed=60:120:2", "--sweep=zone.2.length=1:2:2", "--map=target", "--plot=m.svg"},
         "--map target: needs --target\n"},
        {{Fibre, "--sweep=wire.speed=60:120:2", "--sweep=zone.2.length=1:2:2", "--map=end:nowhere", "--plot=m.svg"},
         "--map end:nowhere: no zone \"nowhere\"; the zones are \"air gap\", \"trough\", \"air\" (or their numbers "
         "from 1)\n"},
    };
    for (const auto& refusal : refusals) {
        const CliResult refused = Run(refusal.arguments);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, refusal.error);
    }
}

// The steel rod's file gives its speed in m/s, and so does the answer.
TEST_F(ToolMendsCliTest, FastestSpeedInTheFilesUnit)
{
    const CliResult result = Run({"--line=" + ExampleLinePath("steel-rod").string(), "--target=300", "--solve=speed"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, " m/s; at ")) << result.out;
    EXPECT_FALSE(Contains(result.out, "m/min"));
}

} // namespace

// The target saved with the line answers as --target does; --target, when
// given, takes its place.
TEST_F(ToolMendsCliTest, TheFilesTargetUnlessTheCommandGivesOne)
{
    const fs::path saved = folder_ / "fibre-with-target.toml";
    std::ofstream(saved, std::ios::binary) << ReadText(FibreLinePath()) << "\n[answers]\ntarget = \"40 \u00B0C\"\n";
    const CliResult fromFile = Run({"--line=" + saved.string()});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, Run({"--line=" + saved.string(), "--target=40"}).out);
    EXPECT_TRUE(Contains(fromFile.out, "reaches 40 \u00B0C")) << fromFile.out;
    const CliResult overridden = Run({"--line=" + saved.string(), "--target=50"});
    EXPECT_TRUE(Contains(overridden.out, "reaches 50 \u00B0C")) << overridden.out;
    EXPECT_FALSE(Contains(overridden.out, "reaches 40 \u00B0C")) << overridden.out;
}
