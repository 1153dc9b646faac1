// Saving an opened line file in place: the file's text kept, only what
// changed replaced.

#include "report/LineFileEdit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "line/MaterialLibrary.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/SameLine.h"

namespace {

// The text every edit case starts from: a header comment, comments after values, blank rows
// between tables, a bare temperature and a comment above the first zone. An edit that disturbed
// any of them would show in the exact comparison.
constexpr const char* Original = R"toml(# A line of two zones.
[wire]
diameter = "0.142 mm"   # the drawn size
initial_temperature = 190   # °C
speed = "66 m/min"

[material]
density = 1050
specific_heat = 1675
conductivity = 0.1465

# The first gap.
[[zone]]
name = "air gap"
length = "0.5 m"
heat_transfer_coefficient = 15
ambient_temperature = 28

[[zone]]
name = "trough"
length = "1.5 m"   # as built
heat_transfer_coefficient = 800
ambient_temperature = 20
)toml";

// Replaces only the first occurrence. When from is absent it records a failure and returns the
// text unchanged, so the case fails without stopping the run.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A failed read is recorded and a default TLine is returned, so the calling test can go on.
TLine Read(const std::string& text)
{
    const TLineFileReading reading = ReadLineText(text);
    EXPECT_TRUE(reading.Line) << reading.Problem.Message;
    return reading.Line ? *reading.Line : TLine{};
}

// Change alters the line read from Original; Expected turns Original into the exact text that edit
// alone must produce.
struct TEditCase {
    const char* Name;
    std::function<void(TLine&)> Change;
    std::function<std::string(const std::string&)> Expected; // from the original
};

class LineFileEdit : public ::testing::TestWithParam<TEditCase> {};

// Each edit gives the original text with that edit alone: comments, blank
// lines and units elsewhere stay byte for byte.
TEST_P(LineFileEdit, ReplacesOnlyWhatChanged)
{
    const TEditCase& edit = GetParam();
    TLine line = Read(Original);
    edit.Change(line);
    const TLineFileEdit written = EditLineText(Original, line, std::nullopt);
    // front() is only evaluated when the expectation fails, that is when Losses is not empty, so
    // it never reads an empty list.
    EXPECT_TRUE(written.Losses.empty()) << written.Losses.front();
    EXPECT_EQ(written.Text, edit.Expected(Original));
    // An empty LineDifference means the edited text reads back to exactly the changed line, not
    // merely to similar text.
    EXPECT_EQ(LineDifference(Read(written.Text), line), "");
}

// The cases fix where each kind of change lands: in place and in the file's own unit, at the end
// of its table or of the file, cut together with its comment and the blank row after it, or as a
// new table.
const TEditCase EditCases[] = {
    {"Unchanged", [](TLine&) {}, [](const std::string& text) { return text; }},
    {"ValueInTheFilesUnit", [](TLine& line) { line.Wire.Diameter = QuantityIn(0.2, Units::Millimetre); },
     [](const std::string& text) { return Replaced(text, "\"0.142 mm\"", "\"0.2 mm\""); }},
    {"BareNumberStaysBare",
     [](TLine& line) { line.Wire.InitialTemperature = QuantityIn(200.0, NumberUnit(TQuantityKind::Temperature)); },
     [](const std::string& text) { return Replaced(text, "= 190   # °C", "= 200   # °C"); }},
    {"ZoneValue", [](TLine& line) { line.Zones[1].Length = QuantityIn(2.0, Units::Metre); },
     [](const std::string& text) { return Replaced(text, "\"1.5 m\"   # as built", "\"2 m\"   # as built"); }},
    {"NewKeyAtTheEndOfItsTable",
     [](TLine& line) { line.Zones[0].Emissivity = QuantityIn(0.5, NumberUnit(TQuantityKind::Emissivity)); },
     [](const std::string& text) {
         // Zone 1's table ends before its blank row, so the new key goes right after
         // ambient_temperature = 28 and the blank row stays below it.
         return Replaced(text, "ambient_temperature = 28\n", "ambient_temperature = 28\nemissivity = 0.5\n");
     }},
    {"NewKeyAtTheEndOfTheFile",
     [](TLine& line) { line.Zones[1].Emissivity = QuantityIn(0.5, NumberUnit(TQuantityKind::Emissivity)); },
     [](const std::string& text) { return text + "emissivity = 0.5\n"; }},
    {"RemovedZoneWithItsComment", [](TLine& line) { line.Zones.erase(line.Zones.begin()); },
     [](const std::string& text) {
         // The zone's block goes together with the comment above it and the blank row after it, so
         // no doubled blank rows are left.
         return Replaced(text,
                         "# The first gap.\n[[zone]]\nname = \"air gap\"\nlength = \"0.5 m\"\n"
                         "heat_transfer_coefficient = 15\nambient_temperature = 28\n\n",
                         "");
     }},
    {"RenamedZone", [](TLine& line) { line.Zones[0].Name = "gap"; },
     [](const std::string& text) { return Replaced(text, "name = \"air gap\"", "name = \"gap\""); }},
    {"MovedZones", [](TLine& line) { std::swap(line.Zones[0], line.Zones[1]); },
     [](const std::string& text) {
         // Swapping zones moves whole blocks: the first zone, with its comment, is cut out with
         // its blank row and put after the trough, now with a blank row before it and none after
         // it at the end of the file.
         const std::string first = "# The first gap.\n[[zone]]\nname = \"air gap\"\nlength = \"0.5 m\"\n"
                                   "heat_transfer_coefficient = 15\nambient_temperature = 28\n";
         return Replaced(Replaced(text, first + "\n", ""), "ambient_temperature = 20\n",
                         "ambient_temperature = 20\n\n" + first);
     }},
    {"AddedZone",
     [](TLine& line) {
         // A zone with no counterpart in the file is written fresh at the end after a blank row.
         // As the expected text shows, these values come out as bare numbers with their unit in a
         // trailing comment.
         line.Zones.push_back(ConvectiveZone("bath", QuantityIn(1.0, Units::Metre),
                                             QuantityIn(400.0, Units::Coefficients[0]),
                                             QuantityIn(15.0, Units::Temperatures[1])));
     },
     [](const std::string& text) {
         return text + "\n[[zone]]\nname = \"bath\"\nlength = 1 # m\nheat_transfer_coefficient = 400 # W/(m2 "
                       "K)\nambient_temperature = 15 # °C\n";
     }},
    {"NewTableAtTheEnd", [](TLine& line) { line.Solver.Tolerance = 0.001; },
     [](const std::string& text) { return text + "\n[solver]\ntolerance = 0.001 # K\n"; }},
};

// Test names come from each case's Name, so they must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Edits, LineFileEdit, ::testing::ValuesIn(EditCases),
                         [](const ::testing::TestParamInfo<TEditCase>& edit) { return std::string(edit.param.Name); });

// Reads the file as raw bytes, so comparisons see its newlines exactly as stored.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The user's fault: the steel rod's 31 lines came back as hundreds, the
// library's tables written out and the comments gone.
TEST(LineFileEditLibrary, SteelRodKeepsItsMaterialByName)
{
    // The steel rod example names a library material. Changing only its diameter from 8 to 9 mm
    // must change just that value, and no layers key may appear in the edited text.
    const std::string original = FileText(ExampleLinePath("steel-rod"));
    TLine line = Read(original);
    line.Wire.Diameter = QuantityIn(9.0, Units::Millimetre);
    const TLineFileEdit written = EditLineText(original, line, std::nullopt);
    EXPECT_TRUE(written.Losses.empty());
    EXPECT_EQ(written.Text, Replaced(original, "diameter = \"8 mm\"", "diameter = \"9 mm\""));
    EXPECT_EQ(written.Text.find("layers"), std::string::npos);
}

TEST(LineFileEditLibrary, AnOverrideIsAddedAndRemovedAlone)
{
    const std::string original = FileText(ExampleLinePath("steel-rod"));
    TLine line = Read(original);
    // Setting a constant conductivity and clearing its table departs from the library material, so
    // the edit must add exactly one override row right after the material row.
    line.Material.Conductivity = QuantityIn(40.0, Units::Conductivities[0]);
    line.Material.ConductivityTable = {};
    const TLineFileEdit overridden = EditLineText(original, line, std::nullopt);
    const std::string material = "material = \"carbon steel\"   # EN 1993-1-2: the specific heat's peak near 735 °C\n";
    EXPECT_EQ(overridden.Text, Replaced(original, material, material + "conductivity = 40 # W/(m K)\n"));
    // Back to the library's own: the override goes.
    const TLine library = Read(original);
    // Editing the overridden text with the line read from the original removes exactly that row
    // and gives the original bytes back.
    EXPECT_EQ(EditLineText(overridden.Text, library, std::nullopt).Text, original);
}

// A fresh file of a library material names it and writes nothing of the
// library's, nor the classic scheme's keys under the accurate scheme.
TEST(LineFileEditLibrary, FreshFileStaysShort)
{
    // Written fresh from the line alone, with no original text to keep.
    const TLine line = Read(FileText(ExampleLinePath("steel-rod")));
    const std::string text = WriteLineText(line);
    EXPECT_NE(text.find("material = \"carbon steel\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("density"), std::string::npos) << text;
    EXPECT_EQ(text.find("layers"), std::string::npos) << text;
    EXPECT_EQ(text.find("increment"), std::string::npos) << text;
    // Under 40 newlines means none of the library's tables were written out.
    EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 40) << text;
    EXPECT_EQ(LineDifference(Read(text), line), "");
}

// A layout that cannot take the edit is written fresh, and the edit says
// so for the user to confirm.
TEST(LineFileEditLayout, InlineTableIsWrittenFreshAndSaid)
{
    // [wire] is turned into an inline table, a layout the editor cannot change in place.
    const std::string original = Replaced(Original,
                                          "[wire]\ndiameter = \"0.142 mm\"   # the drawn size\n"
                                          "initial_temperature = 190   # °C\nspeed = \"66 m/min\"\n",
                                          "wire = { diameter = \"0.142 mm\", initial_temperature = 190, speed = "
                                          "\"66 m/min\" }\n");
    TLine line = Read(original);
    line.Wire.Diameter = QuantityIn(0.2, Units::Millimetre);
    const TLineFileEdit written = EditLineText(original, line, std::nullopt);
    // Exactly one loss is reported, naming [wire], and the whole text falls back to what
    // WriteLineText gives for the line.
    ASSERT_EQ(written.Losses.size(), 1u);
    EXPECT_NE(written.Losses.front().find("[wire] is written inline"), std::string::npos) << written.Losses.front();
    EXPECT_EQ(written.Text, WriteLineText(line));
}

TEST(LineFileEditTarget, TargetAddedReplacedAndRemoved)
{
    const TLine line = Read(Original);
    const TQuantity target = QuantityIn(60.0, NumberUnit(TQuantityKind::Temperature));
    // A bare temperature target goes in as a new [answers] table after a blank row, written as a
    // number with a °C comment; a kelvin target then replaces it as a quoted string.
    const std::string added = EditLineText(Original, line, target).Text;
    EXPECT_EQ(added, std::string(Original) + "\n[answers]\ntarget = 60 # °C\n");
    const std::string replaced = EditLineText(added, line, QuantityIn(340.0, Units::Temperatures[0])).Text;
    EXPECT_EQ(replaced, std::string(Original) + "\n[answers]\ntarget = \"340 K\"\n");
    // Removing the target deletes only its key; the [answers] header stays.
    EXPECT_EQ(EditLineText(added, line, std::nullopt).Text, std::string(Original) + "\n[answers]\n");
}

} // namespace
