/*
 * Checks the result file writers: WriteHeader's eleven labelled values in 42-byte labels, two
 * empty lines and the column titles, then RowLine's 78-character rows that WriteResults appends.
 * Tests write through the shared Scratch folder and compare bytes against a fixture or against
 * expected strings, under the decimal symbol set by SetDecimalSymbol. ColumnNodes maps the eleven
 * file columns to nodes at tenths of the radius. Failures are checked in two forms: a name that
 * cannot be opened makes the writers return false without reporting anything, and a failed write
 * raises InOutError and releases the file.
 */
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "platform/DecimalSymbol.h"
#include "platform/TextFile.h"
#include "report/ResultFile.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ProcessProbes.h"

namespace {

class ResultFileTest : public CoreTest {
protected:
    // A table whose row r holds z = r - 1 and node m = 100 + m.
    static void FillTable(TResultTable& table, int rows, int layers)
    {
        table.RowCount = rows;
        for (int r = 1; r <= rows; ++r) {
            table.Z[r] = r - 1;
            for (int m = 1; m <= layers + 1; ++m)
                table.T[r][m] = 100 + m;
            table.TAV[r] = 50;
        }
    }
    bool Write(const std::string& name, const TResultTable& table, int layers)
    {
        return WriteResults(name, table.Z, table.T, table.TAV, table.RowCount, layers);
    }
};

// An empty sink shows that the writer reports nothing itself when it succeeds.
TEST_F(ResultFileTest, DefaultHeaderMatchesTheFixtureByteForByte)
{
    const auto path = Scratch("result.txt");
    EXPECT_TRUE(WriteHeader(DefaultConditions(path.string())));
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(std::filesystem::path(VORELDA_FIXTURES) / "default-header.bin"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ResultFileTest, HeaderLabelsAreFortyTwoBytesWithTheValueAfter)
{
    const auto path = Scratch("result.txt");
    ASSERT_TRUE(WriteHeader(DefaultConditions(path.string())));
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(path));
    ASSERT_EQ(lines.size(), 14u);
    for (std::size_t line = 0; line < 11; ++line) {
        // Each of the eleven value lines keeps "=  " in bytes 39 to 41, and the value starts at
        // byte 42.
        EXPECT_EQ(lines[line].substr(39, 3), "=  ") << "line " << line + 1;
        EXPECT_NE(lines[line][42], ' ') << "line " << line + 1;
    }
    for (std::size_t line : {1u, 2u, 4u, 7u, 8u})
        EXPECT_NE(lines[line].find(DegreeCelsius), std::string::npos) << "line " << line + 1;
    EXPECT_NE(lines[9].find(CapitalDelta), std::string::npos);
    EXPECT_TRUE(lines[11].empty());
    EXPECT_TRUE(lines[12].empty());
}

TEST_F(ResultFileTest, HeaderUsesTheDecimalSymbolAndPlainLayers)
{
    SetDecimalSymbol(',');
    const auto path = Scratch("result.txt");
    TInputConditions c = DefaultConditions(path.string());
    c.Layers = 100;
    c.Length = 1234567;
    c.Density = 123456;
    c.Diameter = 12345678;
    c.HeatTransferCoeff = 0.000006;
    ASSERT_TRUE(WriteHeader(c));
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(path));
    ASSERT_EQ(lines.size(), 14u);
    // The large values take scientific form, while 0.000006 rounds to 0,00001 at five decimals and
    // Layers stays plain.
    EXPECT_EQ(lines[0].substr(42), "1,2346E05");
    EXPECT_EQ(lines[1].substr(42), "0,40");
    EXPECT_EQ(lines[3].substr(42), "1,234568E0007");
    EXPECT_EQ(lines[4].substr(42), "0,00001");
    EXPECT_EQ(lines[5].substr(42), "1,23457E6");
    EXPECT_EQ(lines[9].substr(42), "5,00");
    EXPECT_EQ(lines[10].substr(42), "100");
}

TEST_F(ResultFileTest, HeaderEmptiesALongerExistingFile)
{
    const auto path = Scratch("result.txt");
    // 10000 bytes with no line end would stay after a shorter header and add to the line count
    // unless WriteHeader empties the file.
    std::ofstream(path) << std::string(10000, 'x');
    ASSERT_TRUE(WriteHeader(DefaultConditions(path.string())));
    EXPECT_EQ(SplitCrLfLines(ReadFileBytes(path)).size(), 14u);
}

TEST_F(ResultFileTest, ColumnNodesFollowTheTenthsOfTheRadius)
{
    // Column k shows node (k - 1) * N / 10 + 1, rounded down. For N = 4 and k = 4 that is 3 * 4 /
    // 10 + 1 = 2.
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        {3, {1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4}},
        {4, {1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5}},
        {5, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6}},
        {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {15, {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16}},
        {25, {1, 3, 6, 8, 11, 13, 16, 18, 21, 23, 26}},
        {100, {1, 11, 21, 31, 41, 51, 61, 71, 81, 91, 101}},
    };
    for (const auto& [layers, expected] : cases) {
        const TColumnNodes columns = ColumnNodes(layers);
        EXPECT_EQ(std::vector<int>(columns.items.begin(), columns.items.end()), expected) << "N = " << layers;
    }
}

TEST_F(ResultFileTest, RowLinesAreSeventyEightCharactersAndLongerFieldsShift)
{
    OneBasedArray<double, MaxNodes> uniform;
    uniform.items.fill(190.0);
    const TColumnNodes columns = ColumnNodes(10);
    const std::string first = RowLine(0.0, uniform, 190.0, columns, '.');
    EXPECT_EQ(first, "  0.0  190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0");
    EXPECT_EQ(first.size(), 78u);

    OneBasedArray<double, MaxNodes> mixed = uniform;
    // With 10 layers the columns show nodes 1 to 11, so these six values land in T1 to T6. 1200,0
    // takes six characters, the scientific values take their own widths, and -0.04 is written as
    // 0,0.
    mixed[1] = 1200.0;
    mixed[2] = 100000.0;
    mixed[3] = 123456.0;
    mixed[4] = -5.0;
    mixed[5] = -123.4;
    mixed[6] = -0.04;
    EXPECT_EQ(RowLine(5.0, mixed, 28.0, columns, ','),
              "  5,0  1200,0   1E5 1,2346E5  -5,0 -123,4   0,0 190,0 190,0 190,0 190,0 190,0  28,0");
}

TEST_F(ResultFileTest, TableIsAppendedAfterTheHeader)
{
    const auto path = Scratch("result.txt");
    ASSERT_TRUE(WriteHeader(DefaultConditions(path.string())));
    TResultTable table;
    FillTable(table, 3, 3);
    EXPECT_TRUE(Write(path.string(), table, 3));
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(path));
    // The header's 14 lines plus 3 rows give 17 lines. With 3 layers the columns repeat nodes 1 to
    // 4, giving 101 to 104.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[14], "  0.0  101.0 101.0 101.0 101.0 102.0 102.0 102.0 103.0 103.0 103.0 104.0  50.0");
    EXPECT_EQ(lines[16].substr(0, 5), "  2.0");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ResultFileTest, NoRowsOpensAndClosesAndSucceeds)
{
    const auto path = Scratch("result.txt");
    ASSERT_TRUE(WriteHeader(DefaultConditions(path.string())));
    TResultTable table;
    table.RowCount = 0;
    // With zero rows the file must be left exactly as the header wrote it.
    EXPECT_TRUE(Write(path.string(), table, 10));
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(std::filesystem::path(VORELDA_FIXTURES) / "default-header.bin"));
}

// Names that cannot be opened for writing, even by root.
class UnopenableNames : public ResultFileTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Name()
    {
        // The plain file and the folder make "plain-file/result.txt" and "a-folder" fail to open
        // for writing.
        std::ofstream(Scratch("plain-file")) << "x";
        std::filesystem::create_directory(Scratch("a-folder"));
        return Scratch(GetParam()).string();
    }
};

// The writers only say that they failed; the run tells the user (its own
// tests check the messages).
TEST_P(UnopenableNames, HeaderFailsAndCreatesNothing)
{
    const std::string name = Name();
    EXPECT_FALSE(WriteHeader(DefaultConditions(name)));
    EXPECT_TRUE(sink.messages.empty());
    // Neither writer may leave a regular file under a name it could not open.
    EXPECT_FALSE(std::filesystem::is_regular_file(name));
}

TEST_P(UnopenableNames, TableFailsAndWritesNothing)
{
    const std::string name = Name();
    TResultTable table;
    FillTable(table, 2, 10);
    EXPECT_FALSE(Write(name, table, 10));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(std::filesystem::is_regular_file(name));
}

INSTANTIATE_TEST_SUITE_P(Names, UnopenableNames,
                         ::testing::Values("missing-folder/result.txt", "plain-file/result.txt", "a-folder",
                                           "a-folder/"));

TEST_F(ResultFileTest, TableNeedsAnExistingFile)
{
    TResultTable table;
    FillTable(table, 2, 10);
    // WriteResults only appends, so it returns false when the file does not exist yet and does not
    // create it.
    EXPECT_FALSE(Write(Scratch("never-created.txt").string(), table, 10));
    EXPECT_FALSE(std::filesystem::exists(Scratch("never-created.txt")));
}

TEST_F(ResultFileTest, FullDiskDuringTheHeaderRaisesAnErrorNamingTheFile)
{
    try {
        // Writes to /dev/full fail with ENOSPC, and the error must name the file and the system's
        // text.
        WriteHeader(DefaultConditions("/dev/full"));
        FAIL() << "no error raised";
    } catch (const InOutError& error) {
        EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ResultFileTest, FullDiskDuringTheTableRaisesAnError)
{
    TResultTable table;
    FillTable(table, 5, 10);
    EXPECT_THROW(Write("/dev/full", table, 10), InOutError);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ResultFileTest, AFailedWriteReleasesTheFileAndKeepsWhatWasWritten)
{
    const auto path = Scratch("partial.txt");
    TextFile file;
    ASSERT_TRUE(file.Rewrite(path.string()));
    // The expected bytes require "kept" to reach the file before the descriptor is swapped.
    file.WriteLine("kept");
    int descriptor = -1;
    // The writer's descriptor is found as the open descriptor whose target is the path.
    for (const auto& [number, target] : OpenDescriptors())
        if (target == path.string())
            descriptor = number;
    ASSERT_GE(descriptor, 0);
    // Swap the descriptor's target for /dev/full behind the writer's back.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    // From here on every write through that descriptor goes to /dev/full and fails.
    ASSERT_EQ(::dup2(full, descriptor), descriptor);
    ::close(full);
    EXPECT_THROW(file.WriteLine("lost"), InOutError);
    EXPECT_FALSE(file.IsOpen());
    // F_GETFD returns -1 on a closed descriptor, so this shows that the writer closed it after the
    // failure.
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "the descriptor was not released";
    EXPECT_EQ(ReadFileBytes(path), "kept\r\n");
}

} // namespace
