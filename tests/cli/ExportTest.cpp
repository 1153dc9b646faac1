// vorelda-cli's pictures and tables as a user gets them: a child process in a
// scratch folder, with no display.

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/SameBits.h"
#include "tests/support/TextLines.h"

#include "calc/March.h"
#include "run/InputChecks.h"

namespace {

namespace fs = std::filesystem;

using Result = CliResult;

// Declaring Run here hides CliHarness's two-argument Run, so every test of this fixture goes
// through this one and runs with NoDisplay.
class ExportTest : public CliHarness {
protected:
    // No display and no platform chosen: the tool must pick one itself.
    CliResult Run(const std::vector<std::string>& arguments) { return CliHarness::Run(arguments, NoDisplay); }
};

// The table goes to standard output ("-" given as a separate argument) and must match a table
// marched here from the same inputs, value for value.
TEST_F(ExportTest, CsvOnStandardOutputHoldsTheMarchBitForBit)
{
    const Result result = Run({"--layers=15", "--length=100", "--csv", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The success line moves to standard error, which leaves the table alone.
    EXPECT_EQ(result.err.rfind("Calculation is successfully finished ! Result written to ", 0), 0u) << result.err;

    // The same inputs computed in-process: the default field texts with the full stop, the layer
    // count and length replaced, then parsed and marched into a table.
    TInputConditions c;
    TFieldTexts texts = DefaultFieldTexts('.');
    texts[LayersField] = "15";
    texts[LengthField] = "100";
    ASSERT_TRUE(ReadConditions(c, texts, '.'));
    auto table = std::make_unique<TResultTable>();
    MarchTable(c, *table);

    // The output ends with "\r\n", so the split leaves one empty piece at the end; it is removed
    // before the header and RowCount rows are counted.
    std::vector<std::string> lines = SplitAt(result.out, "\r\n");
    ASSERT_EQ(lines.back(), "");
    lines.pop_back();
    ASSERT_EQ(static_cast<int>(lines.size()), table->RowCount + 1);
    // With 15 layers each line has 18 fields: z, 16 temperatures and the mean TAV.
    EXPECT_EQ(SplitAt(lines[0], ",").size(), 16u + 2u);
    for (int r = 1; r <= table->RowCount; ++r) {
        const std::vector<std::string> fields = SplitAt(lines[static_cast<std::size_t>(r)], ",");
        ASSERT_EQ(fields.size(), 18u);
        // Table rows count from 1 and node columns run from 1 to 16, in the same order as the CSV
        // fields.
        std::vector<double> expected{table->Z[r]};
        for (int m = 1; m <= 16; ++m)
            expected.push_back(table->T[r][m]);
        expected.push_back(table->TAV[r]);
        for (std::size_t index = 0; index < fields.size(); ++index) {
            double value = 0;
            // from_chars reads the full stop regardless of locale and must consume the whole
            // field; SameBits then requires the printed text to give back exactly the marched
            // double.
            const auto [end, status] =
                std::from_chars(fields[index].data(), fields[index].data() + fields[index].size(), value);
            ASSERT_TRUE(status == std::errc() && end == fields[index].data() + fields[index].size()) << fields[index];
            ASSERT_TRUE(SameBits(value, expected[index])) << "row " << r << " field " << index << ": " << fields[index];
        }
    }
}

// The default plot size is 800 by 600; with no CSV on standard output, the plot's line goes to
// standard output and standard error stays empty.
TEST_F(ExportTest, PlotsAreSvgAndPngOfTheAskedSizeWithoutADisplay)
{
    const Result svg = Run({"--plot=curves.svg"});
    ASSERT_EQ(svg.exitCode, 0) << svg.err;
    EXPECT_EQ(svg.err, "");
    EXPECT_NE(svg.out.find("Plot written to " + (folder_ / "curves.svg").string() + "\n"), std::string::npos)
        << svg.out;
    const std::string picture = ReadText(folder_ / "curves.svg");
    EXPECT_NE(picture.find("<svg width=\"800\" height=\"600\""), std::string::npos);
    for (const char* label : {"Axis T1", "Surface T11", "Mean TAV", "Surroundings 28.0 \xE2\x84\x83", "Z (cm)"})
        EXPECT_NE(picture.find(label), std::string::npos) << label;

    // An upper-case extension is accepted, and option values may follow as separate arguments.
    const Result png = Run({"--plot", "curves.PNG", "--plot-size", "640x480"});
    ASSERT_EQ(png.exitCode, 0) << png.err;
    EXPECT_EQ(png.err, "");
    const std::string bytes = ReadText(folder_ / "curves.PNG");
    ASSERT_GT(bytes.size(), 24u);
    // The first eight bytes are the PNG signature; the IHDR chunk's 4-byte length and 4-byte type
    // follow, so the width sits at byte 16 and the height at byte 20.
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // Reads four bytes as a big-endian number, as PNG stores it: 640 is the bytes 00 00 02 80.
    auto bigEndian = [&bytes](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 640);
    EXPECT_EQ(bigEndian(20), 480);
}

// The plot shows what was asked beside the run: the exact solution's three
// curves and the target with its crossings, as the viewer draws them.
TEST_F(ExportTest, PlotDrawsTheExactCurvesAndTheTargetWhenAsked)
{
    // Without --target or --exact none of the extra labels may appear, not even "Target".
    const Result plain = Run({"--plot=plain.svg"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::string plainPicture = ReadText(folder_ / "plain.svg");
    for (const char* label : {"Exact axis", "Exact surface", "Exact mean", "Target"})
        EXPECT_EQ(plainPicture.find(label), std::string::npos) << label;

    const Result answered = Run({"--target=60", "--exact", "--plot=answers.svg"});
    ASSERT_EQ(answered.exitCode, 0) << answered.err;
    const std::string picture = ReadText(folder_ / "answers.svg");
    for (const char* label : {"Axis T1", "Surface T11", "Mean TAV", "Exact axis", "Exact surface", "Exact mean",
                              "Surroundings 28.0 \xE2\x84\x83", "Target 60 \xE2\x84\x83"})
        EXPECT_NE(picture.find(label), std::string::npos) << label;
    // The answers come first on standard output, the plot's line after them.
    const std::size_t crossings = answered.out.find("  mean:     z = ");
    const std::size_t plotLine = answered.out.find("Plot written to ");
    ASSERT_NE(crossings, std::string::npos) << answered.out;
    EXPECT_LT(crossings, plotLine) << answered.out;
    // The extra curves make the answered picture larger than the plain one.
    EXPECT_GT(picture.size(), plainPicture.size());
}

TEST_F(ExportTest, FromAnExistingFileTabulatesItsElevenColumnsAndLeavesItAlone)
{
    // A 100-layer result file is made first; exporting from it must leave it byte for byte
    // unchanged.
    ASSERT_EQ(Run({"--layers=100"}).exitCode, 0);
    const std::string before = ReadText(folder_ / "result.txt");
    const Result result = Run({"--from=result.txt", "--csv=table.csv", "--plot=curves.svg"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadText(folder_ / "result.txt"), before);
    const std::vector<std::string> lines = SplitAt(ReadText(folder_ / "table.csv"), "\r\n");
    // 41 rows and the header, plus the empty piece after the final "\r\n".
    ASSERT_EQ(lines.size(), 41u + 2u);
    const std::vector<std::string> header = SplitAt(lines[0], ",");
    // The header holds z and the file's twelve columns; each column header names the node it
    // holds, so the file's T2 is node 11 of the run's 101.
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(header[2], "T2 file column = node 11 of 101 r=0.00071 cm (\u00B0C)");
    // The CSV writes numbers in shortest form, 0 and 190, not the file's 0.0 and 190.0.
    EXPECT_EQ(lines[1], "0,190,190,190,190,190,190,190,190,190,190,190,190");
    EXPECT_TRUE(fs::exists(folder_ / "curves.svg"));
}

TEST_F(ExportTest, FromAFileThatIsNotAResultFileSaysWhy)
{
    std::ofstream(folder_ / "notes.txt") << "hello\n";
    const Result result = Run({"--from=notes.txt", "--csv=-"});
    // A file that cannot be read as a result file exits 3, like other file errors, and the error
    // names the first line that does not match and what was found there.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "\"notes.txt\" is not a result file of this program: line 1: expected the label of the "
                          "Density (g/cm3), found \"hello\"\n");
    // A missing file is reported with the system's reason, and no plot is created because the file
    // is read before any export.
    const Result missing = Run({"--from=missing.txt", "--plot=p.svg"});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(missing.err, "Cannot read the file \"missing.txt\": No such file or directory\n");
    EXPECT_FALSE(fs::exists(folder_ / "p.svg"));
}

TEST_F(ExportTest, AnExportThatCannotBeWrittenFailsAfterTheResultFile)
{
    // Both exports point into a folder that does not exist; the result file is still written, and
    // both failures are reported, so the CSV is still tried after the plot fails.
    const Result result = Run({"--plot=missing/curves.svg", "--csv=missing/table.csv"});
    EXPECT_EQ(result.exitCode, 3);
    // Only the start of the plot message is checked; the reason after it is left open.
    EXPECT_NE(result.err.find("Cannot write the plot \"missing/curves.svg\": "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Cannot write the CSV file \"missing/table.csv\": No such file or directory"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(fs::exists(folder_ / "result.txt"));
}

} // namespace
