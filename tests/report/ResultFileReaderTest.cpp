/*
 * Writes result files the way a run does and checks that the reader gives back each value exactly
 * as the file prints it, for both decimal symbols and for layer counts from 3 to 100. ReaderTest's
 * WriteRun writes the header, marches the table and appends it, and DefaultFileBytes turns a
 * default run into bytes that the malformed cases edit before handing them to ParseResultFile.
 * Each refusal must name the line and what was expected there, including for huge files and for
 * names that are not regular files. The same RoundTripCases also drive the CSV exporters, whose
 * numbers must parse back to the march's or the file's values.
 */
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "calc/March.h"
#include "platform/DecimalSymbol.h"
#include "report/FixedNotation.h"
#include "report/ResultCsv.h"
#include "report/ResultFile.h"
#include "report/ResultFileReader.h"
#include "run/InputChecks.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SameBits.h"
#include "tests/support/TextLines.h"

namespace {

// What the file shows of a value, read back by the input checks' own
// conversion (not the reader's).
double AsShown(double value, int precision, int digits, char separator)
{
    // The value goes through FixedNotation at the writer's width and decimals, then is read back
    // by TextToReal, so the expected value carries the file's rounding. The -1.0 fallback makes
    // the caller's exact comparison fail as well when the conversion fails.
    const std::optional<double> shown = TextToReal(FixedNotation(value, precision, digits, separator), separator);
    EXPECT_TRUE(shown.has_value());
    return shown.value_or(-1.0);
}

// Only the first occurrence is replaced. A pattern that no longer occurs fails the test here,
// rather than letting a malformed case quietly test an unchanged, valid file.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class ReaderTest : public CoreTest {
protected:
    // Writes a whole result file as a run does and returns its table.
    std::unique_ptr<TResultTable> WriteRun(const TInputConditions& c)
    {
        auto table = std::make_unique<TResultTable>();
        // The header must be written first: WriteResults only appends to an existing file, as
        // TableNeedsAnExistingFile in ResultFileTest shows.
        EXPECT_TRUE(WriteHeader(c));
        MarchTable(c, *table);
        EXPECT_TRUE(WriteResults(c.SaveFileName, table->Z, table->T, table->TAV, table->RowCount, c.Layers));
        return table;
    }

    std::string DefaultFileBytes()
    {
        const TInputConditions c = DefaultConditions(Scratch("default.txt").string());
        WriteRun(c);
        return ReadFileBytes(c.SaveFileName);
    }
};

// The separator is set as the decimal symbol before writing, and change edits the default
// conditions. The CSV tests reuse the change and ignore the separator.
struct RoundTripCase {
    std::string name;
    char separator;
    std::function<void(TInputConditions&)> change;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class ReadsWhatTheWriterWrote : public ReaderTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ReadsWhatTheWriterWrote, ValuesRoundedAsTheFileShowsThem)
{
    const RoundTripCase& testCase = GetParam();
    const char s = testCase.separator;
    // The writer uses the symbol set here, and the reader must detect it from the file, which
    // DecimalSeparator checks.
    SetDecimalSymbol(s);
    TInputConditions c = DefaultConditions(Scratch("result.txt").string());
    testCase.change(c);
    const auto table = WriteRun(c);

    TResultFileContents contents;
    TResultFileError error;
    ASSERT_TRUE(ReadResultFile(c.SaveFileName, contents, error)) << error.Text();
    const TInputConditions& read = contents.Conditions;
    EXPECT_EQ(contents.DecimalSeparator, s);
    // Each pair after the value must match the writer's width and decimals for that field.
    // Density, for example, goes through FixedNotation with 5 and 2.
    EXPECT_EQ(read.Density, AsShown(c.Density, 5, 2, s));
    EXPECT_EQ(read.SpecificHeat, AsShown(c.SpecificHeat, 5, 2, s));
    EXPECT_EQ(read.Conductivity, AsShown(c.Conductivity, 7, 5, s));
    EXPECT_EQ(read.Diameter, AsShown(c.Diameter, 7, 4, s));
    EXPECT_EQ(read.HeatTransferCoeff, AsShown(c.HeatTransferCoeff, 7, 5, s));
    EXPECT_EQ(read.Length, AsShown(c.Length, 6, 1, s));
    EXPECT_EQ(read.Speed, AsShown(c.Speed, 5, 1, s));
    EXPECT_EQ(read.OuterTemperature, AsShown(c.OuterTemperature, 5, 1, s));
    EXPECT_EQ(read.InitialTemperature, AsShown(c.InitialTemperature, 5, 1, s));
    EXPECT_EQ(read.Increment, AsShown(c.Increment, 6, 2, s));
    // Layers is written as a plain integer, so it must come back unchanged.
    EXPECT_EQ(read.Layers, c.Layers);
    ASSERT_EQ(contents.ValueTexts.size(), 11u);
    EXPECT_EQ(contents.ValueTexts[0], FixedNotation(c.Density, 5, 2, s));

    // The file's eleven columns are the nodes at the tenths of the radius:
    // column k (1 to 11) is node (k - 1) N / 10 + 1, rounded down.
    OneBasedArray<int, 11> columns{};
    // Worked example for Layers 15, column 3: (3 - 1) * 15 / 10 + 1 = 30 / 10 + 1 = 4, which is
    // what ColumnNodes gives in ResultFileTest.
    for (int k = 1; k <= 11; ++k)
        columns[k] = (k - 1) * c.Layers / 10 + 1;
    EXPECT_EQ(contents.Columns.items, columns.items);
    // The reader's rows are zero-based, while the table's rows and the column indices are
    // one-based.
    ASSERT_EQ(static_cast<int>(contents.Rows.size()), table->RowCount);
    for (int r = 1; r <= table->RowCount; ++r) {
        const TResultRow& row = contents.Rows[static_cast<std::size_t>(r - 1)];
        ASSERT_EQ(row.Z, AsShown(table->Z[r], 5, 1, s)) << "row " << r;
        for (int k = 1; k <= 11; ++k)
            ASSERT_EQ(row.T[k], AsShown(table->T[r][columns[k]], 5, 1, s)) << "row " << r << " T" << k;
        ASSERT_EQ(row.TAV, AsShown(table->TAV[r], 5, 1, s)) << "row " << r;
    }

    // The same file with LF line ends reads the same.
    std::string bytes = ReadFileBytes(c.SaveFileName);
    // Only the CR of each CRLF is erased, leaving the same lines with LF ends.
    for (std::size_t at; (at = bytes.find("\r\n")) != std::string::npos;)
        bytes.erase(at, 1);
    TResultFileContents fromLf;
    ASSERT_TRUE(ParseResultFile(bytes, fromLf, error)) << error.Text();
    EXPECT_EQ(fromLf.Rows.size(), contents.Rows.size());
    EXPECT_EQ(fromLf.Rows.back().TAV, contents.Rows.back().TAV);
    EXPECT_EQ(fromLf.Conditions.Diameter, read.Diameter);
}

// The cases cover both separators, several layer counts, the largest row count, six-character,
// scientific and zero-looking fields. The same list feeds the CSV tests.
const RoundTripCase RoundTripCases[] = {
    {"Defaults", '.', [](TInputConditions&) {}},
    {"DefaultsWithComma", ',', [](TInputConditions&) {}},
    {"ThreeLayers", '.', [](TInputConditions& c) { c.Layers = 3; }},
    {"FifteenLayersComma", ',',
     [](TInputConditions& c) {
         c.Layers = 15;
         c.Diameter = 0.02;
     }},
    {"HundredLayersThousandAndOneRows", '.',
     [](TInputConditions& c) {
         // 100 / 0.1 = 1000 steps, and the row at z 0 makes 1001 rows.
         c.Layers = 100;
         c.Length = 100.0;
         c.Increment = 0.1;
     }},
    {"Heating", '.',
     [](TInputConditions& c) {
         c.InitialTemperature = 20.0;
         c.OuterTemperature = 400.0;
         // At five decimals 0.01234567 is written as 0.01235, so the reader must return the
         // rounded value.
         c.HeatTransferCoeff = 0.01234567;
     }},
    {"SixCharacterFields", ',',
     [](TInputConditions& c) {
         // A temperature of 1200.0 needs six characters, one more than the usual field.
         c.InitialTemperature = 1200.0;
         c.OuterTemperature = 1000.0;
     }},
    {"ScientificFields", '.',
     [](TInputConditions& c) {
         c.InitialTemperature = 123456.0;
         c.OuterTemperature = 100000.0;
         c.Length = 1234567.0;
         c.Increment = 2000.0;
         c.Density = 123456.0;
     }},
    {"ValuesShownAsZero", '.',
     [](TInputConditions& c) {
         // At five decimals 0.000004 is written as 0.00000, and AsShown expects 0 back rather than
         // a refusal.
         c.HeatTransferCoeff = 0.000004;
         c.Length = 0.3;
         c.Increment = 0.1;
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadsWhatTheWriterWrote, ::testing::ValuesIn(RoundTripCases), CaseName());

// With an initial temperature of 123456, every node of the first row is written in scientific
// form, so the T1 and T2 fields sit side by side as 1.2346E5.
TEST_F(ReaderTest, FileOfTheScientificCaseHoldsTheWideFields)
{
    TInputConditions c = DefaultConditions(Scratch("wide.txt").string());
    c.InitialTemperature = 123456.0;
    c.OuterTemperature = 1200.0;
    WriteRun(c);
    const std::string bytes = ReadFileBytes(c.SaveFileName);
    EXPECT_NE(bytes.find("1.2346E5 1.2346E5"), std::string::npos);
    TResultFileContents contents;
    TResultFileError error;
    ASSERT_TRUE(ParseResultFile(bytes, contents, error)) << error.Text();
    // The reader returns the shown value, 1.2346E5 = 123460, not the 123456 that was written.
    EXPECT_EQ(contents.Rows[0].T[1], 123460.0);
    EXPECT_EQ(contents.Conditions.OuterTemperature, 1200.0);
}

// line is the one-based line the error must name, and expected is a substring of the error's
// Expected text.
struct MalformedCase {
    std::string name;
    std::function<std::string(const std::string& valid)> make;
    int line;
    std::string expected; // a part of what the error says was expected
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class RefusesMalformedFiles : public ReaderTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(RefusesMalformedFiles, NamingTheLineAndWhatWasExpected)
{
    const MalformedCase& testCase = GetParam();
    const std::string bytes = testCase.make(DefaultFileBytes());
    TResultFileContents contents;
    TResultFileError error;
    ASSERT_FALSE(ParseResultFile(bytes, contents, error));
    EXPECT_EQ(error.Line, testCase.line) << error.Text();
    EXPECT_NE(error.Expected.find(testCase.expected), std::string::npos) << error.Text();
    // The error text must begin with "line N: expected ", with N the line it names.
    EXPECT_EQ(error.Text().rfind("line " + std::to_string(testCase.line) + ": expected ", 0), 0u) << error.Text();
}

// The default file's first row is 78 characters plus CRLF: a Z field of 5 characters, T1 of 7, and
// T2 to T11 and TAV of 6 each (5 + 7 + 11 * 6 = 78).
const std::string FirstRow = "  0.0  190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0\r\n";

const MalformedCase MalformedCases[] = {
    {"Empty", [](const std::string&) { return std::string(); }, 1, "file ends"},
    {"Binary",
     [](const std::string&) {
         // The string is built with an explicit length of 11 so that its embedded NUL bytes are
         // kept.
         return std::string("\x7F"
                            "ELF\x02\x01\x01\0\0\0\n",
                            11);
     },
     1, "label of the Density"},
    {"TruncatedInTheLastRow", [](const std::string& v) { return v.substr(0, v.size() - 10); }, 55, "line end"},
    {"TruncatedAfterTheSecondLine",
     [](const std::string& v) { return v.substr(0, v.find("\r\n", v.find("\r\n") + 2) + 2); }, 3,
     "file ends before it"},
    {"HeaderOnly", [](const std::string& v) { return v.substr(0, v.find(FirstRow)); }, 15, "did not complete"},
    {"MisspelledLabel", [](const std::string& v) { return Replace(v, "Density ", "Densitx "); }, 1,
     "label of the Density"},
    {"DegreeSignInUtf8", [](const std::string& v) { return Replace(v, "(cal/g.\x81\x8E)", "(cal/g\xE2\x84\x83)"); }, 2,
     "label of the Specific Heat"},
    {"TooFewDecimals", [](const std::string& v) { return Replace(v, "=  0.40\r\n", "=  0.4\r\n"); }, 2,
     "Specific Heat (cal/g.C) written with 2 decimals, found \"0.4\""},
    {"BlankAfterAValue", [](const std::string& v) { return Replace(v, "=  0.0142\r\n", "=  0.0142 \r\n"); }, 4,
     "Diameter"},
    {"PlusSign", [](const std::string& v) { return Replace(v, "=  66.0\r\n", "=  +66.0\r\n"); }, 7, "Speed"},
    {"TwoLayers", [](const std::string& v) { return Replace(v, "=  10\r\n", "=  2\r\n"); }, 11, "3 to 100"},
    {"LeadingZeroLayers", [](const std::string& v) { return Replace(v, "=  10\r\n", "=  010\r\n"); }, 11, "3 to 100"},
    {"MissingEmptyLine", [](const std::string& v) { return Replace(v, "\r\n\r\n\r\n", "\r\n\r\n"); }, 13, "empty line"},
    {"OtherTitles", [](const std::string& v) { return Replace(v, "T10   T11", "T10  T11 "); }, 14, "column titles"},
    {"CommaInATableOfPoints", [](const std::string& v) { return Replace(v, "  5.0  ", "  5,0  "); }, 16,
     "decimal symbol '.'"},
    {"RowWithTwelveNumbers", [](const std::string& v) { return Replace(v, FirstRow, FirstRow.substr(0, 72) + "\r\n"); },
     15, "only 12"},
    {"RowWithFourteenNumbers",
     [](const std::string& v) { return Replace(v, FirstRow, FirstRow.substr(0, 78) + " 190.0\r\n"); }, 15,
     "more after TAV"},
    {"ShiftedField", [](const std::string& v) { return Replace(v, "  0.0  190.0", "  0.0   190.0"); }, 15,
     "in their columns"},
    {"NotANumber", [](const std::string& v) { return Replace(v, "  0.0  190.0 190.0", "  0.0  190.0   NAN"); }, 15,
     "T2 written with 1 decimal"},
    {"NegativeZero", [](const std::string& v) { return Replace(v, "  0.0  190.0", " -0.0  190.0"); }, 15,
     "Z written with 1 decimal"},
    {"TwoDecimalsInATemperature", [](const std::string& v) { return Replace(v, "  0.0  190.0", "  0.0  19.05"); }, 15,
     "T1 written with 1 decimal, found \"19.05\""},
    {"FirstRowNotAtZero", [](const std::string& v) { return Replace(v, "  0.0  190.0", "  1.0  190.0"); }, 15,
     "first row at Z 0.0"},
    {"ZGoesBack", [](const std::string& v) { return Replace(v, "\r\n 10.0  ", "\r\n  4.0  "); }, 17,
     "no smaller than in the row before"},
    {"EmptyLineAtTheEnd", [](const std::string& v) { return v + "\r\n"; }, 56, "found an empty line"},
    {"CarriageReturnsAlone",
     [](const std::string& v) {
         std::string bytes = v;
         for (std::size_t at; (at = bytes.find('\n')) != std::string::npos;)
             bytes.erase(at, 1);
         return bytes;
     },
     1, "CR alone"},
    {"OverlongLine", [](const std::string& v) { return v.substr(0, v.size() - 2) + std::string(300, ' ') + "\r\n"; },
     55, "at most 200 bytes"},
    {"MoreRowsThanATableHolds",
     [](const std::string& v) {
         std::string bytes = v.substr(0, v.find(FirstRow));
         for (int r = 0; r < MaxRows + 1; ++r)
             bytes += FirstRow;
         return bytes;
     },
     14 + MaxRows + 1, "after 1001 table rows"},
};

INSTANTIATE_TEST_SUITE_P(Files, RefusesMalformedFiles, ::testing::ValuesIn(MalformedCases), CaseName());

TEST_F(ReaderTest, HugeFileIsRefusedFromItsStartAlone)
{
    // A result file followed by a gigabyte of zeros, stored sparse.
    const auto path = Scratch("huge.txt");
    // The temporary stream is closed at the end of this statement, before the resize.
    std::ofstream(path, std::ios::binary) << DefaultFileBytes();
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
    TResultFileContents contents;
    TResultFileError error;
    ASSERT_FALSE(ReadResultFile(path.string(), contents, error));
    EXPECT_EQ(error.Line, 56) << error.Text();
    EXPECT_NE(error.Expected.find("at most 200 bytes"), std::string::npos) << error.Text();
}

TEST_F(ReaderTest, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    const auto fifo = Scratch("pipe");
    // A FIFO opened for reading blocks until a writer appears, so a reader that opened it would
    // hang this test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {Scratch("missing.txt").string(), "No such file or directory"},
        {Scratch("").string(), "It is a folder"},
        {fifo.string(), "It is not a regular file"},
        {"/dev/zero", "It is not a regular file"},
    };
    for (const auto& testCase : cases) {
        TResultFileContents contents;
        TResultFileError error;
        EXPECT_FALSE(ReadResultFile(testCase.name, contents, error)) << testCase.name;
        EXPECT_EQ(error.Line, 0);
        EXPECT_EQ(error.Text(), "Cannot read the file \"" + testCase.name + "\": " + testCase.reason);
    }
}

// std::from_chars must consume the whole text. On failure it leaves the value at -1.0.
double Parsed(const std::string& text)
{
    double value = -1.0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(status == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

class CsvTest : public ReaderTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CsvTest, RunCsvHoldsEveryNodeBitForBit)
{
    TInputConditions c = DefaultConditions(Scratch("unused").string());
    GetParam().change(c);
    auto table = std::make_unique<TResultTable>();
    MarchTable(c, *table);
    // RunCsv gives one header line plus one line per table row, holding every node rather than the
    // file's eleven columns.
    const std::vector<std::string> lines = RunCsv(c, *table);
    ASSERT_EQ(static_cast<int>(lines.size()), table->RowCount + 1);
    const std::vector<std::string> header = SplitAt(lines[0], ",");
    // A row has Layers + 3 fields: Z, the Layers + 1 nodes, and TAV.
    ASSERT_EQ(static_cast<int>(header.size()), c.Layers + 3);
    EXPECT_EQ(header.front(), "Z (cm)");
    EXPECT_EQ(header[1], "node 1 r=0 cm (\u00B0C)");
    EXPECT_EQ(header.back(), "TAV (\u00B0C)");
    for (int r = 1; r <= table->RowCount; ++r) {
        const std::vector<std::string> fields = SplitAt(lines[static_cast<std::size_t>(r)], ",");
        ASSERT_EQ(static_cast<int>(fields.size()), c.Layers + 3) << "row " << r;
        // Bit equality requires the CSV to print each double in a form that parses back to the
        // same double.
        ASSERT_TRUE(SameBits(Parsed(fields[0]), table->Z[r])) << "row " << r;
        for (int m = 1; m <= c.Layers + 1; ++m)
            ASSERT_TRUE(SameBits(Parsed(fields[static_cast<std::size_t>(m)]), table->T[r][m]))
                << "row " << r << " node " << m << ": " << fields[static_cast<std::size_t>(m)];
        ASSERT_TRUE(SameBits(Parsed(fields.back()), table->TAV[r])) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CsvTest, ::testing::ValuesIn(RoundTripCases), CaseName());

// With the default diameter of 0.0142 cm and 10 layers, the radius 0.0071 is split into tenths, so
// node 2 is at 0.00071 and node 11 at 0.0071.
TEST_F(ReaderTest, CsvHeaderNamesEachNodeAndItsRadius)
{
    TInputConditions c = DefaultConditions(Scratch("unused").string());
    auto table = std::make_unique<TResultTable>();
    MarchTable(c, *table);
    const std::vector<std::string> header = SplitAt(RunCsv(c, *table)[0], ",");
    EXPECT_EQ(header[2], "node 2 r=0.00071 cm (\u00B0C)");
    EXPECT_EQ(header[11], "node 11 r=0.0071 cm (\u00B0C)");
}

// With 100 layers, file column T2 is node (2 - 1) * 100 / 10 + 1 = 11 of 101, at radius 10 *
// 0.0071 / 100 = 0.00071 cm.
TEST_F(ReaderTest, CsvOfAFileHasItsElevenColumnsAndSaysWhichNodes)
{
    TInputConditions c = DefaultConditions(Scratch("hundred.txt").string());
    c.Layers = 100;
    WriteRun(c);
    TResultFileContents contents;
    TResultFileError error;
    ASSERT_TRUE(ReadResultFile(c.SaveFileName, contents, error)) << error.Text();
    const std::vector<std::string> lines = ResultFileCsv(contents);
    ASSERT_EQ(lines.size(), contents.Rows.size() + 1);
    const std::vector<std::string> header = SplitAt(lines[0], ",");
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(header[2], "T2 file column = node 11 of 101 r=0.00071 cm (\u00B0C)");
    EXPECT_EQ(header[11], "T11 file column = node 101 of 101 r=0.0071 cm (\u00B0C)");
    for (std::size_t r = 0; r < contents.Rows.size(); ++r) {
        const std::vector<std::string> fields = SplitAt(lines[r + 1], ",");
        ASSERT_EQ(fields.size(), 13u);
        EXPECT_EQ(Parsed(fields[0]), contents.Rows[r].Z);
        for (int k = 1; k <= 11; ++k)
            EXPECT_EQ(Parsed(fields[static_cast<std::size_t>(k)]), contents.Rows[r].T[k]);
        EXPECT_EQ(Parsed(fields[12]), contents.Rows[r].TAV);
    }
    // Values are printed without trailing zeros, so the first row's 0.0 and 190.0 appear as 0 and
    // 190.
    EXPECT_EQ(lines[1], "0,190,190,190,190,190,190,190,190,190,190,190,190");
}

// WriteCsvFile ends every line, including the last, with CRLF. When the file cannot be created,
// reason receives the system's error text.
TEST_F(ReaderTest, CsvFileEndsEachLineInCrLfAndReportsAnUncreatableName)
{
    const auto path = Scratch("table.csv");
    std::string reason;
    ASSERT_TRUE(WriteCsvFile(path.string(), {"a,b", "1,2"}, reason));
    EXPECT_EQ(ReadFileBytes(path), "a,b\r\n1,2\r\n");
    EXPECT_FALSE(WriteCsvFile(Scratch("missing/table.csv").string(), {"a"}, reason));
    EXPECT_EQ(reason, "No such file or directory");
}

} // namespace
