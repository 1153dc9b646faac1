// The inputs' uncertainties as written: ReadUncertainInput's forms and
// refusals, and the line file's [uncertainty] table read at its places.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/LineFile.h"
#include "report/UncertaintyEntry.h"

namespace {

// Checks how an uncertainty text for one of the line's inputs becomes a standard uncertainty in SI
// units. The shared line text has a constant-coefficient zone "gap" and a cross-flow zone "blown".
// TheLine parses it for each test, and ReadUncertainInput then takes a key and a text: accepted
// cases check StandardSi and Key, and refused ones look for a fragment of the error. The last two
// tests append an [uncertainty] table to the same text and read it through ReadLineText, checking
// the inputs it fills, in the order written, and the line and column where a bad entry is
// reported.
constexpr const char* Line = R"toml([wire]
diameter = "0.142 mm"
initial_temperature = 190
speed = "66 m/min"

[material]
density = 1050
specific_heat = 1675
conductivity = 0.1465

[[zone]]
name = "gap"
length = "0.5 m"
heat_transfer_coefficient = 15
ambient_temperature = 28
emissivity = 0.5

[[zone]]
name = "blown"
length = "0.5 m"
heat_transfer_coefficient = { correlation = "cross flow", air_speed = "5 m/s" }
ambient_temperature = 28
)toml";

// Uses EXPECT rather than ASSERT because gtest's fatal assertions work only in functions returning
// void; on a parse failure it returns a default TLine, so each test still runs and fails on its
// own checks.
TLine TheLine()
{
    const TLineFileReading reading = ReadLineText(Line);
    EXPECT_TRUE(reading.Line) << reading.Problem.Message;
    return reading.Line.value_or(TLine{});
}

TEST(UncertainInput, EachFormGivesTheStandardUncertaintyInSi)
{
    const TLine line = TheLine();
    struct Case {
        const char* key;
        const char* text;
        double si;
    };
    // A zone is named either by its name or by its 1-based place, so zone.1 is gap. A percentage
    // is taken of the key's value: 20% of gap's 15 gives 3.0, and 10% of blown's 5 m/s air speed
    // gives 0.5. A bare number is read in the unit the file writes the key in: wire.speed is
    // written in m/min, so ±6 is 6/60 = 0.1 m/s, while ±0.002 mm is 2e-6 m.
    const std::vector<Case> cases = {
        {"zone.gap.heat_transfer_coefficient", "\u00B120%", 3.0},
        {"zone.gap.heat_transfer_coefficient", "+- 20 %", 3.0},
        {"zone.1.heat_transfer_coefficient", "\u00B1 1.5 W/(m\u00B2\u00B7K)", 1.5},
        // A difference: the degree Celsius's step, not its offset.
        {"zone.gap.ambient_temperature", "\u00B12 \u00B0C", 2.0},
        {"zone.gap.ambient_temperature", "+-2 K", 2.0},
        {"zone.gap.ambient_temperature", "\u00B12", 2.0},
        // Bare, in the unit the file writes the key in.
        {"wire.speed", "\u00B16", 0.1},
        {"wire.speed", "\u00B10.1 m/s", 0.1},
        {"wire.diameter", "\u00B10.002 mm", 2e-6},
        {"zone.gap.emissivity", "\u00B10.05", 0.05},
        {"zone.blown.air_speed", "\u00B110%", 0.5},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto input = ReadUncertainInput(line, c.key, c.text, error);
        ASSERT_TRUE(input) << c.key << " = " << c.text << ": " << error;
        // The tolerance scales with the expected value, so 2e-6 m is held to the same relative
        // precision as 3.0.
        EXPECT_NEAR(input->StandardSi, c.si, 1e-12 * c.si) << c.key << " = " << c.text;
        EXPECT_EQ(input->Key, c.key);
    }
}

TEST(UncertainInput, MalformedOnesAreRefusedWithTheirReason)
{
    const TLine line = TheLine();
    struct Case {
        const char* key;
        const char* text;
        const char* message;
    };
    // Each message is a fragment searched for in the error, so a case may hold only part of the
    // text. zone.3 is refused because the line has two zones, and blown's coefficient is a
    // correlation, so there only air_speed takes an uncertainty.
    const std::vector<Case> cases = {
        {"wire.speed", "20%", "expected \u00B1X% or \u00B1VALUE, found \"20%\""},
        {"wire.speed", "\u00B1fast", "expected a speed in m/s, m/min or cm/s"},
        {"wire.speed", "\u00B1x%", "expected \u00B1X% or \u00B1VALUE, found \"\u00B1x%\""},
        {"wire.speed", "\u00B10%", "the uncertainty must be above zero and finite, found \"\u00B10%\""},
        {"wire.speed", "\u00B1-5%", "the uncertainty must be above zero and finite"},
        {"wire.speed", "\u00B12 kg", "expected a speed"},
        {"wire.initial_temperature", "\u00B15%",
         "a temperature's uncertainty is a difference: give it in K or \u00B0C, not in %"},
        {"wire.colour", "\u00B11%", "\"wire.colour\" is not a quantity of the line"},
        {"zone.3.length", "\u00B11%", "\"zone.3.length\" is not a quantity of the line"},
        {"solver.increment", "\u00B11%", "\"solver.increment\" is a setting of the solver, not an input of the line"},
        {"zone.blown.heat_transfer_coefficient", "\u00B120%",
         "is a table or a correlation here: only a constant coefficient takes an uncertainty"},
        {"zone.gap.air_speed", "\u00B11%", "enters only the cross-flow correlation, which zone \"gap\" does not use"},
        {"zone.gap.surroundings_temperature", "\u00B11 K",
         "\"zone.gap.surroundings_temperature\" is not given in the line"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadUncertainInput(line, c.key, c.text, error)) << c.key << " = " << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.key << " = " << c.text << ": " << error;
    }
}

// Counts newline characters; a text ending in one, as Line does, gives its number of lines, 22
// here.
int LinesOf(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(LineFileUncertainty, TheTableIsReadWithTheLine)
{
    const std::string text = std::string(Line) +
                             "\n[uncertainty]\n\"zone.gap.heat_transfer_coefficient\" = \"\u00B120%\"\n"
                             "\"wire.speed\" = \"+-1 m/min\"\n";
    std::vector<TUncertainInput> inputs;
    const TLineFileReading reading = ReadLineText(text, &inputs);
    ASSERT_TRUE(reading.Line) << reading.Problem.Message;
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].Key, "zone.gap.heat_transfer_coefficient");
    EXPECT_DOUBLE_EQ(inputs[0].StandardSi, 3.0);
    EXPECT_EQ(inputs[1].Key, "wire.speed");
    // One m/min is 1/60 m/s, and the entries come back in the order the table gives them.
    EXPECT_DOUBLE_EQ(inputs[1].StandardSi, 1.0 / 60.0);
    // The reader without the table's receiver reads the same line.
    EXPECT_TRUE(ReadLineText(text).Line);
}

TEST(LineFileUncertainty, AProblemOfAnEntryIsTheFilesAtItsPlace)
{
    const int table = LinesOf(Line) + 2;
    struct Case {
        std::string entries;
        int line, column;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"\"wire.speed\" = 0.1\n", table + 1, 16,
         "[uncertainty] \"wire.speed\" must be a string \"\u00B1X%\" or \"\u00B1VALUE\", found a floating-point "
         "number"},
        {"\"wire.speed\" = \"\u00B11%\"\n\"zone.pool.length\" = \"\u00B11%\"\n", table + 2, 22,
         "[uncertainty] \"zone.pool.length\": \"zone.pool.length\" is not a quantity of the line"},
        {"\"wire.initial_temperature\" = \"\u00B11%\"\n", table + 1, 30,
         "[uncertainty] \"wire.initial_temperature\": a temperature's uncertainty is a difference"},
        {"\"wire.speed\" = \"1%\"\n", table + 1, 16,
         "[uncertainty] \"wire.speed\": expected \u00B1X% or \u00B1VALUE, found \"1%\""},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(Line) + "\n[uncertainty]\n" + c.entries;
        std::vector<TUncertainInput> inputs;
        const TLineFileReading reading = ReadLineText(text, &inputs);
        ASSERT_FALSE(reading.Line) << c.entries;
        EXPECT_EQ(reading.Problem.Line, c.line) << c.entries;
        EXPECT_EQ(reading.Problem.Column, c.column) << c.entries;
        EXPECT_NE(reading.Problem.Message.find(c.message), std::string::npos) << reading.Problem.Message;
    }
    const TLineFileReading notATable = ReadLineText("uncertainty = 3\n" + std::string(Line));
    ASSERT_FALSE(notATable.Line);
    EXPECT_EQ(notATable.Problem.Message, "\"uncertainty\" must be the table [uncertainty], found an integer");
    EXPECT_EQ(notATable.Problem.Line, 1);
}

} // namespace
