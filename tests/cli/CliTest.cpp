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

// An empty fixture over CliHarness, which supplies Run and the scratch folder folder_; the plain
// tests use it directly and CliFailures derives from it.
class CliTest : public CliHarness {};

// With no options the run takes its default inputs and must exit 0, print nothing on standard
// error and write result.txt in the scratch folder.
TEST_F(CliTest, NoOptionsWriteTheDefaultResultFile)
{
    const Result result = Run({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    // The full path is searched for rather than matched whole, so the success line may carry other
    // text around it.
    EXPECT_NE(result.out.find((folder_ / "result.txt").string()), std::string::npos) << result.out;
    const std::vector<std::string> lines = EndedLines(ReadText(folder_ / "result.txt"), "\r\n");
    // The file has 14 header lines, then 41 rows; z steps by 5.0 from 0.0, so row 40, the last, is
    // at 200.0.
    ASSERT_EQ(lines.size(), 14u + 41u);
    EXPECT_EQ(lines[0], "Density                        (g/cm3) =  1.05");
    // The first row is the start of the bar: z 0.0 and twelve columns all at the initial 190.0.
    EXPECT_EQ(lines[14], "  0.0  190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0");
    for (int row = 0; row < 41; ++row) {
        char z[8];
        // %5.1f right-aligns z in five characters: row 0 gives "  0.0", row 3 gives " 15.0", row
        // 40 gives "200.0"; the buffer of 8 holds those five characters and the terminator.
        std::snprintf(z, sizeof z, "%5.1f", 5.0 * row);
        EXPECT_EQ(lines[14 + static_cast<std::size_t>(row)].substr(0, 5), z);
    }
}

// Sentinel for FailureCase::linesInFile meaning the case must leave no result.txt at all.
constexpr int NoFile = -1;

// One row of the failure table; the members after err have defaults, so most rows give four values
// and only the floating-point and export rows add a line count or an environment.
struct FailureCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* err;
    // Lines of the result file afterwards, or NoFile.
    int linesInFile = NoFile;
    // The environment string handed to Run; the default fixes the locale so that the full stop is
    // the decimal symbol.
    const char* environment = "LC_ALL=C.UTF-8";
};

// GoogleTest finds this PrintTo by argument-dependent lookup and prints a failing case by its name
// instead of dumping its bytes.
void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }

// The parameterised form of CliTest: each FailureCase becomes one instance of
// SayWhyAndExitWithTheirCode.
class CliFailures : public CliTest, public ::testing::WithParamInterface<FailureCase> {};

// The reason on standard error and the case's exit code; nothing on standard
// output, and no result file beyond the lines written before a fault.
TEST_P(CliFailures, SayWhyAndExitWithTheirCode)
{
    const FailureCase& c = GetParam();
    // Written before every case so the --from cases name a file that exists; it is not a result
    // file, so FromWithACalculationOption getting its option message shows that the option check
    // comes before the file is read.
    std::ofstream(folder_ / "old.txt") << "x"; // the file the --from cases name
    const Result result = Run(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.err);
    // Every failure keeps standard output empty, even one that comes after the header is written.
    EXPECT_EQ(result.out, "");
    const fs::path file = folder_ / "result.txt";
    // The floating-point cases expect 14 lines, the header already written before the error
    // stopped the run; every other case expects no file.
    if (c.linesInFile == NoFile)
        EXPECT_FALSE(fs::exists(file));
    else
        EXPECT_EQ(EndedLines(ReadText(file), "\r\n").size(), static_cast<std::size_t>(c.linesInFile));
}

// Exit codes as this table uses them: 1 for options the command line refuses by itself, 2 for
// input values the run's checks refuse, 3 for files that cannot be opened or created, 4 for
// floating-point errors during the run. The target range follows the direction of the change: with
// the defaults of 28 C surroundings and 190 C start, 250 is refused; with a 20 C start and 90 C
// surroundings the range runs from 20 to 90, so 10 is refused. SweepTooLarge asks for 1000 × 101 =
// 101000 combinations, above the 100000 limit.
const FailureCase FailureCases[] = {
    // The checks and faults of the run itself, reported like the window does.
    {"RefusedLayers", {"--layers=2"}, 2, "Value of Number of Layers is not correct\n"},
    {"TrailingBlankInLayers", {"--layers=10 "}, 2, "Input value is not correct!\n"},
    {"TooManyIncrements", {"--increment=0.19"}, 2, "Length is too large or Increment is too small\n"},
    {"FolderMissing", {"--output=missing/result.txt"}, 3, "File can not open!\n"},
    {"DivisionByZero", {"--diameter=1e-323"}, 4, "Floating point division by zero\n", 14},
    {"Overflow", {"--speed=1.7e308"}, 4, "Floating point overflow\n", 14},
    {"InvalidOperation",
     {"--density=1e308", "--specific-heat=1e308", "--speed=1e308", "--conductivity=1e-300", "--diameter=1e-323"},
     4,
     "Invalid floating point operation\n",
     14},
    // The answers' options, refused before anything runs.
    {"TargetAboveInitial",
     {"--target=250"},
     2,
     "Target temperature 250 C is outside the range from 28 C (surroundings) to 190 C (initial "
     "temperature): the bar never reaches it\n"},
    {"TargetBelowHeatingStart",
     {"--target=10", "--initial-temperature=20", "--outer-temperature=90"},
     2,
     "Target temperature 10 C is outside the range from 20 C (initial temperature) to 90 C "
     "(surroundings): the bar never reaches it\n"},
    {"SpeedSearchOutsideRange",
     {"--target=20", "--solve=speed"},
     2,
     "Target temperature 20 C is outside the range from 28 C (surroundings) to 190 C (initial "
     "temperature): the bar never reaches it\n"},
    {"SpeedSearchRefusedInputs", {"--target=60", "--solve=speed", "--layers=101"}, 2, "Number of Layers is to large\n"},
    {"TargetNotANumber", {"--target=6O"}, 1, "--target 6O: not a temperature written with the decimal symbol '.'\n"},
    {"OfWithoutTarget", {"--of=axis"}, 1, "--of needs --target\n"},
    {"OfUnknown", {"--target=60", "--of=core"}, 1, "--of core: expected mean, axis or surface\n"},
    {"SolveUnknown", {"--target=60", "--solve=length"}, 1, "--solve length: only speed can be solved for\n"},
    {"SolveWithoutTarget", {"--solve=speed"}, 1, "--solve speed needs --target\n"},
    {"SweepWithoutCount",
     {"--sweep=speed=40:100"},
     1,
     "--sweep speed=40:100: expected NAME=FROM:TO:COUNT or NAME=log:FROM:TO:COUNT\n"},
    {"SweepUnknownName",
     {"--sweep=output=1:2:3"},
     1,
     "--sweep output=1:2:3: NAME must be one of density specific-heat conductivity diameter "
     "heat-transfer-coefficient length speed outer-temperature initial-temperature increment layers\n"},
    {"SweepCountZero",
     {"--sweep=speed=40:100:0"},
     1,
     "--sweep speed=40:100:0: COUNT must be a whole number from 1 to 100000\n"},
    {"SweepLogThroughZero",
     {"--sweep=speed=log:0:100:3"},
     1,
     "--sweep speed=log:0:100:3: log: spacing needs FROM and TO above zero\n"},
    {"SweepBadNumber",
     {"--sweep=speed=4,0:100:3"},
     1,
     "--sweep speed=4,0:100:3: FROM and TO must be numbers written with the decimal symbol '.'\n"},
    {"SweepTwice", {"--sweep=speed=1:2:2", "--sweep=speed=3:4:2"}, 1, "--sweep speed is given twice\n"},
    {"SweepAndItsOption", {"--speed=70", "--sweep=speed=1:2:2"}, 1, "--speed and --sweep speed both set the speed\n"},
    {"SweepTooLarge",
     {"--sweep=speed=1:2:1000", "--sweep=layers=3:100:101"},
     1,
     "A sweep runs at most 100000 combinations\n"},
    {"SweepWithSolve",
     {"--target=60", "--solve=speed", "--sweep=speed=1:2:2"},
     1,
     "--solve speed and --sweep cannot be combined\n"},
    {"SweepWithExact", {"--exact", "--sweep=speed=1:2:2"}, 1, "--exact and --sweep cannot be combined\n"},
    {"SweepTargetOutsideRange",
     {"--target=20", "--sweep=speed=1:2:2"},
     2,
     "Target temperature 20 C is outside the range from 28 C (surroundings) to 190 C (initial "
     "temperature): the bar never reaches it\n"},
    {"CsvWithSolve",
     {"--target=60", "--solve=speed", "--csv=-"},
     1,
     "--csv writes the run's table or a sweep's summary: it does not apply to --solve\n"},
    {"PlotWithSweep",
     {"--sweep=speed=1:2:2", "--plot=sweep.svg"},
     1,
     "--plot draws the run's result file: it does not apply to --sweep or --solve\n"},
    {"JobsZero", {"--jobs=0", "--sweep=speed=1:2:2"}, 1, "--jobs 0: expected a whole number from 1 to 1024\n"},
    {"CsvFolderMissing",
     {"--sweep=speed=1:2:2", "--csv=missing/sweep.csv"},
     3,
     "Can not create missing/sweep.csv: No such file or directory\n"},
    // The export options, refused before anything is written; with no display,
    // as the export tests run the tool.
    {"OtherExtension",
     {"--plot=curves.jpg"},
     1,
     "--plot writes .svg or .png files, not \"curves.jpg\"\n",
     NoFile,
     NoDisplay},
    {"SizeTooSmall",
     {"--plot=c.svg", "--plot-size=399x300"},
     1,
     "--plot-size takes WIDTHxHEIGHT from 400x300 to 4000x3000, not \"399x300\"\n",
     NoFile,
     NoDisplay},
    {"SizeNotANumber",
     {"--plot=c.svg", "--plot-size=wide"},
     1,
     "--plot-size takes WIDTHxHEIGHT from 400x300 to 4000x3000, not \"wide\"\n",
     NoFile,
     NoDisplay},
    {"SizeWithoutPlot", {"--plot-size=800x600"}, 1, "--plot-size needs --plot\n", NoFile, NoDisplay},
    {"EmptyName", {"--csv="}, 1, "--csv needs a file name\n", NoFile, NoDisplay},
    {"BothOnStandardOutput",
     {"--plot=-", "--csv=-"},
     1,
     "--plot and --csv cannot both write to standard output\n",
     NoFile,
     NoDisplay},
    {"FromWithoutAnExport", {"--from=old.txt"}, 1, "--from needs --plot or --csv\n", NoFile, NoDisplay},
    {"FromWithACalculationOption",
     {"--from=old.txt", "--csv=-", "--layers=5"},
     1,
     "--from draws an existing result file: --layers does not apply\n",
     NoFile,
     NoDisplay},
};

// The lambda names each instance after FailureCase::name, so the names must stay unique and use
// only letters, digits and underscores, as GoogleTest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Options, CliFailures, ::testing::ValuesIn(FailureCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// /dev/full opens but fails every write with ENOSPC, so this reaches the failure to write rather
// than the failure to open, and the message must name both the file and the system's reason.
TEST_F(CliTest, FullDiskIsAFileFailureNamingTheFile)
{
    const Result result = Run({"--output=/dev/full"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("/dev/full"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
}

TEST_F(CliTest, CommaLocaleReadsCommasAndWritesThem)
{
    // CommaLocale gives an environment string for a locale whose decimal symbol is the comma, or
    // an empty string when none is available, in which case the test is skipped.
    const std::string locale = CommaLocale();
    if (locale.empty())
        GTEST_SKIP() << "no de_DE locale source on this machine (package locales)";
    // A leading blank before the number is accepted here, unlike the trailing blank of
    // TrailingBlankInLayers, and the comma is read as the decimal symbol.
    const Result accepted = Run({"--speed= 66,0"}, locale);
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    const std::vector<std::string> lines = EndedLines(ReadText(folder_ / "result.txt"), "\r\n");
    ASSERT_EQ(lines.size(), 55u);
    // From column 42 the first line holds only the density's digits, so the comma reaches the
    // written file too: 1,05 here against 1.05 in the default run.
    EXPECT_EQ(lines[0].substr(42), "1,05");
    EXPECT_EQ(lines[14].substr(0, 5), "  0,0");

    // Under the same locale a full stop is refused with the generic input message and exit 2, so
    // the symbol is strict in both directions.
    const Result refused = Run({"--speed=66.0"}, locale);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "Input value is not correct!\n");
}

// LC_ALL before LC_NUMERIC before LANG; a locale that cannot be read gives ".".
TEST_F(CliTest, DecimalSymbolFollowsTheLocaleVariablesInOrder)
{
    // CommaLocalePath gives an environment setting that lets the comma locale be found; each case
    // appends its own variables after it, and an empty result skips the test.
    const std::string path = CommaLocalePath();
    if (path.empty())
        GTEST_SKIP() << "no de_DE locale source on this machine (package locales)";
    // Each pair holds the variables set and the density text expected. The sixth case shows that
    // an unreadable LC_ALL is not passed over in favour of LANG: it still wins and gives the full
    // stop.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LC_ALL=de_DE.UTF-8", "1,05"},
        {"LC_NUMERIC=de_DE.UTF-8", "1,05"},
        {"LANG=de_DE.UTF-8", "1,05"},
        {"LC_ALL=C.UTF-8 LC_NUMERIC=de_DE.UTF-8", "1.05"},
        {"LC_NUMERIC=C.UTF-8 LANG=de_DE.UTF-8", "1.05"},
        {"LC_ALL=xx_YY.UTF-8 LANG=de_DE.UTF-8", "1.05"},
        {"", "1.05"},
    };
    // Every run rewrites result.txt in the same folder; the ASSERT ends the test on a failed run,
    // so the file left by an earlier case is never read in its place.
    for (const auto& [variables, density] : cases) {
        const Result result = Run({}, path + " " + variables);
        ASSERT_EQ(result.exitCode, 0) << variables << ": " << result.err;
        EXPECT_EQ(EndedLines(ReadText(folder_ / "result.txt"), "\r\n")[0].substr(42), density) << variables;
    }
}

TEST_F(CliTest, FullStopLocaleRefusesCommas)
{
    // With the environment Run uses when given none, the comma is refused in the same way the
    // comma locale refuses the full stop.
    const Result result = Run({"--speed= 66,0"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "Input value is not correct!\n");
}

TEST_F(CliTest, HelpVersionAndBadOptions)
{
    // --help must mention each of the twelve calculation options.
    const Result help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--density", "--specific-heat", "--conductivity", "--diameter", "--heat-transfer-coefficient", "--length",
          "--speed", "--outer-temperature", "--initial-temperature", "--increment", "--layers", "--output"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Result version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("vorelda-cli"), std::string::npos);
    // An unknown option exits 1, names the option in the error and writes no result file.
    const Result unknown = Run({"--colour=red"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("colour"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "result.txt"));
}

} // namespace
