// vorelda-cli --line FILE --measured M.csv --fit KEY: the fit printed, the
// fitted line written with the rest of the file kept, and each bad input
// refused with its message before anything runs.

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

const fs::path Fibre = FibreLinePath();
const fs::path Measured = fs::path(VORELDA_SOURCE) / "docs" / "lines" / "fibre-measured.csv";
// Fits zone 1's heat transfer coefficient; zone 1 of the fibre line is the "air gap".
const std::string AirGap = "--fit=zone.1.heat_transfer_coefficient";

class FitCliTest : public CliHarness {
protected:
    // Writes the text in binary mode so its bytes, line endings included, land as given; returns
    // the path.
    fs::path Write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// Fits zones 1 and 3 and writes the fitted line to fitted.toml; the values are printed after a
// first line, in the order of the --fit options.
TEST_F(FitCliTest, WritesTheFittedLineKeepingTheRestOfTheFile)
{
    const fs::path fitted = folder_ / "fitted.toml";
    const CliResult result = Run({"--line=" + Fibre.string(), "--measured=" + Measured.string(), AirGap,
                                  "--fit=zone.3.heat_transfer_coefficient", "--write-fitted=" + fitted.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = SplitLines(result.out, "\n");
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("zone.1.heat_transfer_coefficient = 18.", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("zone.3.heat_transfer_coefficient = ", 0), 0u) << lines[2];
    // The file as it was but the two values, each to a decimal more than
    // printed: its comments and layout kept.
    std::vector<std::string> before = SplitLines(ReadText(Fibre), "\n");
    std::vector<std::string> after = SplitLines(ReadText(fitted), "\n");
    // The files must have the same line count and exactly two changed lines, both of them
    // heat_transfer_coefficient assignments.
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (std::size_t k = 0; k < before.size(); ++k)
        if (before[k] != after[k]) {
            ++changed;
            EXPECT_EQ(after[k].rfind("heat_transfer_coefficient = ", 0), 0u) << after[k];
        }
    EXPECT_EQ(changed, 2);
    // The new value keeps the line's trailing unit comment.
    EXPECT_NE(ReadText(fitted).find("heat_transfer_coefficient = 18.0578    # W/(m\u00B2\u00B7K)"), std::string::npos);
    // The written line reads back and answers.
    EXPECT_EQ(Run({"--line=" + fitted.string()}).exitCode, 0);
}

TEST_F(FitCliTest, RefusesBadInputWithItsMessage)
{
    const fs::path bad = Write("plant.csv", "z (m),temperature (\u00B0C),of\n0.25,181.4,mean\n0.75,30.3,core\n");
    // The second row, at 4 m, lies past the end of the fibre line at 3 m.
    const fs::path beyond = Write("beyond.csv", "z (m),temperature (\u00B0C)\n0.25,181.4\n4,30.3\n");
    const std::string line = "--line=" + Fibre.string();
    const std::string measured = "--measured=" + Measured.string();
    struct TCase {
        std::vector<std::string> Arguments;
        int ExitCode;
        std::string Error;
    } cases[] = {
        {{line, "--measured=" + bad.string(), AirGap},
         2,
         bad.string() + ":3: of: \"core\": expected mean, axis or surface\n"},
        {{line, "--measured=" + beyond.string(), AirGap},
         2,
         beyond.string() + ":3: the place lies beyond the line's end at 3 m\n"},
        {{line, measured, "--fit=zone.1.colour"}, 2, "--fit zone.1.colour: the line has no such key\n"},
        {{line, measured, "--fit=zone.1.name"}, 2, "--fit zone.1.name: not a number of the line\n"},
        {{line, AirGap}, 1, "--fit needs --measured FILE, the measured temperatures\n"},
        {{line, measured}, 1, "--measured needs --fit KEY, the value to fit\n"},
        {{measured, AirGap}, 1, "--measured, --fit and --write-fitted calibrate a line: they need --line FILE\n"},
        {{line, measured, AirGap, "--exact"}, 1, "--exact does not apply to --fit\n"},
    };
    for (const TCase& c : cases) {
        const CliResult result = Run(c.Arguments);
        EXPECT_EQ(result.exitCode, c.ExitCode) << c.Error;
        EXPECT_EQ(result.err, c.Error);
        EXPECT_EQ(result.out, "") << c.Error;
    }
}

} // namespace
