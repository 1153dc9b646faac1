// Reading a plant's measured temperatures: the header's units converted by
// Units, each bad row refused at its line with the reason.

#include <string>

#include <gtest/gtest.h>

#include "line/Units.h"
#include "report/MeasurementFile.h"

namespace {

// Checks the reader of a plant's measurement CSV: a header row naming the columns, with units in
// brackets, then one row per measurement. ReadMeasurementText returns either the measurements,
// converted to SI by each header's unit, or a problem. MeasurementProblemText renders that problem
// as file, line and reason. The tests cover a spreadsheet's export quirks, the choice between
// positions and times, the names of the of column, each refusal, and a file that cannot be opened.
TEST(MeasurementFile, ReadsEachColumnInItsHeadersUnit)
{
    // As a spreadsheet exports it: a byte-order mark, quoted headers, CR LF
    // and a blank line at the end.
    const TMeasurementReading reading =
        ReadMeasurementText("\xEF\xBB\xBF\"z (cm)\",\"temperature (K)\",of,sigma (\u00B0C)\r\n"
                            "25,454.53,mean,0.5\r\n"
                            "\r\n"
                            "150, 303.43 ,surface,0.25\r\n"
                            "\r\n");
    ASSERT_TRUE(reading.Measurements) << reading.Problem.Message;
    const TMeasurements& m = *reading.Measurements;
    EXPECT_EQ(m.Place, TMeasurementPlace::Position);
    EXPECT_TRUE(m.SigmaGiven);
    ASSERT_EQ(m.Rows.size(), 2u);
    EXPECT_EQ(m.Rows[0].Line, 2);
    EXPECT_DOUBLE_EQ(m.Rows[0].Place, 0.25);
    EXPECT_DOUBLE_EQ(m.Rows[0].Temperature, 454.53);
    EXPECT_EQ(m.Rows[0].Of, TMeasuredTemperature::Mean);
    EXPECT_DOUBLE_EQ(m.Rows[0].Sigma, 0.5); // a difference: a degree is a kelvin
    EXPECT_EQ(m.Rows[1].Line, 4);
    EXPECT_DOUBLE_EQ(m.Rows[1].Place, 1.5);
    EXPECT_EQ(m.Rows[1].Of, TMeasuredTemperature::Surface);
}

TEST(MeasurementFile, TakesTimesAndMeansWhereTheColumnsSaySo)
{
    const TMeasurementReading reading = ReadMeasurementText("temperature (\u00B0C),t (s)\n181.38,0.25\n");
    ASSERT_TRUE(reading.Measurements) << reading.Problem.Message;
    const TMeasurements& m = *reading.Measurements;
    // A t column makes the places times. With no of column each row counts as a mean, and with no
    // sigma column SigmaGiven stays false.
    EXPECT_EQ(m.Place, TMeasurementPlace::Time);
    EXPECT_FALSE(m.SigmaGiven);
    ASSERT_EQ(m.Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(m.Rows[0].Place, 0.25);
    // A Celsius temperature is shifted to kelvin by the offset, unlike the sigma above, which is a
    // difference.
    EXPECT_DOUBLE_EQ(m.Rows[0].Temperature, 181.38 + KelvinAtZeroCelsius);
    EXPECT_EQ(m.Rows[0].Of, TMeasuredTemperature::Mean);
}

TEST(MeasurementFile, EveryNameOfTheOfColumnReadsBack)
{
    // Each listed name must parse to its temperature, and that temperature must map back to the
    // same name, so the list and both lookups agree.
    for (const TMeasuredTemperatureName& name : MeasuredTemperatureNames()) {
        const TMeasurementReading reading =
            ReadMeasurementText(std::string("z (m),temperature (K),of\n1,300,") + name.Name + "\n");
        ASSERT_TRUE(reading.Measurements) << name.Name << ": " << reading.Problem.Message;
        EXPECT_EQ(reading.Measurements->Rows[0].Of, name.Temperature);
        EXPECT_STREQ(MeasuredTemperatureName(name.Temperature), name.Name);
    }
}

TEST(MeasurementFile, RefusesABadFileAtItsLineWithTheReason)
{
    // A four-column header reused by the row cases; it gives temperature in °C and sigma in K.
    const std::string header = "z (m),temperature (\u00B0C),of,sigma (K)\n";
    struct TCase {
        std::string Text;
        const char* Shown;
    } cases[] = {
        {"", "plant.csv: no header: the first line names the columns"},
        {header, "plant.csv: no measurements after the header"},
        {"z (m),height (m)\n", "plant.csv:1: unknown column \"height (m)\""},
        {"z (m),z (cm),temperature (K)\n", "plant.csv:1: the column z is given twice"},
        {"z,temperature (K)\n", "plant.csv:1: the column z needs its unit in brackets: one of m, cm"},
        {"z (kg),temperature (K)\n", "plant.csv:1: the column z in \"kg\": expected m, cm"},
        {"t (min),temperature (K)\n", "plant.csv:1: the column t in \"min\": expected s"},
        {"temperature (K),of (m)\n", "plant.csv:1: the column of takes no unit"},
        {"temperature (K)\n", "plant.csv:1: no column z or t"},
        {"z (m),t (s),temperature (K)\n", "plant.csv:1: both z and t are given"},
        {"z (m),of\n", "plant.csv:1: no column temperature"},
        {header + "0.25,181.38,mean,0.5\n0.5,180,mean\n",
         "plant.csv:3: expected 4 fields as the header names, found 3"},
        {header + "0,25,181.38,mean,0.5\n", "plant.csv:2: expected 4 fields as the header names, found 5"},
        {header + "x,181.38,mean,0.5\n", "plant.csv:2: z: expected a number, found \"x\""},
        {header + "-1,181.38,mean,0.5\n", "plant.csv:2: z: the position along the line is not negative"},
        {header + "1,,mean,0.5\n", "plant.csv:2: temperature: expected a number, found \"\""},
        {header + "1,-300,mean,0.5\n", "plant.csv:2: temperature: \"-300\" is not above absolute zero"},
        // A name the three do not hold is the fitted line's to know (run/LineFit); an empty one is none.
        {header + "1,20,,0.5\n", "plant.csv:2: of: empty: expected mean, axis or surface"},
        {header + "1,20,mean,0\n", "plant.csv:2: sigma: a standard deviation is positive, found \"0\""},
        {header + "1,20,mean,nan\n", "plant.csv:2: sigma: expected a number, found \"nan\""},
        {header + "1,20,\"mean\"x,0.5\n", "plant.csv:2: text after a quoted field's closing quote"},
        {header + "1,20,\"mean,0.5\n", "plant.csv:2: a quoted field is not closed"},
        {"t (s),temperature (K)\n-2,300\n", "plant.csv:2: t: the time after entry is not negative"},
    };
    for (const TCase& c : cases) {
        const TMeasurementReading reading = ReadMeasurementText(c.Text);
        EXPECT_FALSE(reading.Measurements) << c.Text;
        const std::string shown = MeasurementProblemText("plant.csv", reading.Problem);
        // rfind from position 0 tests for a prefix, so an expected text may stop short of the full
        // message, as the unit lists do.
        EXPECT_EQ(shown.rfind(c.Shown, 0), 0u) << shown;
    }
}

TEST(MeasurementFile, SaysWhyAFileCannotBeRead)
{
    const TMeasurementReading reading = ReadMeasurementFile("/nonexistent/plant.csv");
    EXPECT_FALSE(reading.Measurements);
    // The path cannot be opened; only the start of the message is checked, and the reason after
    // the colon is left open.
    EXPECT_EQ(MeasurementProblemText("plant.csv", reading.Problem).rfind("plant.csv: cannot read the file: ", 0), 0u);
}

} // namespace
