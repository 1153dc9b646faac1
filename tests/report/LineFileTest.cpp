/*
 * Checks that line file text is read into a TLine whose quantities each hold an SI value together
 * with the number and unit they were written in, and that a TLine is written back. Every read
 * gives either a line or a problem holding key, row, column and message. Parameterised cases apply
 * Edited to the text WellFormed, read the result, and compare it with hand-worked SI values or
 * with an exact problem. Round trips write a line, read it back and write it again, requiring the
 * same bits and the same text. Further tests cover defaults, property tables against temperature,
 * library materials, reading from disk and byte-exact writer output.
 */
#include "report/LineFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "line/MaterialLibrary.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/SameBits.h"
#include "tests/support/SameLine.h"
#include "tests/support/TestSupport.h"

namespace {

// Mixes every way a value can be written: strings carrying units and bare numbers in the default
// unit. It also sets every [solver] key, including the classic-only ones, which are read even
// under the accurate scheme.
constexpr const char* Example = R"toml([wire]
diameter = "0.142 mm"            # a number is in m; a string carries its unit
initial_temperature = "190 °C"   # temperatures: a number is in °C
speed = "66 m/min"               # a number is in m/s

[material]
density = 1050                   # kg/m³
specific_heat = 1675             # J/(kg·K)
conductivity = 0.1465            # W/(m·K)

[[zone]]
name = "air gap"
length = "0.5 m"
heat_transfer_coefficient = 15   # W/(m²·K)
ambient_temperature = 28         # °C

[[zone]]
name = "trough"
length = "1.5 m"
heat_transfer_coefficient = 800
ambient_temperature = 20

[solver]                         # optional
tolerance = 0.01                 # K (a bare number; also accept a string "0.01 K")
scheme = "accurate"              # or "classic"
layers = 10                      # classic scheme only (integer 3..100), default 10
increment = "5 cm"               # classic scheme only, default 5 cm
report_interval = "10 cm"        # optional: accurate scheme's table row spacing
)toml";

// Looks up a unit by spelling within one kind. A missing spelling is recorded as a failure and the
// kind's first unit is returned instead, so the caller's comparison still runs.
const TUnit& Unit(TQuantityKind kind, const char* spelling)
{
    const TUnit* unit = FindUnit(kind, spelling);
    EXPECT_NE(unit, nullptr) << spelling;
    return unit ? *unit : UnitsOf(kind).front();
}

TLine Read(const std::string& text)
{
    const TLineFileReading reading = ReadLineText(text);
    // LineProblemText turns the problem into file:row:column text, so a failure shows where the
    // reader stopped.
    EXPECT_TRUE(reading.Line) << LineProblemText("line.toml", reading.Problem);
    // A failed read yields a default TLine, so the expectations after it still run.
    return reading.Line.value_or(TLine{});
}

void ExpectQuantity(const TQuantity& quantity, double si, double number, const char* unit, TQuantityKind kind)
{
    // The SI value may differ by one part in 1e15 of its size: for 0.000142 m that allows about
    // 1.4e-19. An SI value of 0 must match exactly.
    EXPECT_NEAR(quantity.Si, si, std::fabs(si) * 1e-15);
    // The number is compared exactly, so it must be kept as written, not recomputed from SI.
    EXPECT_EQ(quantity.Number, number);
    // Units are compared by address, so the pointer must be the very entry that FindUnit gives for
    // the spelling.
    EXPECT_EQ(quantity.Unit, &Unit(kind, unit));
}

// Each value against its SI value worked out by hand, with the number and
// unit it was written in.
TEST(LineFileExample, ReadsToItsSiValues)
{
    const TLine line = Read(Example);
    // 0.142 mm × 0.001 = 0.000142 m.
    ExpectQuantity(line.Wire.Diameter, 0.000142, 0.142, "mm", TQuantityKind::Length);
    // 190 + 273.15 = 463.15 K, while the unit stays °C as written.
    ExpectQuantity(line.Wire.InitialTemperature, 463.15, 190.0, "°C", TQuantityKind::Temperature);
    // 66 m/min ÷ 60 = 1.1 m/s.
    ExpectQuantity(line.Wire.Speed, 1.1, 66.0, "m/min", TQuantityKind::Speed);
    // Bare numbers take their kind's default unit, so the number and the SI value are equal.
    ExpectQuantity(line.Material.Density, 1050.0, 1050.0, "kg/m3", TQuantityKind::Density);
    ExpectQuantity(line.Material.SpecificHeat, 1675.0, 1675.0, "J/(kg K)", TQuantityKind::SpecificHeat);
    ExpectQuantity(line.Material.Conductivity, 0.1465, 0.1465, "W/(m K)", TQuantityKind::Conductivity);
    // Asserted so that the zone indexing below stays within the vector.
    ASSERT_EQ(line.Zones.size(), 2u);
    EXPECT_EQ(line.Zones[0].Name, "air gap");
    ExpectQuantity(line.Zones[0].Length, 0.5, 0.5, "m", TQuantityKind::Length);
    ExpectQuantity(line.Zones[0].HeatTransferCoefficient, 15.0, 15.0, "W/(m2 K)",
                   TQuantityKind::HeatTransferCoefficient);
    // The bare 28 is in °C: 28 + 273.15 = 301.15 K.
    ExpectQuantity(line.Zones[0].AmbientTemperature, 301.15, 28.0, "°C", TQuantityKind::Temperature);
    EXPECT_EQ(line.Zones[1].Name, "trough");
    ExpectQuantity(line.Zones[1].Length, 1.5, 1.5, "m", TQuantityKind::Length);
    ExpectQuantity(line.Zones[1].HeatTransferCoefficient, 800.0, 800.0, "W/(m2 K)",
                   TQuantityKind::HeatTransferCoefficient);
    // 20 + 273.15 = 293.15 K.
    ExpectQuantity(line.Zones[1].AmbientTemperature, 293.15, 20.0, "°C", TQuantityKind::Temperature);
    EXPECT_EQ(line.Solver.Tolerance, 0.01);
    EXPECT_EQ(line.Solver.Scheme, TScheme::Accurate);
    // Layers and increment are read as given, although only the classic scheme uses them.
    EXPECT_EQ(line.Solver.Layers, 10);
    // 5 cm is 0.05 m, and below the report interval's 10 cm is 0.1 m.
    ExpectQuantity(line.Solver.Increment, 0.05, 5.0, "cm", TQuantityKind::Length);
    // The report interval is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(line.Solver.ReportInterval);
    ExpectQuantity(*line.Solver.ReportInterval, 0.1, 10.0, "cm", TQuantityKind::Length);
}

// The same wire as Example, with bare SI numbers, its temperature as a kelvin string, zones
// without names and no [solver] table.
constexpr const char* Bare = R"toml([wire]
diameter = 0.000142
initial_temperature = "463.15 K"
speed = 1.1
[material]
density = 1050
specific_heat = 1675
conductivity = 0.1465
[[zone]]
length = 0.5
heat_transfer_coefficient = 15
ambient_temperature = 28
[[zone]]
length = 1.5
heat_transfer_coefficient = 800
ambient_temperature = 20
)toml";

// Bare lacks zone names and [solver], so only their defaults are seen here.
TEST(LineFileExample, WithoutSolverOrNamesTakesTheDefaults)
{
    const TLine line = Read(Bare);
    ASSERT_EQ(line.Zones.size(), 2u);
    // Unnamed zones take the name zone N, counting from 1 in file order.
    EXPECT_EQ(line.Zones[0].Name, "zone 1");
    EXPECT_EQ(line.Zones[1].Name, "zone 2");
    // Without [solver] every setting takes its default: DefaultTolerance, the accurate scheme, 10
    // layers, a 5 cm increment and no report interval.
    EXPECT_EQ(line.Solver.Tolerance, DefaultTolerance);
    EXPECT_EQ(line.Solver.Scheme, TScheme::Accurate);
    EXPECT_EQ(line.Solver.Layers, 10);
    ExpectQuantity(line.Solver.Increment, 0.05, 5.0, "cm", TQuantityKind::Length);
    EXPECT_FALSE(line.Solver.ReportInterval);
}

// Each [solver] key in another form: the tolerance as a kelvin string, the classic scheme, the top
// value of layers and a bare increment.
TEST(LineFileExample, SolverSettingsInEveryAcceptedForm)
{
    const TLine line = Read(std::string(Bare) + "[solver]\ntolerance = \"0.002 K\"\nscheme = \"classic\"\n"
                                                "layers = 100\nincrement = 2\n");
    EXPECT_EQ(line.Solver.Tolerance, 0.002);
    EXPECT_EQ(line.Solver.Scheme, TScheme::Classic);
    EXPECT_EQ(line.Solver.Layers, 100);
    // The bare increment 2 is in metres, so number and SI are both 2.
    ExpectQuantity(line.Solver.Increment, 2.0, 2.0, "m", TQuantityKind::Length);
    // A tolerance is a difference of temperatures: as many kelvin as degrees.
    EXPECT_EQ(Read(std::string(Bare) + "[solver]\ntolerance = \"0.5 °C\"\n").Solver.Tolerance, 0.5);
}

// The same line in SI and in the window's CGS-calorie units (1 cal =
// 4.1868 J), each SI value worked out by hand.
TEST(LineFileUnits, SiAndCaloriesGiveTheSameLine)
{
    // The SI figures follow from 1 cal = 4.1868 J: 0.4 × 4186.8 = 1674.72 J/(kg K), 0.00035 ×
    // 418.68 = 0.146538 W/(m K) and 0.0039 × 41868 = 163.2852 W/(m² K). The bare 190 and 28 are in
    // °C.
    const TLine si = Read(R"toml([wire]
diameter = 0.000142
initial_temperature = 190
speed = 1.1
[material]
density = 1050
specific_heat = 1674.72
conductivity = 0.146538
[[zone]]
length = 0.5
heat_transfer_coefficient = 163.2852
ambient_temperature = 28
[solver]
increment = 0.001
report_interval = 0.02
)toml");
    // The unit strings use superscripts, a middle dot and the ℃ sign besides °C, so all of these
    // spellings must be accepted. 463.15 K and 301.15 K are the 190 °C and 28 °C of the SI text,
    // and 1.05 g/cm³ is 1050 kg/m³.
    const TLine calories = Read(R"toml([wire]
diameter = "0.0142 cm"
initial_temperature = "463.15 K"
speed = "110 cm/s"
[material]
density = "1.05 g/cm³"
specific_heat = "0.4 cal/(g·℃)"
conductivity = "0.00035 cal/(s cm °C)"
[[zone]]
length = "50 cm"
heat_transfer_coefficient = "0.0039 cal/(cm² s °C)"
ambient_temperature = "301.15 K"
[solver]
increment = "1 mm"
report_interval = "2 cm"
)toml");
    // A looser relative tolerance than ExpectQuantity's, since each conversion factor brings its
    // own rounding.
    auto expectSame = [](const char* key, const TQuantity& a, const TQuantity& b) {
        EXPECT_NEAR(a.Si, b.Si, std::fabs(a.Si) * 1e-12) << key;
    };
    expectSame("diameter", si.Wire.Diameter, calories.Wire.Diameter);
    expectSame("initial_temperature", si.Wire.InitialTemperature, calories.Wire.InitialTemperature);
    expectSame("speed", si.Wire.Speed, calories.Wire.Speed);
    expectSame("density", si.Material.Density, calories.Material.Density);
    expectSame("specific_heat", si.Material.SpecificHeat, calories.Material.SpecificHeat);
    expectSame("conductivity", si.Material.Conductivity, calories.Material.Conductivity);
    // Both texts hold one zone, and checking both sizes keeps Zones[0] in range.
    ASSERT_EQ(si.Zones.size(), 1u);
    ASSERT_EQ(calories.Zones.size(), 1u);
    expectSame("length", si.Zones[0].Length, calories.Zones[0].Length);
    expectSame("heat_transfer_coefficient", si.Zones[0].HeatTransferCoefficient,
               calories.Zones[0].HeatTransferCoefficient);
    expectSame("ambient_temperature", si.Zones[0].AmbientTemperature, calories.Zones[0].AmbientTemperature);
    expectSame("increment", si.Solver.Increment, calories.Solver.Increment);
    // Both report intervals must be present before they are dereferenced.
    ASSERT_TRUE(si.Solver.ReportInterval && calories.Solver.ReportInterval);
    expectSame("report_interval", *si.Solver.ReportInterval, *calories.Solver.ReportInterval);
}

// A well-formed two-zone line, its lines numbered here so that each case's
// place can be checked by eye; the cases below change it a little.
//  1 [wire]                              13 length = "0.5 m"
//  2 diameter = "0.142 mm"               14 heat_transfer_coefficient = 15
//  3 initial_temperature = "190 °C"      15 ambient_temperature = 28
//  4 speed = "66 m/min"                  16
//  5                                     17 [[zone]]
//  6 [material]                          18 name = "trough"
//  7 density = 1050                      19 length = "1.5 m"
//  8 specific_heat = 1675                20 heat_transfer_coefficient = 800
//  9 conductivity = 0.1465               21 ambient_temperature = 20
// 10                                     22
// 11 [[zone]]                            23 [solver]
// 12 name = "air gap"                    24 scheme = "accurate"
constexpr const char* WellFormed = R"toml([wire]
diameter = "0.142 mm"
initial_temperature = "190 °C"
speed = "66 m/min"

[material]
density = 1050
specific_heat = 1675
conductivity = 0.1465

[[zone]]
name = "air gap"
length = "0.5 m"
heat_transfer_coefficient = 15
ambient_temperature = 28

[[zone]]
name = "trough"
length = "1.5 m"
heat_transfer_coefficient = 800
ambient_temperature = 20

[solver]
scheme = "accurate"
)toml";

// One refused text: the edits that make it from WellFormed and the problem that reading it must
// give, field by field.
struct MalformedCase {
    // Printed as the case's name by PrintTo.
    std::string name;
    std::vector<std::pair<std::string, std::string>> edits; // each text replaced once in WellFormed
    // Dotted key path of the problem, with zones numbered from 1, as in zone.1.length; empty for a
    // problem of TOML syntax.
    std::string key;
    // Row of the problem counted from 1, or 0 when the problem belongs to the file as a whole,
    // such as a missing table.
    int line;
    // Column counted in characters from 1: in "[[\"20 °C\", \"1.8 J/(g K)\"]]" the second string
    // starts at column 28, so ° counts as one character, not its two UTF-8 bytes.
    int column;
    // The whole expected message, compared exactly.
    std::string message;
};

// Gives gtest the case name to print instead of the struct's bytes.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

std::string Edited(const std::vector<std::pair<std::string, std::string>>& edits)
{
    // Every edit starts from WellFormed.
    std::string text = WellFormed;
    // Edits apply in order, so each sees the ones before: KeyOutsideAnyTable first removes speed,
    // then inserts it above [wire].
    for (const auto& [from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // A text that is not found is already recorded as a failure; it is skipped so the
        // remaining edits still apply.
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

// Parameterised over MalformedCase; the PrintTo above names each case in the output.
class MalformedLineFiles : public ::testing::TestWithParam<MalformedCase> {};

// The unedited text must read, so each refusal below comes from its edits alone.
TEST(LineFileMalformed, TheWellFormedLineReads) { EXPECT_TRUE(ReadLineText(WellFormed).Line); }

TEST_P(MalformedLineFiles, AreRefusedAtTheirPlace)
{
    const MalformedCase& c = GetParam();
    const TLineFileReading reading = ReadLineText(Edited(c.edits));
    // The edited text must be refused: no line, and a problem that matches in every field.
    EXPECT_FALSE(reading.Line);
    EXPECT_EQ(reading.Problem.Message, c.message);
    EXPECT_EQ(reading.Problem.Line, c.line);
    EXPECT_EQ(reading.Problem.Column, c.column);
    // The key is checked as well, so each problem must name the exact entry and not only its
    // place.
    EXPECT_EQ(reading.Problem.Key, c.key);
}

// Ends in a newline, so replacing it removes or swaps the whole row.
const std::string SpeedLine = "speed = \"66 m/min\"\n";
// Each zone block ends with its blank row, so removing it leaves the rows around it as they were;
// NoZones removes both blocks.
const std::string FirstZone = "[[zone]]\nname = \"air gap\"\nlength = \"0.5 m\"\nheat_transfer_coefficient = 15\n"
                              "ambient_temperature = 28\n\n";
const std::string SecondZone = "[[zone]]\nname = \"trough\"\nlength = \"1.5 m\"\nheat_transfer_coefficient = 800\n"
                               "ambient_temperature = 20\n\n";

// Rows follow the numbered copy of WellFormed, shifted by the edits: in SingleZoneTable the first
// zone's six rows go, so the trough's header moves from row 17 to 11. Columns point at the value
// after the key: "diameter = " is 11 characters, so its value starts at column 12; "length = "
// gives 10 and "heat_transfer_coefficient = " gives 29. A key-level problem sits at column 1, a
// table name at column 2, after its bracket. In SyntaxError, "fast" starts at column 20, after
// "speed = " and the 10-character string.
INSTANTIATE_TEST_SUITE_P(
    LineFile, MalformedLineFiles,
    ::testing::Values(
        // TOML itself
        MalformedCase{"SyntaxError",
                      {{SpeedLine, "speed = \"66 m/min\" fast\n"}},
                      "",
                      4,
                      20,
                      "error while parsing key-value pair: expected a comment or whitespace, saw 'f'"},
        MalformedCase{"UnitOutsideQuotes",
                      {{"ambient_temperature = 28", "ambient_temperature = 28 °C"}},
                      "",
                      15,
                      26,
                      "quote a value with a unit: ambient_temperature = \"28 °C\""},
        MalformedCase{"KeyGivenTwice",
                      {{SpeedLine, SpeedLine + SpeedLine}},
                      "",
                      5,
                      9,
                      "error while parsing key-value pair: cannot redefine existing string 'speed'"},
        // keys and tables
        MalformedCase{
            "MisspeltKey",
            {{"heat_transfer_coefficient = 15", "heat_transfer_coeficient = 15"}},
            "zone.1.heat_transfer_coeficient",
            14,
            1,
            "unknown key \"heat_transfer_coeficient\" in [[zone]]; did you mean \"heat_transfer_coefficient\"?"},
        MalformedCase{"KeyCutShort",
                      {{"ambient_temperature = 20", "ambient_temp = 20"}},
                      "zone.2.ambient_temp",
                      21,
                      1,
                      "unknown key \"ambient_temp\" in [[zone]]; did you mean \"ambient_temperature\"?"},
        MalformedCase{
            "UnknownKeyFarFromAny",
            {{SpeedLine, "colour = \"red\"\n"}},
            "wire.colour",
            4,
            1,
            "unknown key \"colour\" in [wire]; expected diameter, initial_temperature, speed, bore, wall_thickness "
            "or sdr"},
        MalformedCase{"KeyOfAnotherTable",
                      {{"density = 1050", "diameter = 1050"}},
                      "material.diameter",
                      7,
                      1,
                      "unknown key \"diameter\" in [material]; it belongs in [wire]"},
        MalformedCase{"KeyOutsideAnyTable",
                      {{SpeedLine, ""}, {"[wire]\n", "speed = 1.1\n[wire]\n"}},
                      "speed",
                      1,
                      1,
                      "unknown key \"speed\" outside any table; it belongs in [wire]"},
        MalformedCase{"MisspeltTable",
                      {{"[material]", "[materials]"}},
                      "materials",
                      6,
                      2,
                      "unknown table [materials]; did you mean [material]?"},
        MalformedCase{"UnknownTable",
                      {{"[solver]", "[colours]"}},
                      "colours",
                      23,
                      2,
                      "unknown table [colours]; expected [wire], [material], [[zone]], [solver], [answers], [bore] or "
                      "[[layer]]"},
        MalformedCase{"MissingKey",
                      {{SpeedLine, ""}},
                      "wire.speed",
                      1,
                      1,
                      "[wire] has no \"speed\": expected a speed in m/s, m/min or cm/s"},
        MalformedCase{"MissingZoneKey",
                      {{"length = \"1.5 m\"\n", ""}},
                      "zone.2.length",
                      17,
                      1,
                      "zone 2 has no \"length\": expected a length in m, cm, mm or \u00B5m"},
        MalformedCase{"MissingTable",
                      {{"[material]\ndensity = 1050\nspecific_heat = 1675\nconductivity = 0.1465\n", ""}},
                      "material",
                      0,
                      0,
                      "the file has no [material]: expected one with density, specific_heat and conductivity"},
        MalformedCase{"NoZones",
                      {{FirstZone, ""}, {SecondZone, ""}},
                      "zone",
                      0,
                      0,
                      "the line has no zone: give at least one [[zone]]"},
        MalformedCase{"SingleZoneTable",
                      {{FirstZone, ""}, {"[[zone]]", "[zone]"}},
                      "zone",
                      11,
                      1,
                      "expected [[zone]] tables, one for each zone, found a single table [zone]: write [[zone]] above "
                      "each zone"},
        // values
        MalformedCase{
            "WrongType",
            {{"diameter = \"0.142 mm\"", "diameter = true"}},
            "wire.diameter",
            2,
            12,
            "[wire] diameter: expected a length, as a number in m or a string with its unit (m, cm, mm or \u00B5m), "
            "found a boolean"},
        MalformedCase{"UnitOfAnotherQuantity",
                      {{SpeedLine, "speed = \"66 kg/m3\"\n"}},
                      "wire.speed",
                      4,
                      9,
                      "[wire] speed: expected a speed in m/s, m/min or cm/s, found \"kg/m3\""},
        MalformedCase{"NumberWithoutUnitInAString",
                      {{"length = \"0.5 m\"", "length = \"0.5\""}},
                      "zone.1.length",
                      13,
                      10,
                      "zone 1 length: expected a length in m, cm, mm or \u00B5m: \"0.5\" has no unit"},
        MalformedCase{"NegativeCoefficient",
                      {{"heat_transfer_coefficient = 800", "heat_transfer_coefficient = -800"}},
                      "zone.2.heat_transfer_coefficient",
                      20,
                      29,
                      "zone 2 heat_transfer_coefficient must not be negative, found -800 W/(m2 K)"},
        MalformedCase{"ZeroLengthZone",
                      {{"length = \"0.5 m\"", "length = \"0 mm\""}},
                      "zone.1.length",
                      13,
                      10,
                      "zone 1 length must be positive, found 0 mm"},
        // 28 °C as a bare number, -274 °C below -273.15 °C.
        MalformedCase{"BelowAbsoluteZero",
                      {{"ambient_temperature = 28", "ambient_temperature = -274"}},
                      "zone.1.ambient_temperature",
                      15,
                      23,
                      "zone 1 ambient_temperature must not be below absolute zero (-273.15 °C), found -274 °C"},
        MalformedCase{"BelowAbsoluteZeroInKelvin",
                      {{"\"190 °C\"", "\"-0.5 K\""}},
                      "wire.initial_temperature",
                      3,
                      23,
                      "[wire] initial_temperature must not be below absolute zero (-273.15 °C), found -0.5 K"},
        MalformedCase{"NonPositiveDiameter",
                      {{"\"0.142 mm\"", "\"-0.142 mm\""}},
                      "wire.diameter",
                      2,
                      12,
                      "[wire] diameter must be positive, found -0.142 mm"},
        MalformedCase{"NotANumber",
                      {{"conductivity = 0.1465", "conductivity = nan"}},
                      "material.conductivity",
                      9,
                      16,
                      "[material] conductivity must be finite, found nan W/(m K)"},
        MalformedCase{"Infinite",
                      {{SpeedLine, "speed = inf\n"}},
                      "wire.speed",
                      4,
                      9,
                      "[wire] speed must be finite, found inf m/s"},
        // 1e308 g/cm3 is 1e311 kg/m3, past the largest double.
        MalformedCase{"InfiniteOnlyInSi",
                      {{"density = 1050", "density = \"1e308 g/cm3\""}},
                      "material.density",
                      7,
                      11,
                      "[material] density must be finite, found 1e+308 g/cm3"},
        MalformedCase{
            "EmptyZoneName", {{"\"air gap\"", "\"\""}}, "zone.1.name", 12, 8, "zone 1 name must not be empty"},
        MalformedCase{"DuplicateZoneNames",
                      {{"\"trough\"", "\"air gap\""}},
                      "zone.2.name",
                      18,
                      8,
                      "zone 2 has the name \"air gap\" of zone 1: names must differ"},
        // The first zone, unnamed, is "zone 1".
        MalformedCase{"DuplicateOfADefaultName",
                      {{"name = \"air gap\"\n", ""}, {"\"trough\"", "\"zone 1\""}},
                      "zone.2.name",
                      17,
                      8,
                      "zone 2 has the name \"zone 1\" of zone 1: names must differ"},
        // the solver
        MalformedCase{"BadScheme",
                      {{"\"accurate\"", "\"clasic\""}},
                      "solver.scheme",
                      24,
                      10,
                      "[solver] scheme must be \"accurate\" or \"classic\", found \"clasic\"; did you mean "
                      "\"classic\"?"},
        MalformedCase{"TooFewLayers",
                      {{"scheme = \"accurate\"", "scheme = \"classic\"\nlayers = 2"}},
                      "solver.layers",
                      25,
                      10,
                      "[solver] layers must be an integer from 3 to 100, found 2"},
        MalformedCase{"TooManyLayers",
                      {{"scheme = \"accurate\"", "layers = 101"}},
                      "solver.layers",
                      24,
                      10,
                      "[solver] layers must be an integer from 3 to 100, found 101"},
        MalformedCase{"LayersNotAnInteger",
                      {{"scheme = \"accurate\"", "layers = 10.0"}},
                      "solver.layers",
                      24,
                      10,
                      "[solver] layers must be an integer from 3 to 100, found a floating-point number"},
        MalformedCase{"ZeroTolerance",
                      {{"scheme = \"accurate\"", "tolerance = 0"}},
                      "solver.tolerance",
                      24,
                      13,
                      "[solver] tolerance must be positive and finite, found 0 K"}),
    CaseName());

// The physics keys, each bad form at its place in WellFormed changed a little.
const std::string Properties = "density = 1050\nspecific_heat = 1675\nconductivity = 0.1465";
// Each is a whole row of WellFormed, so text appended to one puts new keys on the rows just below
// it.
const std::string Conductivity = "conductivity = 0.1465";
// Only zone 1 holds this text, since zone 2's coefficient is 800, so the edit always lands in zone
// 1 on row 14.
const std::string FirstCoefficient = "heat_transfer_coefficient = 15";
// Only zone 1 holds this text, so keys appended to it land in zone 1 on row 16.
const std::string FirstAmbient = "ambient_temperature = 28";

// The library's names as a refusal lists them, the message then holding
// whatever the library holds.
std::string LibraryNames()
{
    std::string list;
    const auto library = MaterialLibrary();
    // Names are quoted and joined by commas, the last by " or ": three entries give "a", "b" or
    // "c", and a single entry just "a".
    for (std::size_t k = 0; k < library.size(); ++k)
        list += std::string(k == 0 ? "" : k + 1 == library.size() ? " or " : ", ") + "\"" + library[k].Name + "\"";
    return list;
}

// Columns reach the offending element: in specific_heat = [[20, 1800], [120, 2600], [110, 2700]]
// the 110 starts at column 44, and in conductivity = [[20, 0.45], [190, -0.25]] the -0.25 starts
// at column 35. A bad pair sits at its opening bracket, an unknown correlation key at that key.
// Keys appended after conductivity fill rows 10 to 12. A reversed band is placed at the solidus,
// or at the liquidus when the solidus is the library's; a latent heat without its band sits at
// latent_heat, keyed by the missing end. A conductivity point must be positive, a coefficient
// point only not negative.
INSTANTIATE_TEST_SUITE_P(
    LineFilePhysics, MalformedLineFiles,
    ::testing::Values(
        // tables against temperature
        MalformedCase{"TableTemperaturesDoNotIncrease",
                      {{"specific_heat = 1675", "specific_heat = [[20, 1800], [120, 2600], [110, 2700]]"}},
                      "material.specific_heat",
                      8,
                      44,
                      "[material] specific_heat temperatures must increase: point 3 is not above point 2, found "
                      "110 °C after 120 °C"},
        // 100 °C is 373.15 K: the same temperature in two units does not increase.
        MalformedCase{"TableTemperatureRepeatedInAnotherUnit",
                      {{FirstCoefficient, "heat_transfer_coefficient = [[100, 800], [\"373.15 K\", 900]]"}},
                      "zone.1.heat_transfer_coefficient",
                      14,
                      43,
                      "zone 1 heat_transfer_coefficient temperatures must increase: point 2 is not above point 1, "
                      "found 373.15 K after 100 °C"},
        MalformedCase{"TableNegativeValue",
                      {{Conductivity, "conductivity = [[20, 0.45], [190, -0.25]]"}},
                      "material.conductivity",
                      9,
                      35,
                      "[material] conductivity point 2 value must be positive, found -0.25 W/(m K)"},
        MalformedCase{"CoefficientTableNegativeValue",
                      {{FirstCoefficient, "heat_transfer_coefficient = [[100, 800], [200, -1]]"}},
                      "zone.1.heat_transfer_coefficient",
                      14,
                      48,
                      "zone 1 heat_transfer_coefficient point 2 value must not be negative, found -1 W/(m2 K)"},
        MalformedCase{"TableTemperatureBelowAbsoluteZero",
                      {{"specific_heat = 1675", "specific_heat = [[-300, 1800]]"}},
                      "material.specific_heat",
                      8,
                      19,
                      "[material] specific_heat point 1 temperature must not be below absolute zero (-273.15 °C), "
                      "found -300 °C"},
        MalformedCase{"TablePairOfThree",
                      {{"density = 1050", "density = [[20, 955, 1], [100, 915]]"}},
                      "material.density",
                      7,
                      12,
                      "[material] density point 1 must be a [temperature, value] pair, found 3 elements"},
        MalformedCase{"TablePairOfOne",
                      {{"density = 1050", "density = [[20, 955], [100]]"}},
                      "material.density",
                      7,
                      23,
                      "[material] density point 2 must be a [temperature, value] pair, found 1 elements"},
        MalformedCase{"TableOfOnePointWithoutItsBrackets",
                      {{"density = 1050", "density = [20, 955]"}},
                      "material.density",
                      7,
                      12,
                      "[material] density point 1 must be a [temperature, value] pair, found an integer; a table of "
                      "one point is written [[temperature, value]]"},
        MalformedCase{"TableWithAStrayValue",
                      {{"specific_heat = 1675", "specific_heat = [[20, 1800], true]"}},
                      "material.specific_heat",
                      8,
                      30,
                      "[material] specific_heat point 2 must be a [temperature, value] pair, found a boolean"},
        MalformedCase{"TableValueNested",
                      {{"specific_heat = 1675", "specific_heat = [[20, 1800], [120, [2600]]]"}},
                      "material.specific_heat",
                      8,
                      36,
                      "[material] specific_heat point 2 value: expected a specific heat, as a number in J/(kg K) or a "
                      "string with its unit (J/(kg K) or cal/(g °C)), found an array"},
        // Units per element are those of the quantity: J/(g K) is none of them.
        MalformedCase{"TableValueInAnUnlistedUnit",
                      {{"specific_heat = 1675", "specific_heat = [[\"20 °C\", \"1.8 J/(g K)\"]]"}},
                      "material.specific_heat",
                      8,
                      28,
                      "[material] specific_heat point 1 value: expected a specific heat in J/(kg K) or cal/(g °C), "
                      "found \"J/(g K)\""},
        MalformedCase{"TableTemperatureInAnotherQuantity",
                      {{"specific_heat = 1675", "specific_heat = [[\"20 m\", 1800]]"}},
                      "material.specific_heat",
                      8,
                      19,
                      "[material] specific_heat point 1 temperature: expected a temperature in K or °C, found \"m\""},
        MalformedCase{"TableWithoutPoints",
                      {{"specific_heat = 1675", "specific_heat = []"}},
                      "material.specific_heat",
                      8,
                      17,
                      "[material] specific_heat has no points: expected [temperature, value] pairs, as [[20, 1800]]"},
        MalformedCase{"CoefficientTableWithoutPoints",
                      {{FirstCoefficient, "heat_transfer_coefficient = []"}},
                      "zone.1.heat_transfer_coefficient",
                      14,
                      29,
                      "zone 1 heat_transfer_coefficient has no points: expected [temperature, value] pairs, as "
                      "[[20, 1800]]"},
        MalformedCase{"PropertyOfNoForm",
                      {{"density = 1050", "density = { value = 1050 }"}},
                      "material.density",
                      7,
                      11,
                      "[material] density: expected a density, as a number in kg/m3, a string with its unit (kg/m3 or "
                      "g/cm3) or a table of [temperature, value] pairs, found a table"},
        // the library
        MalformedCase{"MisspeltMaterial",
                      {{Properties, "material = \"carbn steel\""}},
                      "material.material",
                      7,
                      12,
                      "unknown material \"carbn steel\"; did you mean \"carbon steel\"?"},
        MalformedCase{"MaterialFarFromAny",
                      {{Properties, "material = \"unobtainium\""}},
                      "material.material",
                      7,
                      12,
                      "unknown material \"unobtainium\"; expected " + LibraryNames()},
        MalformedCase{"MaterialNotAString",
                      {{Properties, "material = 1"}},
                      "material.material",
                      7,
                      12,
                      "[material] material must be a string naming a library material, found an integer"},
        MalformedCase{"MaterialAboveTheTables",
                      {{"[material]\n" + Properties + "\n", ""}, {"[wire]", "material = \"HDPE\"\n[wire]"}},
                      "material",
                      1,
                      12,
                      "\"material\" must be the table [material], found a string: name a library material inside "
                      "it, as [material] material = \"HDPE\""},
        // Beside a library material only what is given is read, so its band
        // meets a liquidus from the file.
        MalformedCase{"LiquidusBelowTheLibrarySolidus",
                      {{Properties, "material = \"HDPE\"\nliquidus_temperature = 100"}},
                      "material.liquidus_temperature",
                      8,
                      24,
                      "[material] solidus_temperature must lie below liquidus_temperature, found 383.15 K and 100 °C"},
        // latent heat and its band
        MalformedCase{"BandReversed",
                      {{Conductivity, Conductivity + "\nlatent_heat = \"200 J/g\"\nsolidus_temperature = 125\n"
                                                     "liquidus_temperature = 120"}},
                      "material.solidus_temperature",
                      11,
                      23,
                      "[material] solidus_temperature must lie below liquidus_temperature, found 125 °C and 120 °C"},
        MalformedCase{"BandOfNoWidth",
                      {{Conductivity, Conductivity + "\nlatent_heat = \"200 J/g\"\nsolidus_temperature = 120\n"
                                                     "liquidus_temperature = \"393.15 K\""}},
                      "material.solidus_temperature",
                      11,
                      23,
                      "[material] solidus_temperature must lie below liquidus_temperature, found 120 °C and 393.15 K"},
        MalformedCase{"LatentHeatWithoutBand",
                      {{Conductivity, Conductivity + "\nlatent_heat = \"200 J/g\""}},
                      "material.solidus_temperature",
                      10,
                      15,
                      "[material] latent_heat needs the band it is released across: no \"solidus_temperature\" and "
                      "\"liquidus_temperature\""},
        MalformedCase{"LatentHeatWithoutLiquidus",
                      {{Conductivity, Conductivity + "\nlatent_heat = \"200 J/g\"\nsolidus_temperature = 120"}},
                      "material.liquidus_temperature",
                      10,
                      15,
                      "[material] latent_heat needs the band it is released across: no \"liquidus_temperature\""},
        // Carbon steel carries no latent heat, so no band either.
        MalformedCase{"LatentHeatBesideALibraryMaterialWithoutBand",
                      {{Properties, "material = \"carbon steel\"\nlatent_heat = 1000"}},
                      "material.solidus_temperature",
                      8,
                      15,
                      "[material] latent_heat needs the band it is released across: no \"solidus_temperature\" and "
                      "\"liquidus_temperature\""},
        // The band is compared only once both ends could be read.
        MalformedCase{"BandEndNotRead",
                      {{Conductivity, Conductivity + "\nlatent_heat = \"200 J/g\"\nsolidus_temperature = 110\n"
                                                     "liquidus_temperature = \"408.15*K\""}},
                      "material.liquidus_temperature",
                      12,
                      24,
                      "[material] liquidus_temperature: expected a temperature in K or °C, found \"*K\""},
        MalformedCase{"BandWithoutLatentHeat",
                      {{Conductivity, Conductivity + "\nliquidus_temperature = 125"}},
                      "material.liquidus_temperature",
                      10,
                      24,
                      "[material] liquidus_temperature is given without \"latent_heat\", the heat released across "
                      "the band it bounds"},
        MalformedCase{"NegativeLatentHeat",
                      {{Conductivity, Conductivity + "\nlatent_heat = \"-200 J/g\"\nsolidus_temperature = 120\n"
                                                     "liquidus_temperature = 125"}},
                      "material.latent_heat",
                      10,
                      15,
                      "[material] latent_heat must not be negative, found -200 J/g"},
        MalformedCase{
            "LatentHeatInAnotherQuantity",
            {{Conductivity, Conductivity + "\nlatent_heat = \"200 J/(kg K)\"\nsolidus_temperature = 120\n"
                                           "liquidus_temperature = 125"}},
            "material.latent_heat",
            10,
            15,
            "[material] latent_heat: expected a latent heat in J/kg, kJ/kg, J/g or cal/g, found \"J/(kg K)\""},
        // radiation
        MalformedCase{"EmissivityAboveOne",
                      {{FirstAmbient, FirstAmbient + "\nemissivity = 1.2"}},
                      "zone.1.emissivity",
                      16,
                      14,
                      "zone 1 emissivity must lie between 0 and 1, found 1.2"},
        MalformedCase{"EmissivityBelowZero",
                      {{FirstAmbient, FirstAmbient + "\nemissivity = -0.1"}},
                      "zone.1.emissivity",
                      16,
                      14,
                      "zone 1 emissivity must lie between 0 and 1, found -0.1"},
        MalformedCase{"EmissivityAsAString",
                      {{FirstAmbient, FirstAmbient + "\nemissivity = \"0.8\""}},
                      "zone.1.emissivity",
                      16,
                      14,
                      "zone 1 emissivity: expected a number from 0 to 1, found a string"},
        MalformedCase{"SurroundingsBelowAbsoluteZero",
                      {{FirstAmbient, FirstAmbient + "\nsurroundings_temperature = \"-1 K\""}},
                      "zone.1.surroundings_temperature",
                      16,
                      28,
                      "zone 1 surroundings_temperature must not be below absolute zero (-273.15 °C), found -1 K"},
        // correlations
        MalformedCase{"MisspeltCorrelation",
                      {{FirstCoefficient, "heat_transfer_coefficient = { correlation = \"natural convektion\" }"}},
                      "zone.1.heat_transfer_coefficient",
                      14,
                      45,
                      "zone 1 heat_transfer_coefficient correlation must be \"natural convection\", \"cross flow\" or "
                      "\"axial flow\", found \"natural convektion\"; did you mean \"natural convection\"?"},
        MalformedCase{"CorrelationFarFromAny",
                      {{FirstCoefficient, "heat_transfer_coefficient = { correlation = \"fan\" }"}},
                      "zone.1.heat_transfer_coefficient",
                      14,
                      45,
                      "zone 1 heat_transfer_coefficient correlation must be \"natural convection\", \"cross flow\" or "
                      "\"axial flow\", found \"fan\""},
        MalformedCase{"CorrelationNotNamed",
                      {{FirstCoefficient, "heat_transfer_coefficient = { air_speed = 5 }"}},
                      "zone.1.heat_transfer_coefficient",
                      14,
                      29,
                      "zone 1 heat_transfer_coefficient has no \"correlation\": expected \"natural convection\", "
                      "\"cross flow\" or \"axial flow\""},
        MalformedCase{"CrossFlowWithoutAirSpeed",
                      {{FirstCoefficient, "heat_transfer_coefficient = { correlation = \"cross flow\" }"}},
                      "zone.1.air_speed",
                      14,
                      29,
                      "zone 1 heat_transfer_coefficient: the cross flow needs \"air_speed\", the speed of the air "
                      "across the wire in m/s, m/min or cm/s"},
        MalformedCase{
            "AirSpeedWithAnotherModel",
            {{FirstCoefficient, "heat_transfer_coefficient = { correlation = \"axial flow\", air_speed = \"5 m/s\" }"}},
            "zone.1.air_speed",
            14,
            59,
            "zone 1 air_speed belongs to the cross flow alone, not to axial flow (Kase-Matsuo)"},
        MalformedCase{"NegativeAirSpeed",
                      {{FirstCoefficient,
                        "heat_transfer_coefficient = { correlation = \"cross flow\", air_speed = \"-5 m/s\" }"}},
                      "zone.1.air_speed",
                      14,
                      71,
                      "zone 1 air_speed must be positive, found -5 m/s"},
        MalformedCase{"AirSpeedOutsideTheCorrelation",
                      {{FirstAmbient, FirstAmbient + "\nair_speed = 5"}},
                      "zone.1.air_speed",
                      16,
                      1,
                      "unknown key \"air_speed\" in [[zone]]; it belongs in heat_transfer_coefficient = { correlation "
                      "= ..., air_speed = ... }"},
        MalformedCase{
            "MisspeltKeyInTheCorrelation",
            {{FirstCoefficient, "heat_transfer_coefficient = { correlation = \"cross flow\", air_sped = \"5 m/s\" }"}},
            "zone.1.heat_transfer_coefficient.air_sped",
            14,
            59,
            "unknown key \"air_sped\" in zone 1 heat_transfer_coefficient; did you mean \"air_speed\"?"},
        MalformedCase{"CoefficientOfNoForm",
                      {{FirstCoefficient, "heat_transfer_coefficient = true"}},
                      "zone.1.heat_transfer_coefficient",
                      14,
                      29,
                      "zone 1 heat_transfer_coefficient: expected a heat-transfer coefficient, as a number in "
                      "W/(m2 K), a string with its unit (W/(m2 K) or cal/(cm2 s °C)), a table of [temperature, value] "
                      "pairs or a correlation { correlation = ... }, found a boolean"},
        // unknown keys, now among the new ones
        MalformedCase{
            "MisspeltSurroundings",
            {{FirstAmbient, FirstAmbient + "\nsurrounding_temperature = 20"}},
            "zone.1.surrounding_temperature",
            16,
            1,
            "unknown key \"surrounding_temperature\" in [[zone]]; did you mean \"surroundings_temperature\"?"},
        MalformedCase{"BandKeyCutShort",
                      {{Conductivity, Conductivity + "\nsolidus = 120"}},
                      "material.solidus",
                      10,
                      1,
                      "unknown key \"solidus\" in [material]; did you mean \"solidus_temperature\"?"},
        MalformedCase{"MaterialKeyOfAZone",
                      {{Conductivity, Conductivity + "\nemissivity = 0.8"}},
                      "material.emissivity",
                      10,
                      1,
                      "unknown key \"emissivity\" in [material]; it belongs in [[zone]]"},
        // CheckLine's problem placed at the key it names
        MalformedCase{"ClassicSchemeWithATable",
                      {{"specific_heat = 1675", "specific_heat = [[20, 1800], [120, 2600]]"},
                       {"scheme = \"accurate\"", "scheme = \"classic\""}},
                      "solver.scheme",
                      24,
                      10,
                      "the classic scheme takes constant properties and convection only: the material's properties "
                      "change with temperature"}),
    CaseName());

// Without the physics keys a line is what it was, and is written as it was.
TEST(LineFilePhysics, AbsentKeysKeepTheConstantLine)
{
    // WellFormed uses none of the library, table, latent heat, radiation or correlation keys.
    const TLine line = Read(WellFormed);
    // BeyondConstantConvection reports nothing for this line.
    EXPECT_EQ(BeyondConstantConvection(line), std::nullopt);
    EXPECT_EQ(line.Material.Library, "");
    EXPECT_TRUE(line.Material.DensityTable.Empty());
    EXPECT_TRUE(line.Material.SpecificHeatTable.Empty());
    EXPECT_TRUE(line.Material.ConductivityTable.Empty());
    EXPECT_FALSE(line.Material.LatentHeat);
    for (const TZone& zone : line.Zones) {
        EXPECT_EQ(zone.CoefficientModel, TCoefficientModel::Constant);
        EXPECT_TRUE(zone.CoefficientTable.Empty());
        EXPECT_FALSE(zone.AirSpeed);
        // Emissivity defaults to 0 in the unit spelled "1".
        ExpectQuantity(zone.Emissivity, 0.0, 0.0, "1", TQuantityKind::Emissivity);
        EXPECT_FALSE(zone.SurroundingsTemperature);
    }
    const std::string written = WriteLineText(line);
    // "= [" would mark a table and "{" an inline correlation, so neither may appear in the text
    // written for this line, nor may any of the other keys listed.
    for (const char* key :
         {"material =", "= [", "{", "latent_heat", "solidus", "liquidus", "emissivity", "surroundings"})
        EXPECT_EQ(written.find(key), std::string::npos) << key << "\n" << written;
}

// Maps a case's key to the table it fills. Any key other than the three material properties gives
// zone 1's coefficient table.
const TPropertyTable& TableOf(const TLine& line, const std::string& key)
{
    if (key == "material.density")
        return line.Material.DensityTable;
    if (key == "material.specific_heat")
        return line.Material.SpecificHeatTable;
    if (key == "material.conductivity")
        return line.Material.ConductivityTable;
    // at(0) throws rather than reading past an empty zone list.
    return line.Zones.at(0).CoefficientTable;
}

struct TableCase {
    std::string name;
    // One replacement in WellFormed that gives the table.
    std::pair<std::string, std::string> edit;
    std::string key;                  // a material property or "zone.1.heat_transfer_coefficient"
    std::vector<double> temperatures; // K
    std::vector<double> values;       // SI
    double constant;                  // SI: a property's value at 20 °C, a coefficient's 0
};

// Gives gtest the case name to print instead of the struct's bytes.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class TablesAgainstTemperature : public ::testing::TestWithParam<TableCase> {};

// Each table against its points in K and SI worked out by hand, and the
// constant beside it.
TEST_P(TablesAgainstTemperature, ReadToKelvinAndSi)
{
    const TableCase& c = GetParam();
    TLine line = Read(Edited({c.edit}));
    const TPropertyTable& table = TableOf(line, c.key);
    // Sizes are asserted first, so the loop indexes both vectors within range.
    ASSERT_EQ(table.Temperatures.size(), c.temperatures.size());
    ASSERT_EQ(table.Values.size(), c.values.size());
    for (std::size_t k = 0; k < c.temperatures.size(); ++k) {
        // Relative tolerance 1e-15: 293.15 K from 20 °C may differ by rounding alone.
        EXPECT_NEAR(table.Temperatures[k], c.temperatures[k], c.temperatures[k] * 1e-15) << "point " << k + 1;
        EXPECT_NEAR(table.Values[k], c.values[k], c.values[k] * 1e-15) << "point " << k + 1;
    }
    TQuantityKind kind{};
    // FindQuantity also reports the key's kind, which the unit check below needs.
    const TQuantity* constant = FindQuantity(line, c.key, &kind);
    ASSERT_NE(constant, nullptr);
    // The constant beside a table is the table's value at 20 °C, or 0 for a coefficient table, as
    // each case's last figure gives.
    EXPECT_NEAR(constant->Si, c.constant, c.constant * 1e-15);
    // The constant is held in the kind's first unit, whatever units the table's points were
    // written in.
    EXPECT_EQ(constant->Unit, &UnitsOf(kind).front());
}

INSTANTIATE_TEST_SUITE_P(
    LineFile, TablesAgainstTemperature,
    ::testing::Values(
        TableCase{"NumbersInCelsiusAndSi",
                  {"specific_heat = 1675", "specific_heat = [[20, 1800], [120, 2600], [190, 2700]]"},
                  "material.specific_heat",
                  {293.15, 393.15, 463.15},
                  {1800.0, 2600.0, 2700.0},
                  1800.0},
        // 0.43 cal/(g °C) = 0.43 * 4186.8 J/(kg K)
        TableCase{"StringsWithUnits",
                  {"specific_heat = 1675", "specific_heat = [[\"20 °C\", \"0.43 cal/(g °C)\"], [\"473.15 K\", 2000]]"},
                  "material.specific_heat",
                  {293.15, 473.15},
                  {1800.324, 2000.0},
                  1800.324},
        // 0.0012 cal/(s cm °C) = 0.502416 W/(m K); 20 °C halfway between the
        // points: (0.502416 + 0.3) / 2.
        TableCase{"EachElementInItsOwnForm",
                  {"conductivity = 0.1465", "conductivity = [[0, \"0.0012 cal/(s cm °C)\"], [\"313.15 K\", 0.3]]"},
                  "material.conductivity",
                  {273.15, 313.15},
                  {0.502416, 0.3},
                  0.401208},
        // Below the first point the table holds its first value.
        TableCase{"ConstantHeldBelowTheFirstPoint",
                  {"density = 1050", "density = [[100, 900], [200.5, \"0.8 g/cm3\"]]"},
                  "material.density",
                  {373.15, 473.65},
                  {900.0, 800.0},
                  900.0},
        TableCase{
            "OnePoint", {"density = 1050", "density = [[20, 955]]"}, "material.density", {293.15}, {955.0}, 955.0},
        // 0.0717 cal/(cm2 s °C) = 0.0717 * 41868 W/(m2 K)
        TableCase{"CoefficientAgainstTheSurfaceTemperature",
                  {"heat_transfer_coefficient = 15",
                   "heat_transfer_coefficient = [[100, 800], [200, 12000], [400, \"0.0717 cal/(cm2 s °C)\"]]"},
                  "zone.1.heat_transfer_coefficient",
                  {373.15, 473.15, 673.15},
                  {800.0, 12000.0, 3001.9356},
                  0.0}),
    CaseName());

// A table on zone 1's coefficient switches only that zone to the surface table model; zone 2 stays
// constant.
TEST(LineFilePhysics, ACoefficientTableSetsItsModel)
{
    const TLine line = Read(Edited({{"heat_transfer_coefficient = 15", "heat_transfer_coefficient = [[100, 800]]"}}));
    EXPECT_EQ(line.Zones[0].CoefficientModel, TCoefficientModel::SurfaceTable);
    EXPECT_EQ(line.Zones[1].CoefficientModel, TCoefficientModel::Constant);
}

// A key to look up with FindQuantity, and the SI value, number and unit spelling it must hold.
struct QuantityCheck {
    std::string key;
    double si;
    double number;
    const char* unit;
};

// Edits to WellFormed, the quantities to check after reading, and the coefficient model zone 1
// must end up with.
struct ValueCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<QuantityCheck> quantities;
    TCoefficientModel model; // of zone 1
};

// Gives gtest the case name to print instead of the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

class PhysicsValues : public ::testing::TestWithParam<ValueCase> {};

// Each value of the new keys against its SI value worked out by hand, with
// the number and unit it was written in.
TEST_P(PhysicsValues, ReadToTheirSiValues)
{
    const ValueCase& c = GetParam();
    TLine line = Read(Edited(c.edits));
    // Zone 1 must exist before its model is read.
    ASSERT_FALSE(line.Zones.empty());
    EXPECT_EQ(line.Zones[0].CoefficientModel, c.model);
    for (const QuantityCheck& check : c.quantities) {
        TQuantityKind kind{};
        // FindQuantity gives the quantity and its kind, so ExpectQuantity can look up the unit
        // within that kind.
        const TQuantity* quantity = FindQuantity(line, check.key, &kind);
        ASSERT_NE(quantity, nullptr) << check.key;
        // SCOPED_TRACE names the key in any failure from ExpectQuantity, which does not know it.
        SCOPED_TRACE(check.key);
        ExpectQuantity(*quantity, check.si, check.number, check.unit, kind);
    }
}

// A band written once in °C and once in K: 120 °C is 393.15 K, and 398.15 K is 125 °C.
const std::string Band = "\nsolidus_temperature = 120\nliquidus_temperature = \"398.15 K\"";

// 200 J/g is 200 × 1000 = 200000 J/kg, 150 kJ/kg is 150000 J/kg, and a bare latent heat is in
// J/kg. Emissivities 0 and 1, the two ends, are both accepted with the unit "1". A correlation
// sets zone 1's model and leaves the coefficient's constant at 0 W/(m2 K), and a bare air speed is
// in m/s.
INSTANTIATE_TEST_SUITE_P(
    LineFile, PhysicsValues,
    ::testing::Values(
        ValueCase{"LatentHeatInJoulesPerGramWithItsBand",
                  {{Conductivity, Conductivity + "\nlatent_heat = \"200 J/g\"" + Band}},
                  {{"material.latent_heat", 200000.0, 200.0, "J/g"},
                   {"material.solidus_temperature", 393.15, 120.0, "°C"},
                   {"material.liquidus_temperature", 398.15, 398.15, "K"}},
                  TCoefficientModel::Constant},
        // 0.05 cal/g = 0.05 * 4186.8 J/kg
        ValueCase{"LatentHeatInCaloriesPerGram",
                  {{Conductivity, Conductivity + "\nlatent_heat = \"0.05 cal/g\"" + Band}},
                  {{"material.latent_heat", 209.34, 0.05, "cal/g"}},
                  TCoefficientModel::Constant},
        ValueCase{"LatentHeatInKilojoulesPerKilogram",
                  {{Conductivity, Conductivity + "\nlatent_heat = \"150 kJ/kg\"" + Band}},
                  {{"material.latent_heat", 150000.0, 150.0, "kJ/kg"}},
                  TCoefficientModel::Constant},
        ValueCase{"LatentHeatAsANumberInJoulesPerKilogram",
                  {{Conductivity, Conductivity + "\nlatent_heat = 90000" + Band}},
                  {{"material.latent_heat", 90000.0, 90000.0, "J/kg"}},
                  TCoefficientModel::Constant},
        // The ends of the range are in it.
        ValueCase{"EmissivityAndSurroundingsAsNumbers",
                  {{FirstAmbient, FirstAmbient + "\nemissivity = 0.8\nsurroundings_temperature = 28"},
                   {"ambient_temperature = 20", "ambient_temperature = 20\nemissivity = 1"}},
                  {{"zone.1.emissivity", 0.8, 0.8, "1"},
                   {"zone.1.surroundings_temperature", 301.15, 28.0, "°C"},
                   {"zone.2.emissivity", 1.0, 1.0, "1"}},
                  TCoefficientModel::Constant},
        ValueCase{"SurroundingsInKelvin",
                  {{FirstAmbient, FirstAmbient + "\nemissivity = 0\nsurroundings_temperature = \"300 K\""}},
                  {{"zone.1.emissivity", 0.0, 0.0, "1"}, {"zone.1.surroundings_temperature", 300.0, 300.0, "K"}},
                  TCoefficientModel::Constant},
        // 300 m/min = 5 m/s; a correlation's constant is 0.
        ValueCase{
            "CrossFlowWithItsAirSpeed",
            {{FirstCoefficient,
              "heat_transfer_coefficient = { correlation = \"cross flow\", air_speed = \"300 m/min\" }"}},
            {{"zone.1.air_speed", 5.0, 300.0, "m/min"}, {"zone.1.heat_transfer_coefficient", 0.0, 0.0, "W/(m2 K)"}},
            TCoefficientModel::CrossFlow},
        ValueCase{"CrossFlowWithABareAirSpeed",
                  {{FirstCoefficient, "heat_transfer_coefficient = { correlation = \"cross flow\", air_speed = 2.5 }"}},
                  {{"zone.1.air_speed", 2.5, 2.5, "m/s"}},
                  TCoefficientModel::CrossFlow},
        ValueCase{"NaturalConvection",
                  {{FirstCoefficient, "heat_transfer_coefficient = { correlation = \"natural convection\" }"}},
                  {{"zone.1.heat_transfer_coefficient", 0.0, 0.0, "W/(m2 K)"}},
                  TCoefficientModel::NaturalConvection},
        // TOML's dotted keys make the same table as the inline one.
        ValueCase{"AxialFlowAsADottedKey",
                  {{FirstCoefficient, "heat_transfer_coefficient.correlation = \"axial flow\""}},
                  {{"zone.1.heat_transfer_coefficient", 0.0, 0.0, "W/(m2 K)"}},
                  TCoefficientModel::AxialFlow}),
    CaseName());

TEST(LineFilePhysics, WithoutAirSpeedOrSurroundingsLeavesThemUnset)
{
    // Axial flow takes no air speed, and an emissivity does not require a surroundings
    // temperature; both stay unset rather than taking a value.
    const TLine line = Read(Edited({{FirstCoefficient, "heat_transfer_coefficient = { correlation = \"axial flow\" }"},
                                    {FirstAmbient, FirstAmbient + "\nemissivity = 0.5"}}));
    EXPECT_FALSE(line.Zones[0].AirSpeed);
    EXPECT_FALSE(line.Zones[0].SurroundingsTemperature);
}

// A library material by name: the library's tables, latent heat and band,
// and no other [material] key needed.
TEST(LineFileLibrary, GivesTheLibraryMaterial)
{
    // Naming each library material in place of the three properties must give WellFormed with only
    // its Material replaced by the library's.
    for (const TLibraryMaterial& entry : MaterialLibrary()) {
        const TLine line = Read(Edited({{Properties, "material = \"" + std::string(entry.Name) + "\""}}));
        TLine expected = Read(WellFormed);
        expected.Material = entry.Material();
        // LineDifference is empty when the two lines match, so any mismatch prints with the
        // material's name.
        EXPECT_EQ(LineDifference(expected, line), "") << entry.Name;
    }
}

// Carbon steel after EN 1993-1-2 from 20 to 1200 °C: at 20 °C c = 425 +
// 0.773 * 20 - 1.69e-3 * 20² + 2.22e-6 * 20³ = 439.80176 J/(kg K) and
// k = 54 - 3.33e-2 * 20 = 53.334 W/(m K); its density a constant 7850 kg/m³.
TEST(LineFileLibrary, CarbonSteelByNameInAnyCase)
{
    // The name is matched regardless of case, while Library holds the library's own spelling.
    const TLine line = Read(Edited({{Properties, "material = \"Carbon Steel\""}}));
    const TMaterial& steel = line.Material;
    EXPECT_EQ(steel.Library, "carbon steel");
    ExpectQuantity(steel.Density, 7850.0, 7850.0, "kg/m3", TQuantityKind::Density);
    // Density has no table, so its constant 7850 alone describes it.
    EXPECT_TRUE(steel.DensityTable.Empty());
    // Both constants are the tables' values at 20 °C, 439.80176 and 53.334.
    EXPECT_NEAR(steel.SpecificHeat.Si, 439.80176, 1e-9);
    EXPECT_NEAR(steel.Conductivity.Si, 53.334, 1e-9);
    // Both tables run from 20 °C, 293.15 K, to 1200 °C, 1473.15 K.
    for (const TPropertyTable* table : {&steel.SpecificHeatTable, &steel.ConductivityTable}) {
        ASSERT_FALSE(table->Empty());
        EXPECT_NEAR(table->Temperatures.front(), 293.15, 1e-12);
        EXPECT_NEAR(table->Temperatures.back(), 1473.15, 1e-12);
    }
    EXPECT_FALSE(steel.LatentHeat);
}

// Every key beside the name overrides the library's value, whatever the
// order of the keys: a constant replaces HDPE's density table, a table its
// conductivity table, and the latent heat and liquidus are the file's while
// the solidus stays HDPE's 110 °C.
TEST(LineFileLibrary, KeysBesideTheNameOverrideIt)
{
    // density comes before the name row, yet it still overrides HDPE's density table.
    const TLine line =
        Read(Edited({{Properties, "density = 950\nmaterial = \"HDPE\"\nconductivity = [[20, 0.5], "
                                  "[200, 0.3]]\nlatent_heat = \"180 J/g\"\nliquidus_temperature = 140"}}));
    // The library's own HDPE supplies the values that were not overridden, for comparison.
    const TMaterial hdpe = *LibraryMaterial("HDPE");
    const TMaterial& m = line.Material;
    EXPECT_EQ(m.Library, "HDPE");
    EXPECT_TRUE(m.DensityTable.Empty());
    ExpectQuantity(m.Density, 950.0, 950.0, "kg/m3", TQuantityKind::Density);
    EXPECT_EQ(m.SpecificHeatTable, hdpe.SpecificHeatTable);
    EXPECT_EQ(same_line::QuantityDifference("specific_heat", m.SpecificHeat, hdpe.SpecificHeat), "");
    // The override table's points: 20 °C is 293.15 K and 200 °C is 473.15 K.
    EXPECT_EQ(m.ConductivityTable.Temperatures, (std::vector<double>{293.15, 473.15}));
    EXPECT_EQ(m.ConductivityTable.Values, (std::vector<double>{0.5, 0.3}));
    // The conductivity constant follows the override table: its value at 20 °C, the first point,
    // 0.5.
    ExpectQuantity(m.Conductivity, 0.5, 0.5, "W/(m K)", TQuantityKind::Conductivity);
    ASSERT_TRUE(m.LatentHeat);
    ExpectQuantity(*m.LatentHeat, 180000.0, 180.0, "J/g", TQuantityKind::LatentHeat);
    EXPECT_EQ(same_line::QuantityDifference("solidus", m.SolidusTemperature, hdpe.SolidusTemperature), "");
    // The solidus stays the library's: 110 °C is 383.15 K.
    EXPECT_NEAR(m.SolidusTemperature.Si, 383.15, 1e-12);
    // 140 + 273.15 = 413.15 K.
    ExpectQuantity(m.LiquidusTemperature, 413.15, 140.0, "°C", TQuantityKind::Temperature);
}

// A line that touches every corner the writer has: every unit of every
// quantity (through the cases below), numbers with 17 digits, integers past
// 2^53, the smallest double, -0.0, zone names that need escapes or look like
// zone numbers, a zone named as the reader would name it.
TLine AwkwardLine()
{
    TLine line = Read(Example);
    // "2" could be taken for a zone number, and "zone 2" matches the default name of its own
    // position.
    line.Zones[0].Name = "2";
    line.Zones[1].Name = "zone 2";
    // Copied from the trough, so it keeps that zone's length and temperatures.
    TZone third = line.Zones[1];
    // A name needing quotes, a backslash, a tab, a newline and a control character escaped, plus a
    // non-ASCII degree sign.
    third.Name = "\"quoted\" \\ tab\t new\nline \x7F \u00B0C";
    // -0.0 must keep its sign bit through writing and reading.
    third.HeatTransferCoefficient = QuantityIn(-0.0, UnitsOf(TQuantityKind::HeatTransferCoefficient).front());
    line.Zones.push_back(third);
    // 0.1 + 0.2 is 0.30000000000000004, which needs 17 significant digits to come back.
    line.Solver.Tolerance = 0.1 + 0.2;
    line.Solver.Scheme = TScheme::Classic;
    // 3 is the lowest layers value accepted.
    line.Solver.Layers = 3;
    return line;
}

void ExpectRoundTrip(const TLine& line, const std::string& what)
{
    // The text must read back to the same line and, written again, give the same text, so writing
    // is stable after a single round.
    const std::string text = WriteLineText(line);
    const TLineFileReading reading = ReadLineText(text);
    // Stops here on a refusal, since the comparisons below dereference the reading.
    ASSERT_TRUE(reading.Line) << what << "\n" << LineProblemText("written.toml", reading.Problem) << "\n" << text;
    EXPECT_EQ(LineDifference(line, *reading.Line), "") << what << "\n" << text;
    // Writing the line read back must repeat the text byte for byte.
    EXPECT_EQ(WriteLineText(*reading.Line), text) << what;
}

using KeysOfKinds = std::vector<std::pair<const char*, TQuantityKind>>;

// Each key set to awkward numbers in each of its units, on a line that
// otherwise passes its checks, is read back as it was written.
void ExpectEveryUnitRoundTrips(const TLine& base, const KeysOfKinds& keys)
{
    // 1.2345678901234567e19 is written shortest as twenty digits, an integer
    // past TOML's 64 bits.
    const double numbers[] = {
        0.1 + 0.2, 1.0 / 3.0, 123456789012345680.0,  1.2345678901234567e19, 5e-324, 1e-5, 1e21, -0.0, -40.0,
        -273.15,   4.1868,    1.7976931348623157e308};
    // Each key is tried in every unit of its kind, with each number in turn on a fresh copy of the
    // base line.
    for (const auto& [key, kind] : keys)
        for (const TUnit& unit : UnitsOf(kind)) {
            bool tried = false;
            for (const double number : numbers) {
                TLine line = base;
                // The pointer is into the copy, so assigning through it changes that line only.
                TQuantity* quantity = FindQuantity(line, key);
                ASSERT_NE(quantity, nullptr) << key;
                *quantity = QuantityIn(number, unit);
                // Combinations out of range or refused by CheckLine are skipped, such as -273.15
                // in K, a negative length, or the largest double in a unit whose factor to SI
                // exceeds 1.
                if (RangeProblem(kind, quantity->Si) || CheckLine(line))
                    continue;
                // same_line::Shown prints the number, so a failure names the key, value and unit
                // tried.
                ExpectRoundTrip(line, std::string(key) + " = " + same_line::Shown(number) + " " + unit.Spelling);
                tried = true;
            }
            // tried makes sure each unit met at least one number in range, so no unit goes
            // untested.
            EXPECT_TRUE(tried) << key << " in " << unit.Spelling << " met no number in its range";
        }
}

TEST(LineFileRoundTrip, KeepsEverySiBitAndEveryUnit)
{
    // The plain example first, then the awkward line, then every unit of each base quantity key.
    ExpectRoundTrip(Read(Example), "the example");
    ExpectRoundTrip(AwkwardLine(), "names, -0.0 and the classic scheme");
    ExpectEveryUnitRoundTrips(Read(Example),
                              {{"wire.diameter", TQuantityKind::Length},
                               {"wire.initial_temperature", TQuantityKind::Temperature},
                               {"wire.speed", TQuantityKind::Speed},
                               {"material.density", TQuantityKind::Density},
                               {"material.specific_heat", TQuantityKind::SpecificHeat},
                               {"material.conductivity", TQuantityKind::Conductivity},
                               {"zone.1.heat_transfer_coefficient", TQuantityKind::HeatTransferCoefficient},
                               {"solver.report_interval", TQuantityKind::Length}});
}

// Every physics key in each of its forms: tables of numbers and of strings,
// one long enough to be written a point to a line, a latent heat in calories
// with its band, each coefficient model, radiation with and without its
// surroundings.
constexpr const char* EveryKey = R"toml([wire]
diameter = "2 mm"
initial_temperature = "230 °C"
speed = "30 m/min"

[material]
density = [[20, "0.955 g/cm3"], [135, 780], ["533.15 K", 735]]
specific_heat = [[20, "0.4538 cal/(g °C)"], [60, 2100], [110, 2400], [135.5, 2500], [200, 2650]]
conductivity = [[20, 0.45], [260.3, 0.25]]
latent_heat = "0.05 cal/g"
solidus_temperature = 110
liquidus_temperature = "408.15 K"

[[zone]]
name = "quench"
length = "30 cm"
heat_transfer_coefficient = [[100, 800], [200, 12000], [400, "0.0717 cal/(cm2 s °C)"]]
ambient_temperature = 20

[[zone]]
name = "fan"
length = "1 m"
heat_transfer_coefficient = { correlation = "cross flow", air_speed = "300 m/min" }
ambient_temperature = 25
emissivity = 0.8
surroundings_temperature = "300 K"

[[zone]]
name = "still air"
length = 2
heat_transfer_coefficient = { correlation = "natural convection" }
ambient_temperature = 25
emissivity = 0.1

[[zone]]
name = "run"
length = 2
heat_transfer_coefficient = { correlation = "axial flow" }
ambient_temperature = 25
surroundings_temperature = 40
)toml";

TEST(LineFileRoundTrip, KeepsEveryPhysicsKey)
{
    // EveryKey gives each of its four zones a different coefficient model, checked before the
    // round trip.
    const TLine line = Read(EveryKey);
    ASSERT_EQ(line.Zones.size(), 4u);
    EXPECT_EQ(line.Zones[0].CoefficientModel, TCoefficientModel::SurfaceTable);
    EXPECT_EQ(line.Zones[1].CoefficientModel, TCoefficientModel::CrossFlow);
    EXPECT_EQ(line.Zones[2].CoefficientModel, TCoefficientModel::NaturalConvection);
    EXPECT_EQ(line.Zones[3].CoefficientModel, TCoefficientModel::AxialFlow);
    ExpectRoundTrip(line, "every physics key");
    // The keys only EveryKey sets: the latent heat and its band, zone 2's air speed and
    // emissivity, and zone 4's surroundings.
    ExpectEveryUnitRoundTrips(line, {{"material.latent_heat", TQuantityKind::LatentHeat},
                                     {"material.solidus_temperature", TQuantityKind::Temperature},
                                     {"material.liquidus_temperature", TQuantityKind::Temperature},
                                     {"zone.2.air_speed", TQuantityKind::Speed},
                                     {"zone.2.emissivity", TQuantityKind::Emissivity},
                                     {"zone.4.surroundings_temperature", TQuantityKind::Temperature}});
}

// Tables hold SI alone: a temperature whose °C does not give back its kelvin
// (0.3 K, the smallest double) is written in K, and values of 17 digits,
// past 2^53 and at the ends of the doubles keep every bit.
TEST(LineFileRoundTrip, KeepsEveryPointOfATableBitForBit)
{
    TLine line = Read(EveryKey);
    // Temperatures increase, as the reader requires, and every value is positive, so one table
    // passes in all four slots.
    const TPropertyTable awkward{
        {5e-324, 0.1 + 0.2, 1.0 / 3.0 + 273.15, 293.15 + 1e-13, 1e300},
        {5e-324, 1.0 / 3.0, 1.7976931348623157e308, 123456789012345680.0, 1.2345678901234567e19}};
    TMaterial& m = line.Material;
    // The same table fills density, specific heat, conductivity and zone 1's coefficient.
    m.DensityTable = m.SpecificHeatTable = m.ConductivityTable = line.Zones[0].CoefficientTable = awkward;
    // The constants as the reader sets them beside a table: its value at 20 °C.
    const double roomTemperature = 20.0 + KelvinAtZeroCelsius;
    // 293.15 K lies between the points 1/3 + 273.15 and 293.15 + 1e-13, so each constant is the
    // table's interpolated value there.
    m.Density = QuantityFromSi(awkward.At(roomTemperature), TQuantityKind::Density);
    m.SpecificHeat = QuantityFromSi(awkward.At(roomTemperature), TQuantityKind::SpecificHeat);
    m.Conductivity = QuantityFromSi(awkward.At(roomTemperature), TQuantityKind::Conductivity);
    // The line must pass CheckLine, or the round trip's read would refuse it.
    ASSERT_EQ(CheckLine(line), std::nullopt);
    ExpectRoundTrip(line, "awkward tables");
}

TEST(LineFileRoundTrip, WritesAHandWrittenTableAsItWasWritten)
{
    const std::string table = "specific_heat = [[20, 1800], [120, 2600], [190, 2700]]";
    // A table read from hand-written numbers comes back in the same form, followed by a comment
    // naming the units of its two columns.
    const std::string written = WriteLineText(Read(Edited({{"specific_heat = 1675", table}})));
    EXPECT_NE(written.find(table + " # [°C, J/(kg K)]\n"), std::string::npos) << written;
}

// A library material is written by name with every table, so that the file
// gives the same line bit for bit, overrides included.
TEST(LineFileRoundTrip, KeepsEveryLibraryMaterial)
{
    // Each library material is written by name alone, then with a constant density and a one-point
    // conductivity table beside it.
    for (const TLibraryMaterial& entry : MaterialLibrary()) {
        const std::string name = "material = \"" + std::string(entry.Name) + "\"";
        ExpectRoundTrip(Read(Edited({{Properties, name}})), entry.Name);
        ExpectRoundTrip(Read(Edited({{Properties, name + "\ndensity = 900\nconductivity = [[20, 0.5]]"}})),
                        std::string(entry.Name) + " with overrides");
    }
}

// A value whose number no longer gives its SI value (set in SI alone) is
// written in SI, so that the SI value read back is the one the line held.
TEST(LineFileRoundTrip, WritesAQuantityOutOfStepWithItsNumberInSi)
{
    TLine line = Read(Example);
    line.Wire.Diameter.Si = 0.0003;                  // the number still says 0.142 mm
    line.Zones[0].AmbientTemperature.Unit = nullptr; // never set in a unit
    const TLine back = Read(WriteLineText(line));
    // The SI value is kept exactly, and the diameter is written in metres since its number no
    // longer matches.
    EXPECT_TRUE(SameBits(back.Wire.Diameter.Si, 0.0003));
    EXPECT_EQ(back.Wire.Diameter.Unit, &Unit(TQuantityKind::Length, "m"));
    EXPECT_TRUE(SameBits(back.Zones[0].AmbientTemperature.Si, line.Zones[0].AmbientTemperature.Si));
    // With no unit, the temperature comes back in kelvin.
    EXPECT_EQ(back.Zones[0].AmbientTemperature.Unit, &Unit(TQuantityKind::Temperature, "K"));
}

// CoreTest supplies Scratch, a path for the files these tests write.
class LineFileOnDisk : public CoreTest {};

TEST_F(LineFileOnDisk, ReadsWhatWasWritten)
{
    const TLine line = AwkwardLine();
    const std::string path = Scratch("line.toml").string();
    // Binary mode writes the text's newlines unchanged.
    std::ofstream(path, std::ios::binary) << WriteLineText(line);
    // ReadLineFile goes through the disk, unlike ReadLineText.
    const TLineFileReading reading = ReadLineFile(path);
    ASSERT_TRUE(reading.Line) << LineProblemText(path, reading.Problem);
    EXPECT_EQ(LineDifference(line, *reading.Line), "");
}

TEST_F(LineFileOnDisk, NamesTheFileItCannotRead)
{
    const std::string missing = Scratch("missing.toml").string();
    const TLineFileReading absent = ReadLineFile(missing);
    EXPECT_FALSE(absent.Line);
    // A missing file's message holds the system's error text after the path.
    EXPECT_EQ(absent.Problem.Message, "cannot read " + missing + ": No such file or directory");
    // For a file that cannot be read, the problem text is the message alone, with no file prefix
    // added.
    EXPECT_EQ(LineProblemText(missing, absent.Problem), absent.Problem.Message);

    // Scratch("") names the scratch folder itself.
    const std::string folder = Scratch("").string();
    EXPECT_EQ(ReadLineFile(folder).Problem.Message, "cannot read " + folder + ": It is a folder");

    const std::string huge = Scratch("huge.toml").string();
    // One byte over MaxLineFileBytes is enough for the file to be refused.
    std::ofstream(huge, std::ios::binary) << std::string(MaxLineFileBytes + 1, '#');
    EXPECT_EQ(ReadLineFile(huge).Problem.Message,
              "cannot read " + huge + ": it is larger than 1 MiB, far more than a line file holds");
}

// The writer's bytes for the example lines, recorded before its code was
// reshaped: the line window saves through it, so a saved file must not
// change by a byte.
TEST(LineFileWriter, WritesTheExampleLinesByteForByte)
{
    // Each example line is read and written, and the text must equal its fixture file byte for
    // byte.
    for (const char* name : {"fibre", "pe-monofilament", "steel-rod"}) {
        const std::filesystem::path example = ExampleLinePath(name);
        const TLineFileReading reading = ReadLineFile(example.string());
        ASSERT_TRUE(reading.Line) << LineProblemText(example.string(), reading.Problem);
        // The fixture path is built from VORELDA_FIXTURES, as lines/<name>.written.toml.
        const std::filesystem::path written =
            std::filesystem::path(VORELDA_FIXTURES) / "lines" / (std::string(name) + ".written.toml");
        EXPECT_EQ(WriteLineText(*reading.Line), ReadFileBytes(written)) << name;
    }
}

TEST(LineFileProblemText, NamesFileLineAndColumnAsCompilersDo)
{
    // With a place, the text is file:row:column: message.
    EXPECT_EQ(LineProblemText("trough.toml", {"zone.1.length", 12, 31, "zone 1 length must be positive"}),
              "trough.toml:12:31: zone 1 length must be positive");
    // Row 0 drops the row and column, leaving file: message.
    EXPECT_EQ(LineProblemText("trough.toml", {"zone", 0, 0, "the line has no zone"}),
              "trough.toml: the line has no zone");
}

} // namespace
