// A sweep of a key that moves a section's radii answers each point as the
// line written with that value would be answered: a layered section's outer
// diameter taken from its layers, as the file's reader takes it.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "platform/NumberText.h"
#include "report/LineFile.h"
#include "run/LineSweep.h"
#include "tests/support/ExampleLines.h"

namespace {

std::string ExampleText(const char* example)
{
    std::ifstream file(ExampleLinePath(example));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A layered pipe whose layers start from its bore, so that the bore moves
// the outer surface too.
constexpr const char* LayeredPipe = R"([wire]
bore = "20 mm"
initial_temperature = "200 °C"
speed = "3 m/min"

[[layer]]
name = "wall"
material = "PE100"
thickness = "3 mm"

[[layer]]
name = "skin"
material = "PE100"
thickness = "1 mm"

[[zone]]
name = "trough"
length = "0.5 m"
heat_transfer_coefficient = 800
ambient_temperature = 20
)";

TEST(LayerSweep, EachPointIsTheLineWrittenWithItsValue)
{
    struct TCase {
        std::string Text;
        const char* Sweep;
        const char* Written;   // as the base line writes the swept key
        const char* Rewritten; // the same with '#' for the point's number
    };
    const std::vector<TCase> cases = {
        {ExampleText("cable.line"), "layer.insulation.thickness=0.5 mm:0.9 mm:3", "thickness = \"0.7 mm\"",
         "thickness = \"# mm\""},
        {ExampleText("cable.line"), "layer.conductor.outer_diameter=2.4 mm:3.2 mm:3", "outer_diameter = \"2.8 mm\"",
         "outer_diameter = \"# mm\""},
        // One material: the wall moves inside a diameter that stays.
        {ExampleText("pipe-110-sdr11.line"), "wire.sdr=9:13:3", "sdr = 11", "sdr = #"},
        {LayeredPipe, "wire.bore=16 mm:24 mm:3", "bore = \"20 mm\"", "bore = \"# mm\""},
        {LayeredPipe, "layer.skin.thickness=0.5 mm:1.5 mm:2", "thickness = \"1 mm\"", "thickness = \"# mm\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sweep);
        const TLineFileReading base = ReadLineText(c.Text);
        ASSERT_TRUE(base.Line);
        std::string error;
        const auto axis = ReadLineSweep(c.Sweep, *base.Line, error);
        ASSERT_TRUE(axis) << error;
        TLineSweepRequest request;
        request.Base = *base.Line;
        request.Axes = {*axis};
        request.Threads = 2;
        std::vector<TLineSweepPoint> points;
        RunLineSweep(request, [&points](std::size_t, const TLineSweepPoint& point) { points.push_back(point); });
        ASSERT_EQ(points.size(), axis->Values.size());
        const std::size_t at = c.Text.find(c.Written);
        ASSERT_NE(at, std::string::npos);
        for (std::size_t k = 0; k < points.size(); ++k) {
            std::string rewritten = c.Rewritten;
            rewritten.replace(rewritten.find('#'), 1, ShortestText(axis->Values[k].Number));
            SCOPED_TRACE(rewritten);
            const TLineFileReading written =
                ReadLineText(std::string(c.Text).replace(at, std::string(c.Written).size(), rewritten));
            ASSERT_TRUE(written.Line) << written.Problem.Message;
            ASSERT_FALSE(points[k].Refused) << points[k].Message;
            // The reference: the line file written with this value, marched alone.
            const TLineResult result = MarchLine(*written.Line);
            const TLineRow& last = result.Rows.back();
            EXPECT_EQ(points[k].Steps, result.Steps);
            EXPECT_EQ(points[k].Axis, last.Axis());
            EXPECT_EQ(points[k].Surface, last.Surface());
            EXPECT_EQ(points[k].Mean, last.Mean);
            EXPECT_EQ(LineSweepLine(request, k).Wire.Diameter.Si, written.Line->Wire.Diameter.Si);
        }
    }
}

TEST(LayerSweep, TheDiameterOfALayeredSectionIsRefusedWithTheKeysThatMoveIt)
{
    const TLineFileReading cable = ReadLineText(ExampleText("cable.line"));
    ASSERT_TRUE(cable.Line);
    std::string error;
    EXPECT_FALSE(ReadLineSweep("wire.diameter=5 mm:7 mm:3", *cable.Line, error));
    EXPECT_NE(error.find("outermost layer's; sweep a layer's thickness or outer_diameter"), std::string::npos) << error;
    // One material: the diameter is the section's own.
    const TLineFileReading pipe = ReadLineText(ExampleText("pipe-110-sdr11.line"));
    ASSERT_TRUE(pipe.Line);
    EXPECT_TRUE(ReadLineSweep("wire.diameter=100 mm:120 mm:3", *pipe.Line, error)) << error;
}

TEST(LayerSweep, APointWhoseLayerLeavesNoThicknessIsRefusedForThatLayer)
{
    const TLineFileReading cable = ReadLineText(ExampleText("cable.line"));
    ASSERT_TRUE(cable.Line);
    std::string error;
    const auto axis = ReadLineSweep("layer.insulation.thickness=0 mm:0.7 mm:2", *cable.Line, error);
    ASSERT_TRUE(axis) << error;
    TLineSweepRequest request;
    request.Base = *cable.Line;
    request.Axes = {*axis};
    std::vector<TLineSweepPoint> points;
    RunLineSweep(request, [&points](std::size_t, const TLineSweepPoint& point) { points.push_back(point); });
    ASSERT_EQ(points.size(), 2u);
    ASSERT_TRUE(points[0].Refused);
    // The layer's own problem, not the wire's diameter left behind.
    EXPECT_EQ(points[0].Message.rfind("layer.2.thickness ", 0), 0u) << points[0].Message;
    EXPECT_FALSE(points[1].Refused) << points[1].Message;
}

} // namespace
