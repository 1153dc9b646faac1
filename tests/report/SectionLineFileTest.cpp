// The line file's hollow and layered sections: the examples, every new key
// read, written and read again, the refusals at their place, and the edit
// of a layered file in place.

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "line/Section.h"
#include "report/LineFile.h"
#include "report/LineFileEdit.h"
#include "tests/support/ExampleLines.h"

namespace {

// Checks the line-file reader and writer on hollow pipes and layered cables. Pipe and Cable are
// full texts that carry each new key. The tests read them with ReadLineText, turn the result into
// a section with SectionOf, write them again with WriteLineText and edit Cable in place with
// EditLineText. Each malformed case swaps one anchor string in Pipe or Cable through Replaced, so
// its expected line and column count from that text's layout. Zones is appended to both, so its
// lines follow theirs and a key added after it lands below them.
constexpr const char* Zones = R"toml(
[[zone]]
name = "trough"
length = "2 m"
heat_transfer_coefficient = 800
ambient_temperature = 20
)toml";

// A pipe, and a cable of two layers, each with every new key of its kind.
const std::string Pipe = std::string(R"toml([wire]
diameter = "110 mm"
bore = "90 mm"
initial_temperature = 200
speed = "3 m/min"

[material]
material = "PE100"

[bore]
heat_transfer_coefficient = 5
ambient_temperature = 60
)toml") + Zones;

const std::string Cable = std::string(R"toml([wire]
initial_temperature = 200
speed = "60 m/min"

# the conductor, preheated
[[layer]]
name = "conductor"
material = "copper"
outer_diameter = "2 mm"
initial_temperature = 120

[[layer]]
name = "insulation"
density = 1400
specific_heat = 1000
conductivity = "0.16 W/(m·K)"
thickness = "1 mm" # over the conductor
contact_conductance = 2000
)toml") + Zones;

// Reads the text. On a refusal it records a failure carrying the problem's line, column and
// message, then hands back a default TLine, so the calling test runs on instead of dereferencing
// an empty result.
TLine Read(const std::string& text)
{
    const TLineFileReading reading = ReadLineText(text);
    EXPECT_TRUE(reading.Line) << reading.Problem.Line << ":" << reading.Problem.Column << ": "
                              << reading.Problem.Message;
    return reading.Line ? *reading.Line : TLine{};
}

// The same pattern one step further: SectionOf returns a variant, and anything but a TSection
// fails the check and yields a default TSection.
TSection SectionOfText(const std::string& text)
{
    const auto section = SectionOf(Read(text));
    EXPECT_TRUE(std::holds_alternative<TSection>(section));
    return std::holds_alternative<TSection>(section) ? std::get<TSection>(section) : TSection{};
}

TEST(SectionLineFile, PipeReadsItsBoreAndBoreSurface)
{
    const TSection pipe = SectionOfText(Pipe);
    ASSERT_EQ(pipe.Layers.size(), 1u);
    // The section holds radii, not diameters: the 110 mm outside and the 90 mm bore give 0.055 m
    // and 0.045 m.
    EXPECT_DOUBLE_EQ(pipe.Layers[0].Inner, 0.045);
    EXPECT_DOUBLE_EQ(pipe.Layers[0].Outer, 0.055);
    EXPECT_EQ(pipe.Layers[0].Material.Library, "PE100");
    EXPECT_EQ(pipe.BoreCoefficient, 5.0);
    // The [bore] ambient of 60 is read in °C and stored in kelvin, 60 + 273.15 = 333.15.
    EXPECT_DOUBLE_EQ(*pipe.BoreAmbientTemperature, 333.15);
}

TEST(SectionLineFile, WallAndSdrGiveTheSameBoreAsItsDiameter)
{
    // Both forms fix the same wall. 110 mm less twice 10 mm is 90 mm, and an sdr of 11 gives a
    // wall of 110 / 11 = 10 mm. So the inner radius must come out at 0.045 m, within 1e-15 rather
    // than exactly.
    for (const char* form : {"wall_thickness = \"10 mm\"", "sdr = 11"}) {
        std::string text = Pipe;
        // The 14 characters replaced are exactly bore = "90 mm" in [wire].
        text.replace(text.find("bore = \"90 mm\""), 14, form);
        const TSection pipe = SectionOfText(text);
        ASSERT_EQ(pipe.Layers.size(), 1u) << form;
        EXPECT_NEAR(pipe.Layers[0].Inner, 0.045, 1e-15) << form;
    }
}

TEST(SectionLineFile, CableReadsItsLayersAndTakesItsDiameterFromThem)
{
    const TLine line = Read(Cable);
    // Cable's [wire] gives no diameter, so the reader takes it from the outermost layer: a 2 mm
    // conductor plus 1 mm of insulation on each side gives 4 mm, or 0.004 m.
    EXPECT_DOUBLE_EQ(line.Wire.Diameter.Si, 0.004);
    const TSection cable = SectionOfText(Cable);
    ASSERT_EQ(cable.Layers.size(), 2u);
    EXPECT_EQ(cable.Layers[0].Name, "conductor");
    EXPECT_EQ(cable.Layers[0].Material.Library, "copper");
    // The conductor keeps its own 120 °C, 393.15 K. The insulation gives none and takes the wire's
    // 200 °C, 473.15 K, checked below.
    EXPECT_DOUBLE_EQ(cable.Layers[0].InitialTemperature, 393.15);
    // The insulation starts at the conductor's 1 mm radius, and its 1 mm thickness ends it at 2
    // mm.
    EXPECT_DOUBLE_EQ(cable.Layers[1].Inner, 0.001);
    EXPECT_DOUBLE_EQ(cable.Layers[1].Outer, 0.002);
    EXPECT_DOUBLE_EQ(cable.Layers[1].InitialTemperature, 473.15);
    EXPECT_EQ(cable.Layers[1].ContactConductance, 2000.0);
    // The conductivity is read with its unit; W/(m·K) is already SI, so 0.16 stays 0.16.
    EXPECT_DOUBLE_EQ(cable.Layers[1].Material.Conductivity.Si, 0.16);
    EXPECT_FALSE(cable.Hollow());
}

// Each new key survives the writer: read, written, read again, the same
// file and the same values.
TEST(SectionLineFile, EveryNewKeyReadsBackAsWritten)
{
    // Besides Pipe and Cable, three variants are tried. Two are the pipe given by sdr and by wall
    // thickness. The third is a cable made hollow by a 1 mm bore, whose conductor is then given a
    // 0.5 mm thickness instead of its outer diameter; that keeps its outer radius at 0.5 + 0.5 = 1
    // mm.
    std::string sdr = Pipe, wall = Pipe, hollowCable = Cable;
    sdr.replace(sdr.find("bore = \"90 mm\""), 14, "sdr = 11");
    wall.replace(wall.find("bore = \"90 mm\""), 14, "wall_thickness = \"10 mm\"");
    // A replaced length of 0 makes this an insertion: the bore line goes before the first speed,
    // which lies in [wire].
    hollowCable.replace(hollowCable.find("speed"), 0, "bore = \"1 mm\"\n");
    // The 23 characters replaced are exactly outer_diameter = "2 mm".
    hollowCable.replace(hollowCable.find("outer_diameter = \"2 mm\""), 23, "thickness = \"0.5 mm\"");
    for (const std::string& text : {Pipe, sdr, wall, Cable, hollowCable}) {
        const TLine first = Read(text);
        const std::string written = WriteLineText(first);
        const TLine second = Read(written);
        // Writing the second reading must give the text the first reading wrote, so the writer
        // settles after one round.
        EXPECT_EQ(WriteLineText(second), written);
        // Presence is compared, not values: which of bore, sdr and wall_thickness a file used must
        // survive the writer, not only the bore that results.
        EXPECT_EQ(first.Wire.Bore.has_value(), second.Wire.Bore.has_value()) << written;
        EXPECT_EQ(first.Wire.Sdr.has_value(), second.Wire.Sdr.has_value()) << written;
        EXPECT_EQ(first.Wire.WallThickness.has_value(), second.Wire.WallThickness.has_value()) << written;
        EXPECT_EQ(first.BoreSurface.has_value(), second.BoreSurface.has_value()) << written;
        EXPECT_EQ(first.Wire.Diameter.Si, second.Wire.Diameter.Si) << written;
        ASSERT_EQ(first.Layers.size(), second.Layers.size()) << written;
        for (std::size_t k = 0; k < first.Layers.size(); ++k) {
            const TLayer &a = first.Layers[k], &b = second.Layers[k];
            EXPECT_EQ(a.Name, b.Name);
            EXPECT_EQ(a.Material.Library, b.Material.Library);
            EXPECT_EQ(a.Material.Conductivity.Si, b.Material.Conductivity.Si);
            EXPECT_EQ(a.Material.ConductivityTable, b.Material.ConductivityTable);
            EXPECT_EQ(a.OuterDiameter.has_value(), b.OuterDiameter.has_value());
            EXPECT_EQ(a.Thickness.has_value(), b.Thickness.has_value());
            EXPECT_EQ(a.InitialTemperature.has_value(), b.InitialTemperature.has_value());
            EXPECT_EQ(a.ContactConductance.has_value(), b.ContactConductance.has_value());
        }
    }
}

TEST(SectionLineFile, TheExamplesRead)
{
    struct TExample {
        const char* Name;
        std::size_t Layers;
        bool Hollow;
    };
    // Each example file comes with the layer count and hollowness its section must have. Each must
    // also march to within its own solver tolerance.
    for (const TExample& example :
         {TExample{"pipe-110-sdr11.line", 1, true}, {"cable.line", 3, false}, {"coated-fibre.line", 2, false}}) {
        const TLineFileReading reading = ReadLineFile(ExampleLinePath(example.Name).string());
        ASSERT_TRUE(reading.Line) << example.Name << ":" << reading.Problem.Line << ": " << reading.Problem.Message;
        const auto section = SectionOf(*reading.Line);
        ASSERT_TRUE(std::holds_alternative<TSection>(section)) << example.Name;
        EXPECT_EQ(std::get<TSection>(section).Layers.size(), example.Layers) << example.Name;
        EXPECT_EQ(std::get<TSection>(section).Hollow(), example.Hollow) << example.Name;
        // The whole line is marched, so an example that reads but does not converge still fails
        // here.
        const TLineResult result = MarchLine(*reading.Line);
        EXPECT_EQ(result.Outcome, TLineOutcome::WithinTolerance) << example.Name;
        EXPECT_LE(result.LargestError, reading.Line->Solver.Tolerance) << example.Name;
    }
}

TEST(SectionLineFile, AnEditOfALayerKeepsTheFileAroundIt)
{
    TLine line = Read(Cable);
    // Both the written number, in the file's millimetres, and its SI value are changed, 1.5 mm
    // being 0.0015 m.
    line.Layers[1].Thickness->Number = 1.5;
    line.Layers[1].Thickness->Si = 0.0015;
    // Adds a bore surface and, below, a 1 mm bore. The edit must therefore create a [bore] table
    // and a bore key that Cable lacks.
    line.BoreSurface = TBoreSurface{QuantityFromSi(4.0, TQuantityKind::HeatTransferCoefficient),
                                    QuantityFromSi(300.0, TQuantityKind::Temperature)};
    line.Wire.Bore = QuantityIn(1.0, Units::Millimetre);
    const TLineFileEdit edit = EditLineText(Cable, line, std::nullopt);
    // gtest builds the message after << only when the expectation fails, so front() is read only
    // when Losses has an entry.
    EXPECT_TRUE(edit.Losses.empty()) << edit.Losses.front();
    // The comment line and the trailing comment survive the edit, and the changed value keeps the
    // file's unit.
    EXPECT_NE(edit.Text.find("# the conductor, preheated\n"), std::string::npos) << edit.Text;
    EXPECT_NE(edit.Text.find("thickness = \"1.5 mm\" # over the conductor"), std::string::npos) << edit.Text;
    EXPECT_NE(edit.Text.find("[bore]\n"), std::string::npos) << edit.Text;
    const TLine back = Read(edit.Text);
    // The edited text, read again, must write the same as the edited TLine. The writer is the
    // measure here, not a field-by-field comparison.
    EXPECT_EQ(WriteLineText(back), WriteLineText(line));
}

// One refused file: its text, the dotted key path the problem names, its 1-based line and column,
// and the exact message.
struct TMalformed {
    const char* Name;
    std::string Text;
    std::string Key;
    int Line;
    int Column;
    std::string Message;
};

// Lets gtest print a failing case by its name rather than by its raw bytes.
void PrintTo(const TMalformed& c, std::ostream* out) { *out << c.Name; }

// Replaces the first occurrence only. A missing anchor fails the test; otherwise a case would
// quietly read the unchanged, valid text.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class MalformedSectionFiles : public ::testing::TestWithParam<TMalformed> {};

// Every malformed file must be refused, and the problem must name its exact message, place and
// key.
TEST_P(MalformedSectionFiles, AreRefusedAtTheirPlace)
{
    const TMalformed& c = GetParam();
    const TLineFileReading reading = ReadLineText(c.Text);
    EXPECT_FALSE(reading.Line);
    EXPECT_EQ(reading.Problem.Message, c.Message);
    EXPECT_EQ(reading.Problem.Line, c.Line);
    EXPECT_EQ(reading.Problem.Column, c.Column);
    EXPECT_EQ(reading.Problem.Key, c.Key);
}

const std::string Bore = "bore = \"90 mm\"";

INSTANTIATE_TEST_SUITE_P(
    SectionLineFile, MalformedSectionFiles,
    ::testing::Values(
        TMalformed{"BoreAsWideAsTheWire", Replaced(Pipe, Bore, "bore = \"110 mm\""), "wire.bore", 3, 8,
                   "leaves no wall: the bore must lie inside the outer diameter"},
        TMalformed{"WallAsThickAsTheRadius", Replaced(Pipe, Bore, "wall_thickness = \"55 mm\""), "wire.wall_thickness",
                   3, 18, "leaves no wall: the bore must lie inside the outer diameter"},
        TMalformed{"SdrOfTwo", Replaced(Pipe, Bore, "sdr = 2"), "wire.sdr", 3, 7,
                   "leaves no wall: the bore must lie inside the outer diameter"},
        TMalformed{"BoreAndSdr", Replaced(Pipe, Bore, Bore + "\nsdr = 11"), "wire.bore", 3, 8,
                   "give one of bore, wall_thickness and sdr"},
        TMalformed{"NegativeWall", Replaced(Pipe, Bore, "wall_thickness = \"-1 mm\""), "wire.wall_thickness", 3, 18,
                   "[wire] wall_thickness must be positive, found -1 mm"},
        TMalformed{"BoreOfASolidSection", Replaced(Pipe, Bore + "\n", ""), "bore", 9, 1,
                   "[bore] is given for a solid section: give the wire's bore, wall_thickness or sdr"},
        TMalformed{"BoreWithoutAmbient", Replaced(Pipe, "ambient_temperature = 60\n", ""), "bore.ambient_temperature",
                   10, 1, "[bore] has no \"ambient_temperature\": expected a temperature in K or °C"},
        TMalformed{"BoreKeyInTheWrongTable",
                   Replaced(Pipe, "[bore]\nheat_transfer_coefficient = 5\nambient_temperature = 60\n", "bore = 5\n"),
                   "material.bore", 10, 1, "unknown key \"bore\" in [material]; it belongs in [wire]"},
        TMalformed{"BoreNotATable", Replaced(Pipe, "[bore]", "[[bore]]"), "bore", 10, 1,
                   "\"bore\" must be the table [bore], found an array"},
        TMalformed{"MaterialBesideLayers", Replaced(Cable, "[[layer]]", "[material]\nmaterial = \"PVC\"\n\n[[layer]]"),
                   "material", 6, 1,
                   "[material] is given beside [[layer]]: a layered section gives each layer's material in its own "
                   "[[layer]]"},
        TMalformed{"LayerWithoutItsEnd", Replaced(Cable, "thickness = \"1 mm\" # over the conductor\n", ""),
                   "layer.2.thickness", 12, 1, "give one of outer_diameter and thickness"},
        TMalformed{"LayerWithBothEnds",
                   Replaced(Cable, "thickness = \"1 mm\"", "thickness = \"1 mm\"\nouter_diameter = 4"),
                   "layer.2.thickness", 17, 13, "give one of outer_diameter and thickness"},
        TMalformed{"LayerInsideTheOneBelow",
                   Replaced(Cable, "outer_diameter = \"2 mm\"",
                            "outer_diameter = \"2 mm\"\n"
                            "[[layer]]\nouter_diameter = \"1 mm\"\nmaterial = \"zinc\""),
                   "layer.2.outer_diameter", 11, 18, "must lie beyond the layer inside"},
        TMalformed{"LayerWithoutMaterial", Replaced(Cable, "density = 1400\n", ""), "layer.2.density", 12, 1,
                   "layer 2 has no \"density\": expected a density in kg/m3 or g/cm3"},
        TMalformed{"LayerWithUnknownMaterial", Replaced(Cable, "\"copper\"", "\"coper\""), "layer.1.material", 8, 12,
                   "unknown material \"coper\"; did you mean \"copper\"?"},
        TMalformed{"MisspeltLayerKey", Replaced(Cable, "thickness = \"1 mm\"", "thicknes = \"1 mm\""),
                   "layer.2.thicknes", 17, 1, "unknown key \"thicknes\" in [[layer]]; did you mean \"thickness\"?"},
        TMalformed{"NegativeContact", Replaced(Cable, "contact_conductance = 2000", "contact_conductance = -1"),
                   "layer.2.contact_conductance", 18, 23,
                   "layer 2 contact_conductance must be positive, found -1 W/(m2 K)"},
        TMalformed{"LayersOfOneName", Replaced(Cable, "\"insulation\"", "\"conductor\""), "layer.2.name", 13, 8,
                   "layer 2 has the name \"conductor\" of layer 1: names must differ"},
        TMalformed{"DiameterNotTheLayers",
                   Replaced(Cable, "initial_temperature = 200\n", "diameter = \"5 mm\"\ninitial_temperature = 200\n"),
                   "wire.diameter", 2, 12, "must be the outermost layer's outer diameter, 0.004 m, or be left out"},
        TMalformed{"LayeredWithSdr", Replaced(Cable, "speed", "sdr = 11\nspeed"), "wire.sdr", 3, 7,
                   "a layered section is made hollow by its bore's diameter alone"},
        TMalformed{"LayerAsOneTable", Replaced(Replaced(Cable, "[[layer]]", "[layer]"), "[[layer]]", "[layers]"),
                   "layer", 6, 1,
                   "expected [[layer]] tables, one for each layer, found a single table [layer]: "
                   "write [[layer]] above each layer"},
        TMalformed{"ClassicOnAPipe", Pipe + "\n[solver]\nscheme = \"classic\"\n", "solver.scheme", 21, 10,
                   "the classic scheme takes a solid section of one material only: the section is hollow"},
        TMalformed{"ClassicOnACable", Cable + "\n[solver]\nscheme = \"classic\"\n", "solver.scheme", 27, 10,
                   "the classic scheme takes a solid section of one material only: the section has 2 layers"}),
    [](const ::testing::TestParamInfo<TMalformed>& param) { return std::string(param.param.Name); });

} // namespace
