// Sweeps of a section's keys: each reaches its quantity in the line.

#include <string>

#include <gtest/gtest.h>

#include "report/LineFile.h"
#include "run/LineSweep.h"
#include "tests/support/ExampleLines.h"

namespace {

// Each case reads an example line, parses the sweep against it and checks the first value in SI
// units: 0.5 mm becomes 0.0005, while sdr 11 and the coefficient's 2 come through unchanged.
TEST(SectionSweep, TheSectionsKeysAreSwept)
{
    struct TCase {
        const char* Example;
        const char* Sweep;
        double FirstSi;
    };
    for (const TCase& c : {TCase{"cable.line", "layer.insulation.thickness=0.5 mm:1 mm:3", 0.0005},
                           TCase{"pipe-110-sdr11.line", "wire.sdr=11:17:2", 11.0},
                           TCase{"pipe-110-sdr11.line", "bore.heat_transfer_coefficient=2:8:4", 2.0}}) {
        const TLineFileReading reading = ReadLineFile(ExampleLinePath(c.Example).string());
        ASSERT_TRUE(reading.Line) << c.Example;
        std::string error;
        const auto axis = ReadLineSweep(c.Sweep, *reading.Line, error);
        ASSERT_TRUE(axis) << c.Sweep << ": " << error;
        EXPECT_DOUBLE_EQ(axis->Values.front().Si, c.FirstSi) << c.Sweep;
        // The key that the sweep returns must resolve to a quantity inside the line itself; the
        // lookup runs on a mutable copy of the line.
        TLine line = *reading.Line;
        ASSERT_TRUE(FindQuantity(line, axis->Key)) << c.Sweep;
    }
    // The list of sweepable keys names layer keys through the placeholder NAME rather than through
    // each layer's own name.
    EXPECT_NE(LineSweepKeyList().find("layer.NAME.thickness"), std::string::npos);
    EXPECT_NE(LineSweepKeyList().find("wire.sdr"), std::string::npos);
    EXPECT_NE(LineSweepKeyList().find("bore.heat_transfer_coefficient"), std::string::npos);
}

} // namespace
