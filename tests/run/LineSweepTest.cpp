/*
 * Tests sweeping a line's quantities. It covers reading a KEY=FROM:TO:COUNT axis against a line,
 * the whole message of each refusal, the grid order with the last axis varying fastest, CSV
 * headers and rows, and points run on several threads. Axis reads text through ReadLineSweep
 * against the fibre line. The grid tests go through LineSweepSize, LineSweepValues and
 * LineSweepLine. The run tests compare each delivered point, bit for bit through SameBits, with a
 * MarchLine of a line built by hand, and they read CSV fields back with Parsed.
 */
#include "run/LineSweep.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineAnswers.h"
#include "line/LineMarch.h"
#include "tests/support/FibreLine.h"
#include "tests/support/SameBits.h"
#include "tests/support/TestSupport.h"

namespace {

// The degree sign followed by C, used to build the expected header columns for temperatures.
const std::string Celsius = "\u00B0C";

// Reads the whole text as a double with std::from_chars, which takes no locale and gives back
// exactly the double whose shortest text was written. Trailing characters such as "1.25x" fail the
// check.
double Parsed(const std::string& text)
{
    // Starting from NaN means a text that does not parse also fails any SameBits comparison the
    // caller makes.
    double value = std::numeric_limits<double>::quiet_NaN();
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(status == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// On a refusal the test is marked failed with ReadLineSweep's message, and an empty default axis
// comes back so that callers never read a disengaged optional.
TLineSweepAxis Axis(const std::string& text, const TLine& line)
{
    std::string error;
    const std::optional<TLineSweepAxis> axis = ReadLineSweep(text, line, error);
    EXPECT_TRUE(axis) << error;
    return axis.value_or(TLineSweepAxis{});
}

// An axis as written against the key, kind, numbers, unit and SI values it
// must give, the SI values worked out by hand.
struct GoodAxisCase {
    std::string name;
    std::string text;
    std::string key;
    // The kind the key's quantity must read as, for example Speed for wire.speed.
    TQuantityKind kind;
    // The numbers as written in the axis's unit, FROM first and TO last.
    std::vector<double> numbers;
    // The unit every value must carry: the one written, or for bare bounds the one the line file
    // uses for the key.
    const TUnit* unit;
    // The same values in SI units, worked out by hand.
    std::vector<double> si;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const GoodAxisCase& c, std::ostream* out) { *out << c.name; }

class LineSweepAxes : public ::testing::TestWithParam<GoodAxisCase> {};

TEST_P(LineSweepAxes, ReadToTheirValuesInTheUnitWritten)
{
    const GoodAxisCase& c = GetParam();
    // Every case reads against the unchanged fibre line, whose units decide what bare bounds mean.
    const TLineSweepAxis axis = Axis(c.text, FibreLine());
    EXPECT_EQ(axis.Key, c.key);
    EXPECT_EQ(axis.Kind, c.kind);
    ASSERT_EQ(axis.Values.size(), c.numbers.size());
    for (std::size_t k = 0; k < c.numbers.size(); ++k) {
        SCOPED_TRACE(k);
        // The tolerance is relative, 1e-13 of the expected figure, because interior values come
        // out of arithmetic and can differ from the hand figures by rounding.
        EXPECT_NEAR(axis.Values[k].Number, c.numbers[k], 1e-13 * c.numbers[k]);
        EXPECT_EQ(axis.Values[k].Unit, c.unit);
        EXPECT_NEAR(axis.Values[k].Si, c.si[k], 1e-13 * c.si[k]);
    }
    // The ends exactly as written.
    EXPECT_EQ(axis.Values.front().Number, c.numbers.front());
    // Only the ends must match exactly. For example, the middle of log:0.1:10:3 is computed and
    // may not be exactly 1.
    EXPECT_EQ(axis.Values.back().Number, c.numbers.back());
}

// Linear steps split FROM..TO evenly, so 200:1000:5 steps by 200. Log steps multiply by a fixed
// ratio: 0.1 to 10 mm in three values is a ratio of 10, and 300 to 1200 K is a ratio of 2. A COUNT
// of 1 gives FROM alone. Blanks around the key, the bounds and the count are ignored.
INSTANTIATE_TEST_SUITE_P(LineSweep, LineSweepAxes,
                         ::testing::Values(
                             // 60, 90, 120 m/min over 60 s: 1, 1.5, 2 m/s.
                             GoodAxisCase{"SpeedInMetresPerMinute",
                                          "wire.speed=60 m/min:120 m/min:3",
                                          "wire.speed",
                                          TQuantityKind::Speed,
                                          {60, 90, 120},
                                          &Units::MetrePerMinute,
                                          {1.0, 1.5, 2.0}},
                             // A bare number is the line file's: a coefficient in W/(m2 K).
                             GoodAxisCase{"BareCoefficientByZoneName",
                                          "zone.trough.heat_transfer_coefficient=200:1000:5",
                                          "zone.trough.heat_transfer_coefficient",
                                          TQuantityKind::HeatTransferCoefficient,
                                          {200, 400, 600, 800, 1000},
                                          &Units::WattPerSquareMetreKelvin,
                                          {200, 400, 600, 800, 1000}},
                             // A bare temperature is in degrees Celsius: 10, 20, 30 C are 283.15, 293.15, 303.15 K.
                             GoodAxisCase{"BareTemperatureByZoneNumber",
                                          "zone.2.ambient_temperature=10:30:3",
                                          "zone.2.ambient_temperature",
                                          TQuantityKind::Temperature,
                                          {10, 20, 30},
                                          &Units::Celsius,
                                          {283.15, 293.15, 303.15}},
                             // Even steps of the logarithm: 0.1, 1, 10 mm.
                             GoodAxisCase{"LogarithmicDiameter",
                                          "wire.diameter=log:0.1 mm:10 mm:3",
                                          "wire.diameter",
                                          TQuantityKind::Length,
                                          {0.1, 1.0, 10.0},
                                          &Units::Millimetre,
                                          {1e-4, 1e-3, 1e-2}},
                             // Kelvin has no offset, so a logarithm of it means something.
                             GoodAxisCase{"LogarithmicKelvin",
                                          "wire.initial_temperature=log:300 K:1200 K:3",
                                          "wire.initial_temperature",
                                          TQuantityKind::Temperature,
                                          {300, 600, 1200},
                                          &Units::Kelvin,
                                          {300, 600, 1200}},
                             GoodAxisCase{"BlanksAroundEveryPart",
                                          " solver.increment = 1 cm : 3 cm : 3 ",
                                          "solver.increment",
                                          TQuantityKind::Length,
                                          {1, 2, 3},
                                          &Units::Centimetre,
                                          {0.01, 0.02, 0.03}},
                             GoodAxisCase{"OneValueIsFrom",
                                          "zone.air.length=2:5:1",
                                          "zone.air.length",
                                          TQuantityKind::Length,
                                          {2},
                                          &Units::Metre,
                                          {2}}),
                         CaseName());

// Each refusal with its whole message, against the fibre line (zones "air
// gap", "trough", "air") or the line changed so.
struct RefusedAxisCase {
    std::string name;
    // The axis text exactly as handed to ReadLineSweep, which the expected message repeats after
    // "--sweep ".
    std::string text;
    std::string message;
    // An optional edit of the fibre line before reading, for refusals that depend on how the line
    // is set up. Null means the line is used as built.
    void (*change)(TLine&) = nullptr;
};

void PrintTo(const RefusedAxisCase& c, std::ostream* out) { *out << c.name; }

class LineSweepRefusals : public ::testing::TestWithParam<RefusedAxisCase> {};

TEST_P(LineSweepRefusals, SayWhy)
{
    const RefusedAxisCase& c = GetParam();
    TLine line = FibreLine();
    // Applied before ReadLineSweep, because whether a key is sweepable depends on the line, for
    // example on a conductivity table or a zone's coefficient model.
    if (c.change)
        c.change(line);
    std::string error;
    EXPECT_FALSE(ReadLineSweep(c.text, line, error));
    // The whole message is compared: the "--sweep " prefix, the text as written, then the reason.
    EXPECT_EQ(error, "--sweep " + c.text + ": " + c.message);
}

// The list the unknown-key refusal appends, in key-row order. Zone and layer keys appear with NAME
// in place of a zone or layer name.
const std::string SweptKeys =
    "(wire.diameter, wire.initial_temperature, wire.speed, wire.bore, wire.wall_thickness, wire.sdr, "
    "material.density, material.specific_heat, material.conductivity, bore.heat_transfer_coefficient, "
    "bore.ambient_temperature, layer.NAME.outer_diameter, layer.NAME.thickness, layer.NAME.initial_temperature, "
    "layer.NAME.contact_conductance, zone.NAME.length, zone.NAME.heat_transfer_coefficient, "
    "zone.NAME.ambient_temperature, zone.NAME.emissivity, zone.NAME.surroundings_temperature, zone.NAME.air_speed, "
    "zone.NAME.coefficient_factor, solver.increment)";
// One message covers zero, a count past 10000, a fraction and a word alike.
const std::string CountRange = "COUNT must be a whole number from 1 to 10000";
// A log axis is refused when FROM or TO is not above zero, or when the unit has an offset such as
// Celsius.
const std::string LogRange = "log: spacing needs FROM and TO above zero in a unit without offset";

// The fibre line has three zones, so zone.4 is past the end. solver.tolerance is a line setting
// but not a sweepable quantity. Two bounds in different units are refused even when both are
// speeds.
INSTANTIATE_TEST_SUITE_P(
    LineSweep, LineSweepRefusals,
    ::testing::Values(
        RefusedAxisCase{"NoEquals", "wire.speed", "expected KEY=FROM:TO:COUNT"},
        RefusedAxisCase{"UnknownZone", "zone.nowhere.length=1:2:2",
                        "\"zone.nowhere.length\" is not a quantity of the line " + SweptKeys},
        RefusedAxisCase{"ZoneNumberPastTheLast", "zone.4.length=1:2:2",
                        "\"zone.4.length\" is not a quantity of the line " + SweptKeys},
        RefusedAxisCase{"KeyThatIsNoQuantity", "solver.tolerance=0.01:0.1:2",
                        "\"solver.tolerance\" is not a quantity of the line " + SweptKeys},
        RefusedAxisCase{"AirSpeedWithoutTheCrossFlow", "zone.trough.air_speed=1:2:2",
                        "zone.trough.air_speed enters only the cross-flow correlation, which zone \"trough\" does not "
                        "use"},
        RefusedAxisCase{"ConstantBesideATable", "material.conductivity=0.1:0.2:2",
                        "material.conductivity is a table against temperature here: its constant does not enter the "
                        "answers",
                        [](TLine& line) {
                            // A two-point table of conductivity against temperature, at 293.15 and
                            // 393.15 K. Once the line holds it, the constant conductivity no
                            // longer enters the answers, so sweeping it is refused.
                            line.Material.ConductivityTable = {{293.15, 393.15}, {0.2, 0.15}};
                        }},
        RefusedAxisCase{"CoefficientOfACorrelation", "zone.1.heat_transfer_coefficient=10:20:2",
                        "zone.1.heat_transfer_coefficient is a table or a correlation here: its constant does not "
                        "enter the answers",
                        [](TLine& line) { line.Zones[0].CoefficientModel = TCoefficientModel::NaturalConvection; }},
        RefusedAxisCase{"TwoParts", "wire.speed=60:120", "expected KEY=FROM:TO:COUNT or KEY=log:FROM:TO:COUNT"},
        RefusedAxisCase{"FourParts", "wire.speed=60:90:120:3", "expected KEY=FROM:TO:COUNT or KEY=log:FROM:TO:COUNT"},
        RefusedAxisCase{"UnitOfAnotherQuantity", "wire.speed=1 kg:2 kg:3",
                        "expected a speed in m/s, m/min or cm/s, found \"kg\""},
        RefusedAxisCase{"ToNoNumber", "wire.speed=1:fast:3",
                        "expected a speed in m/s, m/min or cm/s: a number, then its unit, found \"fast\""},
        RefusedAxisCase{"EndsInTwoUnits", "wire.speed=60 m/min:2 m/s:3", "FROM and TO must be written in one unit"},
        RefusedAxisCase{"NoCount", "wire.speed=1:2:0", CountRange},
        RefusedAxisCase{"CountPastTheLimit", "wire.speed=1:2:10001", CountRange},
        RefusedAxisCase{"CountNotWhole", "wire.speed=1:2:2.5", CountRange},
        RefusedAxisCase{"CountNoNumber", "wire.speed=1:2:many", CountRange},
        RefusedAxisCase{"LogarithmOfCelsius", "wire.initial_temperature=log:100:200:3", LogRange},
        RefusedAxisCase{"LogarithmFromZero", "wire.speed=log:0:1:3", LogRange}),
    CaseName());

// The grid: the first axis slowest; each point's line is the base with its
// values set and nothing else changed; past the limit the size stays above
// it however many combinations there are, and a sweep runs nothing.
TEST(LineSweepGrid, LastAxisVariesFastestAndEachLineHoldsItsValues)
{
    TLineSweepRequest request;
    request.Base = FibreLine();
    request.Axes = {Axis("wire.speed=60 m/min:120 m/min:3", request.Base),
                    Axis("zone.2.length=0.5:1.5:2", request.Base)};
    // Three speeds times two lengths gives six points.
    ASSERT_EQ(LineSweepSize(request), 6u);
    // Point index = speed index × 2 + length index. For example, index 3 is speed index 1 (90
    // m/min) and length index 1 (1.5 m).
    const double speeds[] = {60, 60, 90, 90, 120, 120};
    const double lengths[] = {0.5, 1.5, 0.5, 1.5, 0.5, 1.5};
    for (std::size_t index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        const std::vector<TQuantity> values = LineSweepValues(request, index);
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0].Number, speeds[index]);
        EXPECT_EQ(values[1].Number, lengths[index]);
        const TLine line = LineSweepLine(request, index);
        EXPECT_EQ(line.Wire.Speed.Number, speeds[index]);
        // The point's line keeps the unit the axis was written in, not SI.
        EXPECT_EQ(line.Wire.Speed.Unit, &Units::MetrePerMinute);
        EXPECT_EQ(line.Zones[1].Length.Number, lengths[index]);
        EXPECT_EQ(line.Zones[1].Length.Unit, &Units::Metre);
        // Putting the swept fields back to the base's values and comparing the others checks that
        // nothing but the swept keys changed. SameBits compares bit patterns, so even a last-bit
        // change is caught.
        TLine restored = line;
        restored.Wire.Speed = request.Base.Wire.Speed;
        restored.Zones[1].Length = request.Base.Zones[1].Length;
        EXPECT_TRUE(SameBits(restored.Wire.Diameter.Si, request.Base.Wire.Diameter.Si));
        EXPECT_TRUE(SameBits(restored.Zones[0].Length.Si, request.Base.Zones[0].Length.Si));
        EXPECT_TRUE(SameBits(restored.Zones[2].Length.Si, request.Base.Zones[2].Length.Si));
    }

    // Four axes of 10000 values: 1e16 combinations, refused without wrapping.
    request.Axes.clear();
    // Four axes of 10000 values each make 10^16 combinations.
    for (const char* key : {"wire.diameter", "wire.speed", "zone.1.length", "zone.2.length"})
        request.Axes.push_back(Axis(std::string(key) + "=1:2:10000", request.Base));
    // The size must stay above MaxLineSweepRuns rather than wrap to a small count.
    EXPECT_GT(LineSweepSize(request), MaxLineSweepRuns);
    std::size_t delivered = 0;
    // RunLineSweep returns the number of points it delivered. An oversized sweep delivers none and
    // never calls the callback.
    EXPECT_EQ(RunLineSweep(request, [&](std::size_t, const TLineSweepPoint&) { ++delivered; }), 0u);
    EXPECT_EQ(delivered, 0u);
    request.Axes.clear();
    // With no axes the size is zero, not one.
    EXPECT_EQ(LineSweepSize(request), 0u);
}

// The header names each key with the unit its values were written in (none
// for a pure number), quoted where the key holds a comma; the target's
// columns only with a target.
TEST(LineSweepCsv, HeaderNamesEachKeyWithItsUnit)
{
    TLineSweepRequest request;
    request.Base = FibreLine();
    // A comma in the zone name makes the key a comma-holding CSV field.
    request.Base.Zones[0].Name = "gap, upper";
    // The length column is headed in cm because its bounds were written in cm. Emissivity is a
    // pure number, so its column has no unit.
    request.Axes = {Axis("zone.gap, upper.length=10 cm:20 cm:2", request.Base),
                    Axis("zone.3.emissivity=0:0.8:2", request.Base)};
    EXPECT_EQ(LineSweepCsvHeader(request), "\"zone.gap, upper.length (cm)\",zone.3.emissivity,axis (" + Celsius +
                                               "),surface (" + Celsius + "),mean (" + Celsius + "),error (K),note");
    // A target adds the "target z (m)" and "target zone" columns just before the note.
    request.Target = 40.0;
    EXPECT_EQ(LineSweepCsvHeader(request), "\"zone.gap, upper.length (cm)\",zone.3.emissivity,axis (" + Celsius +
                                               "),surface (" + Celsius + "),mean (" + Celsius +
                                               "),error (K),target z (m),target zone,note");
}

// A row of a point made by hand: the values as written, the shortest texts
// of the doubles, no error for the classic scheme, and the notes of a march
// beyond the tolerance and of a target not reached; a refused point's row
// leaves the answers empty and gives its reason, quoted.
TEST(LineSweepCsv, RowsOfPointsByHand)
{
    TLineSweepRequest request;
    request.Base = FibreLine();
    request.Axes = {Axis("wire.speed=60 m/min:120 m/min:2", request.Base)};
    request.Target = 40.0;
    TLineSweepPoint point;
    // 0.1 + 0.2 is not exactly 0.3, so its shortest round-trip text, 0.30000000000000004, shows
    // the row keeps every digit.
    point.Axis = 0.1 + 0.2;
    point.Surface = 25.5;
    point.Mean = 1e-5;
    // A NaN error is written as an empty field.
    point.LargestError = std::nan("");
    // WorkLimit gives the "not within the tolerance" note. The crossing is left at its default,
    // which adds "target not reached" after a semicolon.
    point.Outcome = TLineOutcome::WorkLimit;
    EXPECT_EQ(LineSweepCsvRow(request, 1, point),
              "120,0.30000000000000004,25.5,1e-05,,,,not within the tolerance; target not reached");
    point.Outcome = TLineOutcome::WithinTolerance;
    point.LargestError = 0.0025;
    // The crossing's zone index 1 is written as that zone's name, "trough". With no note the row
    // ends in an empty field.
    point.Crossing = {true, 1.25, 0.5, 1};
    EXPECT_EQ(LineSweepCsvRow(request, 0, point), "60,0.30000000000000004,25.5,1e-05,0.0025,1.25,trough,");

    TLineSweepPoint refused;
    refused.Refused = true;
    refused.Message = "zone \"a, b\" refused";
    // A refused point's message is quoted, with its inner quotes doubled, and the seven answer
    // fields before it are left empty.
    EXPECT_EQ(LineSweepCsvRow(request, 0, refused), "60,,,,,,,\"zone \"\"a, b\"\" refused\"");
    request.Target.reset();
    // Without a target the two target columns go, leaving five empty fields before the message.
    EXPECT_EQ(LineSweepCsvRow(request, 0, refused), "60,,,,,\"zone \"\"a, b\"\" refused\"");
}

// Six points of the fibre line on three threads, each against a march of
// its own line built by hand: the answers and the crossing bit for bit, in
// grid order, and the CSV rows holding those doubles. The mean reaches
// 22 C in the trough but on the short troughs at the two higher speeds.
TEST(LineSweepRun, PointsAndRowsAreThoseOfSingleMarches)
{
    TLineSweepRequest request;
    request.Base = FibreLine();
    request.Axes = {Axis("wire.speed=60 m/min:120 m/min:3", request.Base),
                    Axis("zone.2.length=0.5:1.5:2", request.Base)};
    request.Target = 22.0;
    // Three threads over six points, so points can finish out of order while delivery must still
    // follow the grid.
    request.Threads = 3;
    std::vector<std::size_t> order;
    std::vector<TLineSweepPoint> points;
    const std::size_t delivered = RunLineSweep(request, [&](std::size_t index, const TLineSweepPoint& point) {
        order.push_back(index);
        points.push_back(point);
    });
    ASSERT_EQ(delivered, 6u);
    ASSERT_EQ(points.size(), 6u);

    const double speeds[] = {60, 60, 90, 90, 120, 120};
    const double lengths[] = {0.5, 1.5, 0.5, 1.5, 0.5, 1.5};
    const std::vector<std::string> header = CsvFields(LineSweepCsvHeader(request));
    // Nine columns: two keys, then axis, surface, mean, error, target z, target zone and note.
    ASSERT_EQ(header.size(), 9u);
    int reached = 0;
    for (std::size_t index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        // Each index arrives in grid order even though the work is spread over threads.
        EXPECT_EQ(order[index], index);
        // The line is built directly from the base, not through LineSweepLine, so the comparison
        // does not lean on the code under test.
        TLine line = FibreLine();
        line.Wire.Speed = QuantityIn(speeds[index], Units::MetrePerMinute);
        line.Zones[1].Length = QuantityIn(lengths[index], Units::Metre);
        const TLineResult single = MarchLine(line);
        const TLineRow& end = single.Rows.back();
        const TLineCrossing crossing = LineCrossing(line, single, TLineQuantity::Mean, 22.0);
        const TLineSweepPoint& point = points[index];
        ASSERT_FALSE(point.Refused) << point.Message;
        EXPECT_EQ(point.Outcome, single.Outcome);
        EXPECT_EQ(point.Layers, single.Layers);
        EXPECT_EQ(point.Steps, single.Steps);
        EXPECT_TRUE(SameBits(point.Axis, end.Axis()));
        EXPECT_TRUE(SameBits(point.Surface, end.Surface()));
        EXPECT_TRUE(SameBits(point.Mean, end.Mean));
        EXPECT_TRUE(SameBits(point.LargestError, single.LargestError));
        EXPECT_EQ(point.Crossing.Reached, crossing.Reached);
        EXPECT_TRUE(SameBits(point.Crossing.Z, crossing.Z));
        EXPECT_EQ(point.Crossing.Zone, crossing.Zone);
        reached += crossing.Reached ? 1 : 0;

        // The row is split back into fields, and each double is parsed to check that its text
        // round-trips to the same bits.
        const std::vector<std::string> row = CsvFields(LineSweepCsvRow(request, index, point));
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(Parsed(row[0]), speeds[index]);
        EXPECT_EQ(Parsed(row[1]), lengths[index]);
        EXPECT_TRUE(SameBits(Parsed(row[2]), end.Axis())) << row[2];
        EXPECT_TRUE(SameBits(Parsed(row[3]), end.Surface())) << row[3];
        EXPECT_TRUE(SameBits(Parsed(row[4]), end.Mean)) << row[4];
        EXPECT_TRUE(SameBits(Parsed(row[5]), single.LargestError)) << row[5];
        if (crossing.Reached) {
            EXPECT_TRUE(SameBits(Parsed(row[6]), crossing.Z)) << row[6];
            // The crossing's zone index is written as that zone's name.
            EXPECT_EQ(row[7], line.Zones[static_cast<std::size_t>(crossing.Zone)].Name);
            EXPECT_EQ(row[8], "");
        } else {
            EXPECT_EQ(row[6] + row[7], "");
            EXPECT_EQ(row[8], "target not reached");
        }
    }
    // Four of the six points reach 22 C. Points 2 and 4, the 0.5 m trough at 90 and 120 m/min, do
    // not.
    EXPECT_EQ(reached, 4);
    EXPECT_FALSE(points[2].Crossing.Reached || points[4].Crossing.Reached);
}

// On the classic scheme: a zone of no length is refused by the line's check
// whatever the increment, an increment of 0.0005 cm over the 3 m line asks
// for more rows than the march holds and raises, and the point that can run
// runs as its own march does. Every point keeps its place.
TEST(LineSweepRun, RefusedAndRaisingPointsStayOnTheirRows)
{
    TLineSweepRequest request;
    request.Base = FibreLine();
    // The classic scheme gives no error estimate, so a point that runs reports Unestimated and a
    // NaN error.
    request.Base.Solver.Scheme = TScheme::Classic;
    // In grid order the points are (0.0005 cm, 0 m), (0.0005 cm, 1.5 m), (5 cm, 0 m) and (5 cm,
    // 1.5 m). 0.0005 cm is 5e-6 m, so the 3 m line would need about 600000 rows.
    request.Axes = {Axis("solver.increment=0.0005 cm:5 cm:2", request.Base),
                    Axis("zone.trough.length=0:1.5:2", request.Base)};
    request.Threads = 2;
    std::vector<TLineSweepPoint> points;
    // All four points are delivered, refused ones included, so each keeps its place in the grid.
    ASSERT_EQ(RunLineSweep(request, [&](std::size_t, const TLineSweepPoint& point) { points.push_back(point); }), 4u);
    ASSERT_EQ(points.size(), 4u);
    const std::string noLength = "zone.2.length must be positive";
    // The zero-length refusal comes from the line's check before any march, even with the tiny
    // increment.
    EXPECT_TRUE(points[0].Refused);
    EXPECT_EQ(points[0].Message, noLength);
    EXPECT_TRUE(points[1].Refused);
    // Point 1 passes the check but needs more rows than the march holds, and its message is the
    // raised one.
    EXPECT_EQ(points[1].Message, "The march holds at most 200001 rows");
    EXPECT_TRUE(points[2].Refused);
    EXPECT_EQ(points[2].Message, noLength);
    ASSERT_FALSE(points[3].Refused) << points[3].Message;

    TLine line = request.Base;
    line.Solver.Increment = QuantityIn(5.0, Units::Centimetre);
    const TLineResult single = MarchLine(line);
    EXPECT_EQ(points[3].Outcome, TLineOutcome::Unestimated);
    EXPECT_TRUE(SameBits(points[3].Mean, single.Rows.back().Mean));
    EXPECT_TRUE(std::isnan(points[3].LargestError));
    // The raised message fills the row's last field, the note.
    EXPECT_EQ(CsvFields(LineSweepCsvRow(request, 1, points[1])).back(), "The march holds at most 200001 rows");
}

} // namespace
