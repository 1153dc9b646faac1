// vorelda-cli as a user runs it: a child process in a scratch folder, with
// the environment's locale deciding the decimal symbol.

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

using Result = CliResult;

class CliTest : public CliHarness {};

TEST_F(CliTest, NoOptionsWriteTheDefaultResultFile)
{
    const Result result = Run({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find((folder_ / "result.txt").string()), std::string::npos) << result.out;
    const std::vector<std::string> lines = EndedLines(ReadText(folder_ / "result.txt"), "\r\n");
    ASSERT_EQ(lines.size(), 14u + 41u);
    EXPECT_EQ(lines[0], "Density                        (g/cm3) =  1.05");
    EXPECT_EQ(lines[14], "  0.0  190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0");
    for (int row = 0; row < 41; ++row) {
        char z[8];
        std::snprintf(z, sizeof z, "%5.1f", 5.0 * row);
        EXPECT_EQ(lines[14 + static_cast<std::size_t>(row)].substr(0, 5), z);
    }
}

struct FailureCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* err;
    int linesInFile; // -1: no file
};

void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }

class CliFailures : public CliTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliFailures, ReportLikeTheWindowAndExitWithTheirCode)
{
    const FailureCase& c = GetParam();
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    const fs::path file = folder_ / "result.txt";
    if (c.linesInFile < 0)
        EXPECT_FALSE(fs::exists(file));
    else
        EXPECT_EQ(EndedLines(ReadText(file), "\r\n").size(), static_cast<std::size_t>(c.linesInFile));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliFailures,
    ::testing::Values(
        FailureCase{"RefusedLayers", {"--layers=2"}, 2, "Value of Number of Layers is not correct\n", -1},
        FailureCase{"TrailingBlankInLayers", {"--layers=10 "}, 2, "Input value is not correct!\n", -1},
        FailureCase{"TooManyIncrements", {"--increment=0.19"}, 2, "Length is too large or Increment is too small\n", -1},
        FailureCase{"FolderMissing", {"--output=missing/result.txt"}, 3, "File can not open!\n", -1},
        FailureCase{"DivisionByZero", {"--diameter=1e-323"}, 4, "Floating point division by zero\n", 14},
        FailureCase{"Overflow", {"--speed=1.7e308"}, 4, "Floating point overflow\n", 14},
        FailureCase{"InvalidOperation",
                    {"--density=1e308", "--specific-heat=1e308", "--speed=1e308", "--conductivity=1e-300",
                     "--diameter=1e-323"},
                    4, "Invalid floating point operation\n", 14}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CliTest, FullDiskIsAFileFailureNamingTheFile)
{
    const Result result = Run({"--output=/dev/full"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("/dev/full"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
}

TEST_F(CliTest, CommaLocaleReadsCommasAndWritesThem)
{
    const std::string locale = CommaLocale();
    if (locale.empty())
        GTEST_SKIP() << "no de_DE locale source on this machine (package locales)";
    const Result accepted = Run({"--speed= 66,0"}, locale);
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    const std::vector<std::string> lines = EndedLines(ReadText(folder_ / "result.txt"), "\r\n");
    ASSERT_EQ(lines.size(), 55u);
    EXPECT_EQ(lines[0].substr(42), "1,05");
    EXPECT_EQ(lines[14].substr(0, 5), "  0,0");

    const Result refused = Run({"--speed=66.0"}, locale);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "Input value is not correct!\n");
}

// LC_ALL before LC_NUMERIC before LANG; a locale that cannot be read gives ".".
TEST_F(CliTest, DecimalSymbolFollowsTheLocaleVariablesInOrder)
{
    const std::string path = CommaLocalePath();
    if (path.empty())
        GTEST_SKIP() << "no de_DE locale source on this machine (package locales)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LC_ALL=de_DE.UTF-8", "1,05"},
        {"LC_NUMERIC=de_DE.UTF-8", "1,05"},
        {"LANG=de_DE.UTF-8", "1,05"},
        {"LC_ALL=C.UTF-8 LC_NUMERIC=de_DE.UTF-8", "1.05"},
        {"LC_NUMERIC=C.UTF-8 LANG=de_DE.UTF-8", "1.05"},
        {"LC_ALL=xx_YY.UTF-8 LANG=de_DE.UTF-8", "1.05"},
        {"", "1.05"},
    };
    for (const auto& [variables, density] : cases) {
        const Result result = Run({}, path + " " + variables);
        ASSERT_EQ(result.exitCode, 0) << variables << ": " << result.err;
        EXPECT_EQ(EndedLines(ReadText(folder_ / "result.txt"), "\r\n")[0].substr(42), density) << variables;
    }
}

TEST_F(CliTest, FullStopLocaleRefusesCommas)
{
    const Result result = Run({"--speed= 66,0"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "Input value is not correct!\n");
}

TEST_F(CliTest, HelpVersionAndBadOptions)
{
    const Result help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--density", "--specific-heat", "--conductivity", "--diameter",
                               "--heat-transfer-coefficient", "--length", "--speed", "--outer-temperature",
                               "--initial-temperature", "--increment", "--layers", "--output"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Result version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("vorelda-cli"), std::string::npos);
    const Result unknown = Run({"--colour=red"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("colour"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "result.txt"));
}

} // namespace
