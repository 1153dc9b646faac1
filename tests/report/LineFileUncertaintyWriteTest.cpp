// A fresh write of a line with its [uncertainty] table and its zones'
// coefficient factors: read, written, read again, the same line and the
// same uncertainties bit for bit.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/LineFile.h"
#include "report/LineFileEdit.h"
#include "report/UncertaintyEntry.h"
#include "tests/support/SameLine.h"

namespace {

// Checks that a line read with its [uncertainty] table and its zones' coefficient_factor values
// can be written and read back unchanged. ReadBack parses a text and collects its uncertain
// inputs. WriteLineText turns a line, its Target and those inputs back into text, while
// EditLineText rewrites the source text in place. Lines are compared with LineDifference, and
// inputs by key and by the exact bits of StandardSi. The last test puts a bad factor into the text
// and checks where and why the reader refuses it.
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
coefficient_factor = 1.25

[uncertainty]
"zone.gap.heat_transfer_coefficient" = "±20%"
"wire.speed" = "+- 1 m/min"
"zone.blown.coefficient_factor" = "±0.1"
"zone.1.ambient_temperature" = "±0.5 K"
"material.density" = "±0.3"
)toml";

// Compares the stored bytes, so the values must match exactly rather than within a tolerance: a
// written number that reads back one bit off fails.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Read {
    TLineFileReading Reading;
    std::vector<TUncertainInput> Inputs;
};

Read ReadBack(const std::string& text)
{
    Read read;
    read.Reading = ReadLineText(text, &read.Inputs);
    EXPECT_TRUE(read.Reading.Line) << read.Reading.Problem.Message << " at " << read.Reading.Problem.Line << "\n"
                                   << text;
    return read;
}

void ExpectSameInputs(const std::vector<TUncertainInput>& a, const std::vector<TUncertainInput>& b)
{
    // ASSERT returns from this void helper when the sizes differ, so the loop never indexes past
    // the shorter vector.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Key, b[i].Key);
        EXPECT_TRUE(SameBits(a[i].StandardSi, b[i].StandardSi)) << a[i].Key;
    }
}

TEST(LineFileUncertaintyWrite, ReadWriteReadKeepsTheTableAndTheFactor)
{
    const Read first = ReadBack(Line);
    ASSERT_TRUE(first.Reading.Line);
    ASSERT_EQ(first.Inputs.size(), 5u);
    // Zones are indexed from 0 here, while keys count from 1. Gap sets no factor and reads as 1.0.
    EXPECT_EQ(first.Reading.Line->Zones[1].CoefficientFactor.Si, 1.25);
    EXPECT_EQ(first.Reading.Line->Zones[0].CoefficientFactor.Si, 1.0);
    const std::string written = WriteLineText(*first.Reading.Line, first.Reading.Target, first.Inputs);
    const Read second = ReadBack(written);
    ASSERT_TRUE(second.Reading.Line);
    EXPECT_EQ(LineDifference(*first.Reading.Line, *second.Reading.Line), "");
    ExpectSameInputs(first.Inputs, second.Inputs);
    // Each as its author wrote it; a factor of 1 is not written.
    EXPECT_NE(written.find("\"zone.gap.heat_transfer_coefficient\" = \"\u00B120%\"\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\"wire.speed\" = \"+- 1 m/min\"\n"), std::string::npos) << written;
    EXPECT_NE(written.find("coefficient_factor = 1.25\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("coefficient_factor = 1\n"), std::string::npos) << written;
    // Without inputs the file is WriteLineText's own.
    EXPECT_EQ(WriteLineText(*first.Reading.Line, first.Reading.Target, {}),
              WriteLineText(*first.Reading.Line, first.Reading.Target));
}

TEST(LineFileUncertaintyWrite, AnInputWhoseTextNoLongerHoldsIsWrittenAsItsValue)
{
    // A percentage of a value since changed, and inputs made in code: each
    // written so that it reads back to the same uncertainty on the line
    // written.
    Read first = ReadBack(Line);
    ASSERT_TRUE(first.Reading.Line);
    TLine line = *first.Reading.Line;
    line.Zones[0].HeatTransferCoefficient = QuantityIn(18.06, Units::WattPerSquareMetreKelvin);
    struct Case {
        TUncertainInput input;
        std::string written; // the entry's value
    };
    // Gap's coefficient is now 18.06, so the stored ±20% would read back as 3.612; the writer
    // instead gives the stored 3.0 as ±3 in W/(m² K). Inputs built in code carry an empty text and
    // are written in the key's file unit: 1/60 m/s becomes ±1 m/min, and 0.1 m/s becomes ±6 m/min.
    const std::vector<Case> cases = {
        {first.Inputs[0], "\u00B13"},                               // 20 % of the old 15 W/(m² K)
        {{"wire.speed", 1.0 / 60.0, ""}, "\u00B11"},                // m/min, the unit the file writes it in
        {{"wire.speed", 0.1, ""}, "\u00B16"},                       // 6 m/min
        {{"zone.blown.coefficient_factor", 0.1, ""}, "\u00B10.1"},  // a pure number
        {{"zone.gap.ambient_temperature", 0.25, ""}, "\u00B10.25"}, // °C, a difference
    };
    for (const Case& c : cases) {
        // Each input is written on its own, so the table holds one entry and the read-back must
        // give exactly that one.
        const std::string written = WriteLineText(line, first.Reading.Target, {c.input});
        EXPECT_NE(written.find("\"" + c.input.Key + "\" = \"" + c.written + "\"\n"), std::string::npos) << written;
        const Read again = ReadBack(written);
        ASSERT_TRUE(again.Reading.Line);
        ExpectSameInputs({c.input}, again.Inputs);
    }
}

TEST(LineFileUncertaintyWrite, TheEditorWritesTheFactorInPlaceAndDropsItAtOne)
{
    const Read first = ReadBack(Line);
    ASSERT_TRUE(first.Reading.Line);
    TLine line = *first.Reading.Line;
    line.Zones[0].CoefficientFactor = QuantityIn(0.85, Units::PureNumber);
    line.Zones[1].CoefficientFactor = QuantityIn(1.0, Units::PureNumber);
    // Edits the original text rather than writing it afresh: gap gains a 0.85 factor, and blown's
    // factor, now 1, loses its line. The [uncertainty] table is not touched, so the inputs read
    // back as they were first read.
    const TLineFileEdit edit = EditLineText(Line, line, first.Reading.Target);
    EXPECT_TRUE(edit.Losses.empty());
    const Read again = ReadBack(edit.Text);
    ASSERT_TRUE(again.Reading.Line);
    EXPECT_EQ(LineDifference(line, *again.Reading.Line), "");
    ExpectSameInputs(first.Inputs, again.Inputs);
    EXPECT_NE(edit.Text.find("coefficient_factor = 0.85\n"), std::string::npos) << edit.Text;
    EXPECT_EQ(edit.Text.find("coefficient_factor = 1.25"), std::string::npos) << edit.Text;
}

TEST(LineFileCoefficientFactor, IsRefusedAtItsPlaceUnlessABareNumberAboveZero)
{
    struct Case {
        const char* value;
        std::string message;
    };
    const Case cases[] = {
        {"\"1.2\"", "zone 2 coefficient_factor: expected a bare number, found a string"},
        {"0", "zone 2 coefficient_factor must be positive, found 0"},
        {"-1", "zone 2 coefficient_factor must be positive, found -1"},
    };
    const std::string text = Line;
    const std::string given = "coefficient_factor = 1.25";
    for (const Case& c : cases) {
        std::string bad = text;
        bad.replace(bad.find(given), given.size(), std::string("coefficient_factor = ") + c.value);
        const TLineFileReading reading = ReadLineText(bad);
        EXPECT_FALSE(reading.Line) << c.value;
        EXPECT_EQ(reading.Problem.Message, c.message);
        EXPECT_EQ(reading.Problem.Line, 23) << c.value;
        EXPECT_EQ(reading.Problem.Key, "zone.2.coefficient_factor") << c.value;
    }
}

} // namespace
