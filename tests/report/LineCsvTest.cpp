/*
 * Marches the fibre line under the accurate and the classic scheme, writes the result with
 * LineCsv, and reads every cell back to compare it bit for bit with the march's row. The header
 * line and one line per row are checked column by column, and NaN error estimates must be empty
 * cells. A second test renames the first zone to check how names with commas, quotes or line ends
 * are quoted and split back.
 */
#include "report/LineCsv.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "tests/support/FibreLine.h"
#include "tests/support/LineTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SameBits.h"

namespace {

const std::string Celsius = "\u00B0C";

// Requires from_chars to consume the whole cell, so text after the number, a leading blank or a
// '+' fails the expectation. On failure the value is left at -1 and returned.
double Parsed(const std::string& text)
{
    double value = -1.0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(status == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

struct LineCsvCase {
    std::string name;
    TLine line;
    bool estimated; // the accurate scheme estimates its errors, the classic one not
};

// The same line as FibreLine(), with the classic scheme and a 1 cm increment; this is the case
// whose rows carry no error estimates.
TLine ClassicFibreLine()
{
    TLine line = FibreLine();
    line.Solver.Scheme = TScheme::Classic;
    line.Solver.Increment = In(1.0, TQuantityKind::Length, "cm");
    return line;
}

const LineCsvCase LineCsvCases[] = {
    {"Accurate", FibreLine(), true},
    {"Classic", ClassicFibreLine(), false},
};

class LineCsvTest : public ::testing::TestWithParam<LineCsvCase> {};

TEST_P(LineCsvTest, EveryColumnHoldsTheMarchsValueBitForBit)
{
    const TLine& line = GetParam().line;
    const TLineResult result = MarchLine(line);
    ASSERT_FALSE(result.Rows.empty());
    const std::size_t nodes = result.Rows.front().Nodes.size();
    // One node per layer boundary from the axis out: 10 layers give 11 nodes.
    ASSERT_EQ(nodes, static_cast<std::size_t>(result.Layers) + 1);
    const std::vector<std::string> lines = LineCsv(line, result);
    ASSERT_EQ(lines.size(), result.Rows.size() + 1);

    const std::vector<std::string> header = CsvFields(lines[0]);
    // The columns are z and zone, a temperature per node, the mean and three error estimates: with
    // 11 nodes, 2 + 11 + 1 + 3 = 17 columns.
    const std::size_t columns = 2 + nodes + 1 + 3;
    ASSERT_EQ(header.size(), columns);
    EXPECT_EQ(header[0], "z (m)");
    EXPECT_EQ(header[1], "zone");
    EXPECT_EQ(header[2], "node 1 r=0 mm (" + Celsius + ")");
    EXPECT_EQ(header[1 + nodes], "node " + std::to_string(nodes) + " r=0.071 mm (" + Celsius + ")");
    EXPECT_EQ(header[2 + nodes], "mean (" + Celsius + ")");
    EXPECT_EQ(header[3 + nodes], "axis error estimate (K)");
    EXPECT_EQ(header[4 + nodes], "surface error estimate (K)");
    EXPECT_EQ(header[5 + nodes], "mean error estimate (K)");

    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        const TLineRow& row = result.Rows[r];
        const std::vector<std::string> fields = CsvFields(lines[r + 1]);
        ASSERT_EQ(fields.size(), columns) << "row " << r;
        ASSERT_TRUE(SameBits(Parsed(fields[0]), row.Z)) << "row " << r << ": " << fields[0];
        ASSERT_EQ(fields[1], line.Zones[static_cast<std::size_t>(row.Zone)].Name) << "row " << r;
        for (std::size_t j = 0; j < nodes; ++j)
            ASSERT_TRUE(SameBits(Parsed(fields[2 + j]), row.Nodes[j]))
                << "row " << r << " node " << j << ": " << fields[2 + j];
        ASSERT_TRUE(SameBits(Parsed(fields[2 + nodes]), row.Mean)) << "row " << r;
        for (std::size_t q = 0; q < 3; ++q) {
            const std::string& cell = fields[3 + nodes + q];
            // A scheme that makes no estimate leaves NaN in the row, which is written as an empty
            // cell rather than a number.
            if (std::isnan(row.Error[q]))
                ASSERT_EQ(cell, "") << "row " << r << " error " << q;
            else
                ASSERT_TRUE(SameBits(Parsed(cell), row.Error[q])) << "row " << r << " error " << q << ": " << cell;
        }
    }
    // Each zone's rows name it, in the line's order.
    EXPECT_EQ(CsvFields(lines[1])[1], "air gap");
    EXPECT_EQ(CsvFields(lines.back())[1], "air");
    // The estimates are there exactly when the scheme makes them.
    const std::vector<std::string> last = CsvFields(lines.back());
    // On the last row, checks the last error column and the first one, the axis estimate: both are
    // empty exactly for the classic case.
    EXPECT_EQ(last.back().empty(), !GetParam().estimated) << lines.back();
    EXPECT_EQ(last[3 + nodes].empty(), !GetParam().estimated) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(Schemes, LineCsvTest, ::testing::ValuesIn(LineCsvCases), CaseName());

TEST(LineCsv, QuotesANameThatHoldsACommaAQuoteOrALineEnd)
{
    const TLine fibre = FibreLine();
    // Marched once from the unrenamed line; the name changes only the text, so the same result
    // serves every case.
    const TLineResult result = MarchLine(fibre);
    const struct {
        std::string name;
        std::string field; // as written
    } cases[] = {
        {"air gap", "air gap"},
        {"gap, upper", "\"gap, upper\""},
        {"the \"cold\" trough", "\"the \"\"cold\"\" trough\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"semicolon; fine", "semicolon; fine"},
    };
    for (const auto& testCase : cases) {
        TLine line = fibre;
        line.Zones.front().Name = testCase.name;
        const std::vector<std::string> lines = LineCsv(line, result);
        // Row 1 is z = 0, in the first zone.
        EXPECT_EQ(lines[1].substr(0, 3 + testCase.field.size()), "0," + testCase.field + ",") << testCase.name;
        const std::vector<std::string> fields = CsvFields(lines[1]);
        // Matching the header's field count shows that CsvFields takes a quoted comma or line end
        // as part of one field.
        EXPECT_EQ(fields.size(), CsvFields(lines[0]).size()) << testCase.name;
        EXPECT_EQ(fields[1], testCase.name);
    }
}

} // namespace
