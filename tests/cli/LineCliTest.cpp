// vorelda-cli --line: the answers across a line of zones, run as a user runs
// them, in a scratch folder with the manual's fibre line
// (docs/manual/answers.md).

#include <cmath>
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

// True when part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const fs::path Fibre = FibreLinePath();

class LineCliTest : public CliHarness {
protected:
    // Writes the text byte for byte into the scratch folder and returns its path.
    fs::path Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return folder_ / name;
    }
};

// The table along the line, the accuracy and each zone's end, on standard
// output, and no result file.
TEST_F(LineCliTest, TableAccuracyAndZoneEnds)
{
    // Line mode prints to standard output: a header, then 1 + 3 × 10 = 31 rows in lines[1] to
    // lines[31], then the accuracy line and one end line for each zone; no result.txt is written.
    const CliResult result = Run({"--line=" + Fibre.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = SplitLines(result.out, "\n");
    ASSERT_GT(lines.size(), 35u);
    EXPECT_EQ(lines[0], " z (m)  zone     axis (\u00B0C)  surface (\u00B0C)  mean (\u00B0C)  error (K)");
    EXPECT_EQ(lines[1], "0.0000  air gap    190.000       190.000    190.000          0");
    // Ten rows a zone and the start; then the accuracy and the three ends.
    EXPECT_TRUE(Contains(lines[31], "3.0000  air")) << lines[31];
    EXPECT_TRUE(Contains(lines[32], "accurate scheme, ")) << lines[32];
    EXPECT_TRUE(Contains(lines[32], "every row within 0.01 K")) << lines[32];
    // Zone 1 ends at 0.5 m and 0.4545 s, which fits 0.5 m at the line's 66 m/min, that is 1.1 m/s.
    EXPECT_TRUE(Contains(lines[33], "end of zone 1 \"air gap\" at z = 0.5000 m, t = 0.4545 s: axis ")) << lines[33];
    EXPECT_TRUE(Contains(lines[35], "end of zone 3 \"air\" at z = 3.000 m")) << lines[35];
    EXPECT_FALSE(fs::exists(folder_ / "result.txt"));
}

// The crossings name their zone; the exact series stands beside the march
// within the tolerance.
TEST_F(LineCliTest, TargetAndExact)
{
    const CliResult result = Run({"--line=" + Fibre.string(), "--target=40", "--exact"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "\nmean reaches 40 \u00B0C at z = ")) << result.out;
    // The 40 °C crossing of the mean falls in zone 2, the trough.
    EXPECT_TRUE(Contains(result.out, "in zone 2 \"trough\"")) << result.out;
    EXPECT_TRUE(Contains(result.out, "exact series beside the march")) << result.out;
    // Every settled row's departure is within the 0.01 K tolerance.
    const std::size_t at = result.out.find("march - exact (K)");
    ASSERT_NE(at, std::string::npos);
    const std::vector<std::string> rows = SplitLines(result.out.substr(result.out.find('\n', at) + 1), "\n");
    int settled = 0;
    for (const std::string& row : rows) {
        if (row.empty() || Contains(row, "does not settle"))
            continue;
        const double departure = std::stod(row.substr(row.find_last_of(' ') + 1));
        EXPECT_LE(departure, 0.01) << row;
        ++settled;
    }
    // More than 25 rows must settle, so the check cannot pass on a nearly empty table.
    EXPECT_GT(settled, 25);
}

TEST_F(LineCliTest, SolvesTheTroughLengthAndTheSpeed)
{
    // --solve=length:NAME picks the zone by its name, and --solve=speed searches the line speed.
    const CliResult length = Run({"--line=" + Fibre.string(), "--target=30", "--solve=length:trough"});
    ASSERT_EQ(length.exitCode, 0) << length.err;
    EXPECT_TRUE(Contains(length.out, "shortest zone 2 \"trough\" for the mean to reach 30 \u00B0C by its end: "))
        << length.out;
    const CliResult speed = Run({"--line=" + Fibre.string(), "--target=40", "--solve=speed"});
    ASSERT_EQ(speed.exitCode, 0) << speed.err;
    EXPECT_TRUE(Contains(speed.out, "fastest line speed for the mean to reach 40 \u00B0C within the line: "))
        << speed.out;
}

// One line per speed in order; the CSV has the same points.
TEST_F(LineCliTest, SweepsAnyKeyOfTheFile)
{
    // Three points from 400 to 1200 give 400, 800 and 1200; with two jobs the rows still come out
    // in sweep order.
    const CliResult table =
        Run({"--line=" + Fibre.string(), "--sweep=zone.trough.heat_transfer_coefficient=400:1200:3", "--jobs=2"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const std::vector<std::string> lines = SplitLines(table.out, "\n");
    ASSERT_EQ(lines.size(), 4u) << table.out; // the header and three points
    EXPECT_EQ(lines[0].rfind("zone.trough.heat_transfer_coefficient  axis (\u00B0C)  surface", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("                         400 W/(m2 K)  ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3].rfind("                        1200 W/(m2 K)  ", 0), 0u) << lines[3];
    // A stronger trough leaves the wire colder at the line's end.
    EXPECT_GT(std::stod(lines[1].substr(lines[1].find(")  ") + 3)),
              std::stod(lines[3].substr(lines[3].find(")  ") + 3)));

    // Sweep bounds may carry units; a count of 2 gives just the two ends, 60 and 120, written in
    // m/min as the CSV header says.
    const CliResult csv = Run({"--line=" + Fibre.string(), "--sweep=wire.speed=60 m/min:120 m/min:2", "--csv=-"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const std::vector<std::string> rows = SplitLines(csv.out, "\r\n");
    ASSERT_EQ(rows.size(), 3u) << csv.out;
    EXPECT_EQ(rows[0], "wire.speed (m/min),axis (\u00B0C),surface (\u00B0C),mean (\u00B0C),error (K),note");
    EXPECT_EQ(rows[1].rfind("60,", 0), 0u);
    EXPECT_EQ(rows[2].rfind("120,", 0), 0u);
}

TEST_F(LineCliTest, ExportsTheTableAndThePlot)
{
    const CliResult result = Run({"--line=" + Fibre.string(), "--csv=line.csv", "--plot=line.svg"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> rows = SplitLines(ReadText(folder_ / "line.csv"), "\r\n");
    // The CSV holds the same 31 rows as the table on standard output.
    ASSERT_EQ(rows.size(), 32u); // the header and 31 rows
    EXPECT_TRUE(Contains(ReadText(folder_ / "line.svg"), "trough"));
}

// One failing run: its line file, its extra arguments, its exit code and a part of the error that
// must appear.
struct FailureCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string file; // the line file's text, empty for the fibre line, Missing for none
    int exitCode;
    std::string error;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The text of FailureCase::file that selects missing.toml, which the test never writes.
const char* const Missing = "(no file)";

class LineCliFailures : public LineCliTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LineCliFailures, SayWhy)
{
    const FailureCase& c = GetParam();
    // Empty text uses the fibre line, Missing gives a path with no file behind it, and any other
    // text is first written to line.toml.
    const std::string file = c.file.empty()      ? Fibre.string()
                             : c.file == Missing ? (folder_ / "missing.toml").string()
                                                 : Write("line.toml", c.file).string();
    // --line comes first, then the case's own arguments.
    std::vector<std::string> arguments{"--line=" + file};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CliResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Only a part of the error is checked, so the rest of the message may change.
    EXPECT_TRUE(Contains(result.err, c.error)) << result.err;
    EXPECT_EQ(result.out, "");
}

const char* const TypoFile = "[wire]\ndiameter = \"1 mm\"\ninitial_temperature = 300\nspeed = 1\n"
                             "[material]\ndensity = 7850\nspecific_heat = 460\nconductivity = 45\n"
                             "[[zone]]\nlength = 1\nheat_transfer_coeficient = 100\nambient_temperature = 20\n";

// Conductivity is given as a table of pairs against temperature instead of a constant, so sweeping
// its constant is refused.
const char* const TableFile = "[wire]\ndiameter = \"1 mm\"\ninitial_temperature = 300\nspeed = 1\n"
                              "[material]\ndensity = 7850\nspecific_heat = 460\n"
                              "conductivity = [[20, 45], [600, 30]]\n"
                              "[[zone]]\nlength = 1\nheat_transfer_coefficient = 100\nambient_temperature = 20\n";

// Exit 1 for options that do not go with --line, and 2 for a line file that cannot be read or
// parsed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineCliFailures,
    ::testing::Values(
        FailureCase{
            "WindowInputBesideTheLine", {"--diameter=0.1"}, "", 1, "--diameter sets an input of the window's run"},
        FailureCase{"SolveUnknownZone",
                    {"--target=40", "--solve=length:tank"},
                    "",
                    1,
                    "--solve length:tank: no zone \"tank\"; the zones are \"air gap\", \"trough\", \"air\""},
        FailureCase{"SolveWithoutTarget", {"--solve=speed"}, "", 1, "--solve speed needs --target"},
        FailureCase{"SweepUnknownKey",
                    {"--sweep=zone.tank.length=1:2:3"},
                    "",
                    1,
                    "\"zone.tank.length\" is not a quantity of the line"},
        FailureCase{"SweepUnitOfAnotherQuantity",
                    {"--sweep=wire.speed=1 kg:2 kg:3"},
                    "",
                    1,
                    "expected a speed in m/s, m/min or cm/s"},
        FailureCase{"JobsWithoutSweep", {"--jobs=2"}, "", 1, "--jobs needs --sweep"},
        FailureCase{
            "PlotWithSolve", {"--target=40", "--solve=speed", "--plot=x.svg"}, "", 1, "--plot draws the line's march"},
        FailureCase{"MissingFile", {}, Missing, 2, "cannot read"},
        FailureCase{"SweepOfAConstantATableReplaces",
                    {"--sweep=material.conductivity=10:50:3"},
                    TableFile,
                    1,
                    "material.conductivity is a table against temperature here: its constant does not enter the "
                    "answers"},
        FailureCase{"TypoInTheFile", {}, TypoFile, 2, "line.toml:11:1: unknown key \"heat_transfer_coeficient\""}),
    [](const ::testing::TestParamInfo<FailureCase>& testCase) { return testCase.param.name; });

} // namespace
