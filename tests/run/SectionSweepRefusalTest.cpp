// A sweep of a section's key that the line cannot take is refused before
// any point runs, with the reason, instead of refusing every point with a
// reason about the file.

#include <string>

#include <gtest/gtest.h>

#include "report/LineFile.h"
#include "run/LineSweep.h"
#include "tests/support/ExampleLines.h"

namespace {

TEST(SectionSweepRefusal, KeysTheSectionDoesNotTakeAreRefusedWithTheReason)
{
    struct TCase {
        const char* Example;
        const char* Sweep;
        const char* Reason;
    };
    for (const TCase& c : {
             // A solid line has no bore condition to vary: setting one would
             // create a surface at 0 K.
             TCase{"fibre", "bore.heat_transfer_coefficient=1:10:3", "this line has none"},
             TCase{"fibre", "bore.ambient_temperature=20:60:3", "this line has none"},
             // The pipe gives its wall by sdr: a bore beside it gives two.
             TCase{"pipe-110-sdr11.line", "wire.bore=80 mm:95 mm:3", "gives its wall by wire.sdr"},
             TCase{"pipe-110-sdr11.line", "wire.wall_thickness=8 mm:12 mm:3", "gives its wall by wire.sdr"},
         }) {
        const TLineFileReading reading = ReadLineFile(ExampleLinePath(c.Example).string());
        ASSERT_TRUE(reading.Line) << c.Example;
        std::string error;
        EXPECT_FALSE(ReadLineSweep(c.Sweep, *reading.Line, error)) << c.Sweep;
        EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Sweep << ": " << error;
    }
}

TEST(SectionSweepRefusal, TheWallAsTheLineGivesItIsSwept)
{
    const TLineFileReading reading = ReadLineFile(ExampleLinePath("pipe-110-sdr11.line").string());
    ASSERT_TRUE(reading.Line);
    std::string error;
    EXPECT_TRUE(ReadLineSweep("wire.sdr=9:13:3", *reading.Line, error)) << error;
    EXPECT_TRUE(ReadLineSweep("bore.heat_transfer_coefficient=2:8:4", *reading.Line, error)) << error;
}

} // namespace
