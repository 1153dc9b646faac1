// The fibre line built in code against the file it stands for: the suites
// that march FibreLine() answer for docs/lines/fibre.toml only while the two
// hold the same line.

#include <string>

#include <gtest/gtest.h>

#include "line/LineKeys.h"
#include "report/LineFile.h"
#include "tests/support/FibreLine.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/SameBits.h"
#include "tests/support/SameLine.h"

namespace {

// Every quantity key of the line, each zone's by its number: the SI value,
// the number and the unit, bit for bit, and present in both or in neither.
TEST(FibreLineFile, FibreLineIsTheLineTheFileReadsQuantityByQuantity)
{
    const std::string path = FibreLinePath().string();
    const TLineFileReading reading = ReadLineFile(path);
    ASSERT_TRUE(reading.Line) << LineProblemText(path, reading.Problem);
    const TLine& file = *reading.Line;
    const TLine code = FibreLine();
    ASSERT_EQ(code.Zones.size(), file.Zones.size());

    int compared = 0;
    for (const TLineKey& key : LineKeys()) {
        if (!key.Quantity.Read)
            continue;
        const std::size_t zones = key.Table == TLineTable::Zone ? file.Zones.size() : 1;
        for (std::size_t zone = 0; zone < zones; ++zone) {
            const std::string dotted = DottedKey(key, zone);
            const TQuantity* fromFile = key.Quantity.Read(file, zone);
            const TQuantity* fromCode = key.Quantity.Read(code, zone);
            ASSERT_EQ(fromCode != nullptr, fromFile != nullptr) << dotted << ": given in one line only";
            if (!fromFile)
                continue;
            const std::string both = dotted + ": " + same_line::Shown(*fromCode) + " in code, " +
                                     same_line::Shown(*fromFile) + " in the file";
            EXPECT_TRUE(SameBits(fromCode->Si, fromFile->Si)) << both;
            EXPECT_TRUE(SameBits(fromCode->Number, fromFile->Number)) << both;
            EXPECT_TRUE(fromCode->Unit == fromFile->Unit) << both;
            ++compared;
        }
    }
    // Three of the wire, three of the material, four of each of three zones
    // (the emissivity always held) and the increment.
    EXPECT_GE(compared, 3 + 3 + 3 * 4 + 1);
    // What is no quantity: names, models, tables, the tolerance and scheme.
    EXPECT_EQ(LineDifference(code, file), "");
}

} // namespace
