// The texts of the heat left at each zone's end and of the section still
// molten, on the example lines.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "report/LineFile.h"
#include "run/ZoneEndHeatText.h"
#include "tests/support/ExampleLines.h"

namespace {

TLine Example(const char* name)
{
    const TLineFileReading reading = ReadLineFile(ExampleLinePath(name).string());
    EXPECT_TRUE(reading.Line.has_value()) << name;
    return reading.Line ? *reading.Line : TLine{};
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The monofilament: per zone the heat left and the core still molten, and
// where it solidifies; a decimal comma where asked.
TEST(ZoneEndHeatText, CrystallisingLineSaysHeatMoltenAndWhereItSolidifies)
{
    const TLine line = Example("pe-monofilament");
    const TLineResult result = MarchLine(line);
    for (const char symbol : {'.', ','}) {
        const std::vector<std::string> lines = ZoneEndHeatLines(line, result, symbol);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_TRUE(
            StartsWith(lines[0], "heat left at the end of zone 1 \"air gap\", down to its ambient 25 \u00B0C: "))
            << lines[0];
        EXPECT_NE(lines[0].find(" kJ/kg, "), std::string::npos) << lines[0];
        EXPECT_TRUE(StartsWith(lines[1], "heat left at the end of zone 2 \"trough\", down to its ambient 20 \u00B0C: "))
            << lines[1];
        EXPECT_TRUE(StartsWith(lines[2], "still above the solidus at the end of zone 1 \"air gap\": ")) << lines[2];
        EXPECT_NE(lines[2].find(std::string(" of 0") + symbol + "2500 mm (solidus "), std::string::npos) << lines[2];
        EXPECT_TRUE(StartsWith(lines[4], "the whole section is below its solidus from z = ")) << lines[4];
        EXPECT_NE(lines[4].find("from the march's steps"), std::string::npos) << lines[4];
    }
}

// The cable's XLPE insulation crystallises: its layer is named in the
// molten lines; a solid of one material that releases no latent heat gets
// none of these lines.
TEST(ZoneEndHeatText, WhichLinesGetThem)
{
    const TLine cable = Example("cable.line");
    const std::vector<std::string> lines = ZoneEndHeatLines(cable, MarchLine(cable), '.');
    const std::size_t zones = cable.Zones.size();
    ASSERT_EQ(lines.size(), 2 * zones + 1);
    for (std::size_t z = 0; z < zones; ++z) {
        EXPECT_TRUE(StartsWith(lines[z], "heat left at the end of zone " + std::to_string(z + 1))) << lines[z];
        EXPECT_NE(lines[zones + z].find(": layer 2 \"insulation\" "), std::string::npos) << lines[zones + z];
        EXPECT_NE(lines[zones + z].find(" of 0.7000 mm (solidus 85 \u00B0C)"), std::string::npos) << lines[zones + z];
    }

    const TLine fibre = Example("fibre");
    EXPECT_TRUE(ZoneEndHeatLines(fibre, MarchLine(fibre), '.').empty());
    const TLine steel = Example("steel-rod");
    EXPECT_TRUE(ZoneEndHeatLines(steel, MarchLine(steel), '.').empty());
}

} // namespace
