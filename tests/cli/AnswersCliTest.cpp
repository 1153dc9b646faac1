// vorelda-cli's answers beside the result file, run as a user runs them: a
// child process in a scratch folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/TextLines.h"

namespace {

namespace fs = std::filesystem;

// An empty part always counts as found.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using Result = CliResult;

class AnswersCliTest : public CliHarness {};

// The answers come after the run; its file is byte for byte the file of a
// run without them.
TEST_F(AnswersCliTest, TargetAndExactLeaveTheResultFileAsItWas)
{
    // The run without options gives the reference file. Removing it means the next comparison
    // cannot read a leftover file.
    ASSERT_EQ(Run({}).exitCode, 0);
    const std::string plain = ReadText(folder_ / "result.txt");
    fs::remove(folder_ / "result.txt");

    const Result result = Run({"--target=60", "--exact"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadText(folder_ / "result.txt"), plain);
    const std::vector<std::string> lines = SplitLines(result.out, "\n");
    // Having more than 45 lines guarantees the indexed lines below exist.
    ASSERT_GT(lines.size(), 45u);
    EXPECT_TRUE(Contains(lines[0], "Calculation is successfully finished !"));
    EXPECT_EQ(lines[1], "Exact solution beside the march (Bi = h R / k = 0.07911):");
    EXPECT_EQ(lines[13], "    50    79.64    79.48    77.52    77.50    78.58    78.49      1");
    EXPECT_TRUE(Contains(result.out, "  mean     +8.19 C at z = 5 cm\n"));
    EXPECT_TRUE(Contains(result.out,
                         "Target 60 C, cooling from 190 C in surroundings of 28 C at 66 m/min:\n"
                         "  mean:     z = 68.75 cm, t = 0.6250 s; exact solution: z = 69.56 cm, t = 0.6323 s\n"))
        << result.out;
}

TEST_F(AnswersCliTest, TargetNotReachedWithinAShortPath)
{
    // A 1 cm path at an increment of 0.01 ends before the axis cools to 150.
    const Result result = Run({"--target=150", "--length=1", "--increment=0.01"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "  axis:     not reached within the length of 1 cm\n")) << result.out;
}

// The speed the search reports reaches the target in a direct run; 0.2 %
// faster does not.
TEST_F(AnswersCliTest, SpeedSearchAgreesWithDirectRuns)
{
    // A speed search only answers and writes no result file, which is checked next.
    const Result search = Run({"--target=60", "--solve=speed", "--of=surface"});
    ASSERT_EQ(search.exitCode, 0) << search.err;
    EXPECT_FALSE(fs::exists(folder_ / "result.txt"));
    EXPECT_TRUE(Contains(search.out, "Fastest line speed at which the surface reaches 60 C within 200 cm: "))
        << search.out;
    EXPECT_TRUE(Contains(search.out, "  exact solution: ")) << search.out;
    const std::string marker = " m/min it reaches the target";
    const std::size_t end = search.out.find(marker);
    ASSERT_NE(end, std::string::npos) << search.out;
    // The speed is cut out exactly as printed, between the last "at " and the marker, so the
    // direct run below uses the same digits the user sees.
    const std::size_t start = search.out.rfind("at ", end) + 3;
    const std::string speed = search.out.substr(start, end - start);

    const Result at = Run({"--target=60", "--speed=" + speed});
    ASSERT_EQ(at.exitCode, 0) << at.err;
    EXPECT_TRUE(Contains(at.out, "  surface:  z = ")) << at.out;
    char faster[64];
    // %.17g carries the whole double, so the 0.2 % faster speed is not rounded on its way through
    // the command line.
    std::snprintf(faster, sizeof faster, "%.17g", std::strtod(speed.c_str(), nullptr) * 1.002);
    const Result beyond = Run({"--target=60", std::string("--speed=") + faster});
    ASSERT_EQ(beyond.exitCode, 0) << beyond.err;
    EXPECT_TRUE(Contains(beyond.out, "  surface:  not reached within the length of 200 cm")) << beyond.out;
}

// Every CSV line of a 3 x 2 sweep shows what a single run of the same values
// writes in its last row.
TEST_F(AnswersCliTest, SweepLinesMatchSingleRuns)
{
    // Three speeds and two increments give six runs, with speed varying slowest. Add the header
    // and the output has seven lines.
    const Result sweep = Run({"--sweep=speed=40:100:3", "--sweep=increment=2.5:5:2", "--csv=-", "--target=60"});
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    EXPECT_FALSE(fs::exists(folder_ / "result.txt"));
    const std::vector<std::string> lines = SplitLines(sweep.out, "\n");
    ASSERT_EQ(lines.size(), 7u) << sweep.out;
    EXPECT_EQ(lines[0], "speed,increment,axis,surface,mean,\"mean reaches 60 C at z, cm\",note");
    const char* expected[][2] = {{"40", "2.5"}, {"40", "5"}, {"70", "2.5"}, {"70", "5"}, {"100", "2.5"}, {"100", "5"}};
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(lines[k + 1]);
        // Splitting on commas is safe for data lines; only the header has a quoted field
        // containing a comma.
        const std::vector<std::string> fields = SplitAt(lines[k + 1], ",");
        ASSERT_EQ(fields.size(), 7u);
        EXPECT_EQ(fields[0], expected[k][0]);
        EXPECT_EQ(fields[1], expected[k][1]);
        EXPECT_EQ(fields[6], "");
        const Result single = Run({"--speed=" + fields[0], "--increment=" + fields[1], "--target=60"});
        ASSERT_EQ(single.exitCode, 0) << single.err;
        std::string file = ReadText(folder_ / "result.txt");
        // The file ends in CRLF. Dropping those two bytes lets rfind locate the start of the last
        // row.
        file.resize(file.size() - 2);
        const std::string last = file.substr(file.rfind("\r\n") + 2);
        auto oneDecimal = [](const std::string& text) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%5.1f", std::strtod(text.c_str(), nullptr));
            return std::string(buffer);
        };
        // The file's figures sit at fixed offsets, five characters wide, so each CSV value is
        // reformatted to %5.1f before comparing.
        EXPECT_EQ(last.substr(7, 5), oneDecimal(fields[2]));  // T1, the axis
        EXPECT_EQ(last.substr(67, 5), oneDecimal(fields[3])); // T11, the surface
        EXPECT_EQ(last.substr(73, 5), oneDecimal(fields[4])); // TAV
        char z[32];
        // %#.4g keeps four significant figures, trailing zeros included, matching how the single
        // run prints z.
        std::snprintf(z, sizeof z, "z = %#.4g cm", std::strtod(fields[5].c_str(), nullptr));
        EXPECT_TRUE(Contains(single.out, std::string("  mean:     ") + z)) << single.out;
    }
}

TEST_F(AnswersCliTest, RefusedLineDoesNotStopTheSweep)
{
    // Layers 2, 3 and 4. The refused 2 puts its message in its own row, and the sweep still exits
    // with 0 and writes nothing to stderr.
    const Result result = Run({"--sweep=layers=2:4:3", "--target=60", "--of=axis"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = SplitLines(result.out, "\n");
    ASSERT_EQ(lines.size(), 4u) << result.out;
    EXPECT_EQ(lines[0], "layers     axis, C  surface, C     mean, C  axis reaches 60 C at z, cm");
    EXPECT_EQ(lines[1], "     2  Value of Number of Layers is not correct");
    EXPECT_EQ(lines[2].substr(0, 6), "     3");
    EXPECT_EQ(lines[3].substr(0, 6), "     4");
    EXPECT_EQ(lines[3].size(), lines[0].size());
}

TEST_F(AnswersCliTest, CommaLocaleSweepUsesCommasAndSemicolons)
{
    const std::string locale = CommaLocale();
    // Skips rather than fails when the locale cannot be built.
    if (locale.empty())
        GTEST_SKIP() << "no de_DE locale source on this machine (package locales)";
    // Log spacing from 0.01 to 0.04 in three steps doubles each time. The comma locale switches to
    // semicolons as separators and commas as decimal marks.
    const Result result = Run({"--sweep=diameter=log:0,01:0,04:3", "--csv=sweep.csv"}, locale);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Sweep of 3 runs written to sweep.csv\n");
    const std::vector<std::string> lines = SplitLines(ReadText(folder_ / "sweep.csv"), "\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "diameter;axis;surface;mean;note");
    EXPECT_EQ(SplitAt(lines[1], ";")[0], "0,01");
    EXPECT_EQ(SplitAt(lines[2], ";")[0], "0,02");
    EXPECT_EQ(SplitAt(lines[3], ";")[0], "0,04");
    EXPECT_EQ(SplitAt(lines[2], ";")[3].find('.'), std::string::npos);
}

// Ctrl-C: the runs under way finish, the lines done so far stay in grid
// order, and the tool says how far it got.
TEST_F(AnswersCliTest, InterruptKeepsTheLinesDoneInOrder)
{
    // timeout sends SIGINT after 2 s, and --preserve-status passes on the tool's own status: 130
    // is 128 + 2, the number of SIGINT.
    const Result result =
        Run({"--layers=100", "--length=100", "--increment=0.1", "--sweep=speed=10:100:2000", "--csv=-"},
            "LC_ALL=C.UTF-8", "timeout --preserve-status -s INT 2");
    EXPECT_EQ(result.exitCode, 130) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out, "\n");
    ASSERT_GE(lines.size(), 3u);
    ASSERT_LT(lines.size(), 2002u);
    // The header, the lines done, and the row that says the sweep was cancelled.
    const std::string done = std::to_string(lines.size() - 2);
    // The lines done are all lines except the header and the cancelled row.
    EXPECT_EQ(result.err, "Interrupted: " + done + " of 2000 runs shown\n");
    EXPECT_EQ(lines.back(), ",,,,cancelled: " + done + " of 2000 runs");
    // Speeds must rise strictly from line to line, so any line finished out of grid order fails
    // here.
    double previous = 0;
    for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
        const double speed = std::strtod(SplitAt(lines[k], ",")[0].c_str(), nullptr);
        EXPECT_GT(speed, previous) << lines[k];
        previous = speed;
    }
}

} // namespace
