// The line file's [answers] target, and the plain hints for its usual
// syntax errors.

#include <string>

#include <gtest/gtest.h>

#include "report/LineFile.h"

namespace {

// A minimal valid line of fourteen rows ending in a newline; the tests append a blank row and then
// [answers], so the [answers] header lands on row 16 and its target on row 17.
constexpr const char* Line = R"toml([wire]
diameter = "0.142 mm"
initial_temperature = 190
speed = "66 m/min"

[material]
density = 1050
specific_heat = 1675
conductivity = 0.1465

[[zone]]
length = "0.5 m"
heat_transfer_coefficient = 15
ambient_temperature = 28
)toml";

TEST(LineFileTarget, ReadInItsOwnUnitAndWrittenBack)
{
    // The target is a quoted string with its unit, so reading keeps kelvin as its unit with Si
    // 350. Writing must put it back in the same spelling, and a second read must give the same SI
    // value.
    const std::string text = std::string(Line) + "\n[answers]\ntarget = \"350 K\"\n";
    const TLineFileReading reading = ReadLineText(text);
    ASSERT_TRUE(reading.Line) << reading.Problem.Message;
    ASSERT_TRUE(reading.Target);
    EXPECT_EQ(reading.Target->Si, 350.0);
    EXPECT_STREQ(reading.Target->Unit->Spelling, "K");
    const std::string written = WriteLineText(*reading.Line, reading.Target);
    EXPECT_NE(written.find("\n[answers]\ntarget = \"350 K\"\n"), std::string::npos) << written;
    const TLineFileReading again = ReadLineText(written);
    ASSERT_TRUE(again.Target);
    EXPECT_EQ(again.Target->Si, 350.0);
}

// With no [answers] table the reading holds no target, and the writer, called without one, emits
// no [answers] header at all.
TEST(LineFileTarget, AbsentWithoutAnswers)
{
    const TLineFileReading reading = ReadLineText(Line);
    ASSERT_TRUE(reading.Line);
    EXPECT_FALSE(reading.Target);
    EXPECT_EQ(WriteLineText(*reading.Line).find("[answers]"), std::string::npos);
}

// One refused [answers] text, with the row and column its problem must be reported at and the text
// its message must start with.
struct TRefusal {
    const char* Answers;
    int Line;
    int Column;
    const char* Message;
};

TEST(LineFileTarget, RefusedAtItsLineAndColumn)
{
    // Positions follow from Line's fourteen rows plus the blank row. A bad value sits after
    // "target = " at column 10; an unknown key or an array of tables is placed at column 1 of its
    // row. -300 °C lies 26.85 degrees below -273.15 °C.
    const TRefusal refusals[] = {
        {"[answers]\ntarget = \"-300 °C\"\n", 17, 10, "[answers] target must not be below absolute zero"},
        {"[answers]\ntarget = true\n", 17, 10, "[answers] target: expected a temperature"},
        {"[answers]\ntargte = 60\n", 17, 1, "unknown key \"targte\" in [answers]; did you mean \"target\"?"},
        {"[[answers]]\ntarget = 60\n", 16, 1, "\"answers\" must be the table [answers], found an array"},
    };
    for (const TRefusal& refusal : refusals) {
        const TLineFileReading reading = ReadLineText(std::string(Line) + "\n" + refusal.Answers);
        EXPECT_FALSE(reading.Line) << refusal.Answers;
        EXPECT_EQ(reading.Problem.Line, refusal.Line) << refusal.Answers;
        EXPECT_EQ(reading.Problem.Column, refusal.Column) << refusal.Answers;
        // rfind at position 0 only checks that the message starts with the expected text, so any
        // detail appended after it does not fail the case.
        EXPECT_EQ(reading.Problem.Message.rfind(refusal.Message, 0), 0u) << reading.Problem.Message;
    }
}

// toml++ names these in terms of its grammar; the user is told what to mend.
TEST(LineFileSyntax, UsualSlipsGetPlainHints)
{
    // Each slip is one replacement in Line with the exact hint it must give. A hint quotes the
    // user's own text, keeping its sign and spacing but dropping a trailing comment, as the last
    // case shows.
    const struct {
        const char* From;
        const char* To;
        const char* Message;
    } slips[] = {
        {"diameter = \"0.142 mm\"", "diameter = \"0.142 mm",
         "a string is not closed: add its closing quote before the end of the line"},
        {"diameter = \"0.142 mm\"", "diameter = 0.142 mm", "quote a value with a unit: diameter = \"0.142 mm\""},
        {"diameter = \"0.142 mm\"", "diameter = 0.142mm", "quote a value with a unit: diameter = \"0.142mm\""},
        {"speed = \"66 m/min\"", "speed = -66 m/min # fast", "quote a value with a unit: speed = \"-66 m/min\""},
    };
    for (const auto& slip : slips) {
        std::string text = Line;
        // Each From text occurs in Line, and only its first occurrence is replaced.
        text.replace(text.find(slip.From), std::string(slip.From).size(), slip.To);
        const TLineFileReading reading = ReadLineText(text);
        EXPECT_EQ(reading.Problem.Message, slip.Message) << slip.To;
        // A syntax hint is placed in the text, so its row is positive, unlike problems of the
        // whole file, which carry row 0.
        EXPECT_GT(reading.Problem.Line, 0) << slip.To;
    }
}

} // namespace
