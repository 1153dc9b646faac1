/*
 * Tests the march of a bar cooled or heated by its surroundings. The march fills a table with
 * 1-based rows Z, T and TAV, and T holds nodes 1 to Layers + 1 from axis to surface. The tests
 * cover the count and accumulated positions of its rows, and its physics against a uniform case
 * and a series solution. They also check the floating-point faults that end it, and Calculate,
 * which marches and appends rows to a file begun by WriteHeader. The last test compares
 * MarchTable, MarchTableReference and an independent model on random inputs bit for bit, and their
 * written files byte for byte.
 */
#include <cmath>
#include <memory>
#include <random>

#include "calc/March.h"
#include "platform/FloatingPoint.h"
#include "report/ResultFile.h"
#include "platform/DecimalSymbol.h"
#include "run/Calculate.h"
#include "tests/run/ReferenceModel.h"
#include "tests/support/TestSupport.h"
#include "tests/support/March.h"
#include "tests/support/SameBits.h"

namespace {

class MarchTest : public CoreTest {};

TEST_F(MarchTest, FirstRowIsTheUntouchedBar)
{
    const auto table = March(DefaultConditions("unused"));
    // Row 1 is the start of the bar, z = 0, before any increment: all 11 nodes and the mean keep
    // the initial 190.
    EXPECT_EQ(table->Z[1], 0.0);
    for (int m = 1; m <= 11; ++m)
        EXPECT_EQ(table->T[1][m], 190.0);
    EXPECT_EQ(table->TAV[1], 190.0);
}

TEST_F(MarchTest, DefaultRunHasFortyOneRowsFiveCentimetresApart)
{
    const auto table = March(DefaultConditions("unused"));
    // The default run is 200 long by 5, giving 200 / 5 = 40 increments and 41 rows, the first
    // included.
    ASSERT_EQ(table->RowCount, 41);
    for (int i = 1; i <= 41; ++i)
        EXPECT_EQ(table->Z[i], 5.0 * (i - 1));
    // Cooling: the mean falls at every increment and the surface leads the axis.
    for (int i = 2; i <= 41; ++i) {
        EXPECT_LT(table->TAV[i], table->TAV[i - 1]);
        EXPECT_LT(table->T[i][11], table->T[i][1]);
        EXPECT_GT(table->T[i][11], 28.0);
    }
}

// One length and increment, with the row count expected and the exact bits of the last z.
struct RowCountCase {
    double length;
    double increment;
    int rows;
    double last; // z of the last row: the increment added rows - 1 times in double
};

void PrintTo(const RowCountCase& c, std::ostream* out) { *out << c.length << " by " << c.increment; }

class RowCounts : public MarchTest, public ::testing::WithParamInterface<RowCountCase> {};

TEST_P(RowCounts, FollowTheAccumulatedPositions)
{
    TInputConditions c = DefaultConditions("unused");
    c.Length = GetParam().length;
    c.Increment = GetParam().increment;
    const auto table = March(c);
    EXPECT_EQ(table->RowCount, GetParam().rows);
    // March and CountMarchRows must agree. That lets the table's size be known before marching, as
    // the random test does against MaxRows.
    EXPECT_EQ(CountMarchRows(c.Length, c.Increment), GetParam().rows);
    // Positions are accumulated, each sum rounded to double, not multiplied:
    // the last is the plain double sum (Python's repeated z += 0.1 gives
    // 99.9999999999986 after 1000 steps and 9.99999999999998 after 100,
    // where 1000 * 0.1 and 100 * 0.1 are 100 and 10 exactly).
    EXPECT_TRUE(SameBits(table->Z[1], 0.0));
    for (int i = 2; i <= table->RowCount; ++i)
        ASSERT_NEAR(table->Z[i] - table->Z[i - 1], c.Increment, 1e-12 * c.Increment * i) << "row " << i;
    // Printed as hexfloat, so a failure shows the exact bits.
    EXPECT_TRUE(SameBits(table->Z[table->RowCount], GetParam().last)) << std::hexfloat << table->Z[table->RowCount];
}

INSTANTIATE_TEST_SUITE_P(Lengths, RowCounts,
                         ::testing::Values(RowCountCase{100, 0.1, 1001, 0x1.8ffffffffff9dp+6},
                                           RowCountCase{10.05, 0.1, 101, 0x1.3fffffffffff5p+3},
                                           RowCountCase{0.3, 0.1, 4, 0x1.3333333333334p-2},
                                           RowCountCase{0.05, 0.1, 1, 0.0}, RowCountCase{200, 5, 41, 200.0}));

TEST_F(MarchTest, ThirdAccumulatedTenthLiesAboveThreeTenths)
{
    TInputConditions c = DefaultConditions("unused");
    c.Length = 0.3;
    c.Increment = 0.1;
    const auto table = March(c);
    ASSERT_EQ(table->RowCount, 4);
    // 0.1 added three times lies above 0.3 in double, yet the row count is 4, so the last row may
    // sit a rounding beyond the length.
    EXPECT_GT(table->Z[4], 0.3);
}

TEST_F(MarchTest, SurroundingsAtTheInitialTemperatureKeepTheBarUniform)
{
    // With bar and surroundings at the same temperature nothing flows. Every node and the mean
    // must stay at 150 within 1e-9, on a coarse, a middle and a fine mesh.
    for (int layers : {3, 10, 100}) {
        TInputConditions c = DefaultConditions("unused");
        c.OuterTemperature = c.InitialTemperature = 150.0;
        c.Layers = layers;
        const auto table = March(c);
        for (int i = 1; i <= table->RowCount; ++i) {
            for (int m = 1; m <= layers + 1; ++m)
                ASSERT_NEAR(table->T[i][m], 150.0, 1e-9) << "N " << layers << " row " << i << " node " << m;
            ASSERT_NEAR(table->TAV[i], 150.0, 1e-9);
        }
    }
}

TEST_F(MarchTest, WarmerSurroundingsHeatTheBar)
{
    TInputConditions c = DefaultConditions("unused");
    c.OuterTemperature = 300.0;
    c.InitialTemperature = 20.0;
    const auto table = March(c);
    // The mirror of the default cooling run: the mean rises, the surface leads the axis, and no
    // surface node reaches the 300 of the surroundings.
    for (int i = 2; i <= table->RowCount; ++i) {
        EXPECT_GT(table->TAV[i], table->TAV[i - 1]);
        EXPECT_GT(table->T[i][11], table->T[i][1]);
        EXPECT_LT(table->T[i][11], 300.0);
    }
}

// The mean temperature of a cylinder cooled by convection, from the series
// solution with the roots of z J1(z) = Bi J0(z): an independent check of the
// scheme's physics, good to a fraction of a per cent with a fine mesh.
double ExactMeanFraction(double biot, double fourier)
{
    double sum = 0.0;
    auto f = [biot](double zeta) { return zeta * std::cyl_bessel_j(1.0, zeta) - biot * std::cyl_bessel_j(0.0, zeta); };
    double low = 1e-9;
    int roots = 0;
    // Scans f in steps of 0.01 up to 200 and stops after 40 roots. Each sign change between low
    // and high brackets one root.
    for (double high = 0.01; roots < 40 && high < 200.0; high += 0.01) {
        if ((f(low) < 0) != (f(high) < 0)) {
            double a = low, b = high;
            for (int step = 0; step < 100; ++step) {
                const double middle = (a + b) / 2;
                ((f(a) < 0) == (f(middle) < 0) ? a : b) = middle;
            }
            const double zeta = (a + b) / 2;
            // Each root adds 4 Bi² / (ζ²(ζ² + Bi²)) e^(−ζ² Fo). The sum is the fraction (mean −
            // surroundings) / (initial − surroundings).
            sum += 4 * biot * biot / (zeta * zeta * (zeta * zeta + biot * biot)) * std::exp(-zeta * zeta * fourier);
            ++roots;
        }
        low = high;
    }
    return sum;
}

TEST_F(MarchTest, MeanFollowsTheSeriesSolution)
{
    TInputConditions c = DefaultConditions("unused");
    c.Layers = 50;
    c.Increment = 0.5;
    const auto table = March(c);
    // The Biot number is h R / k and the diffusivity k / (ρ c). The time at a row is its z divided
    // by the speed scaled by 100 / 60.
    const double R = c.Diameter / 2;
    const double biot = c.HeatTransferCoeff * R / c.Conductivity;
    const double diffusivity = c.Conductivity / (c.Density * c.SpecificHeat);
    const double speed = c.Speed * 100 / 60;
    // With 0.5 increments, rows 21, 61, 101 and on are checked, at z = 10, 30, 50 and on, every 20
    // along the bar.
    for (int i = 21; i <= table->RowCount; i += 40) {
        const double seconds = table->Z[i] / speed;
        const double expected = c.OuterTemperature + (c.InitialTemperature - c.OuterTemperature) *
                                                         ExactMeanFraction(biot, diffusivity * seconds / (R * R));
        // The allowance is half a per cent of the initial difference between bar and surroundings.
        EXPECT_NEAR(table->TAV[i], expected, 0.005 * (c.InitialTemperature - c.OuterTemperature))
            << "z = " << table->Z[i];
    }
}

TEST_F(MarchTest, SmallestAndLargestMeshes)
{
    // At 3 and 100 layers the last mean must lie within 1.5 of 29.4, and the temperature must
    // never rise from axis to surface.
    for (int layers : {3, 100}) {
        TInputConditions c = DefaultConditions("unused");
        c.Layers = layers;
        const auto table = March(c);
        ASSERT_EQ(table->RowCount, 41);
        EXPECT_NEAR(table->TAV[41], 29.4, 1.5) << "N " << layers;
        for (int m = 2; m <= layers + 1; ++m)
            EXPECT_LE(table->T[41][m], table->T[41][m - 1]) << "N " << layers << " node " << m;
    }
}

// One fault case: a name, a function that spoils the default inputs, and the fault kind it must
// raise.
struct FaultCase {
    const char* name;
    void (*change)(TInputConditions&);
    FaultKind kind;
};

void PrintTo(const FaultCase& testCase, std::ostream* out) { *out << testCase.name; }

class MarchFaults : public MarchTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MarchFaults, EndTheMarchWithTheirKind)
{
    TInputConditions c = DefaultConditions("unused");
    GetParam().change(c);
    // MarchTable and MarchTableReference must both throw the same kind with FaultText's message; a
    // march that returns counts as a failure.
    for (auto march : {&MarchTable, &MarchTableReference}) {
        // Each march gets a fresh table, so the second does not start from what the first left.
        auto table = std::make_unique<TResultTable>();
        try {
            march(c, *table);
            ADD_FAILURE() << "no fault";
        } catch (const FloatingPointFault& fault) {
            EXPECT_EQ(fault.Kind(), GetParam().kind);
            EXPECT_STREQ(fault.what(), FaultText(GetParam().kind));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MarchFaults,
    ::testing::Values(
        // The layer thickness rounds to zero.
        FaultCase{"TinyDiameterDividesByZero", [](TInputConditions& c) { c.Diameter = 1e-323; },
                  FaultKind::DivisionByZero},
        FaultCase{"HugeSpeedOverflows", [](TInputConditions& c) { c.Speed = 1.7e308; }, FaultKind::Overflow},
        FaultCase{"HugeConductivityOverflows",
                  [](TInputConditions& c) {
                      c.Conductivity = 1e300;
                      c.Density = 1e-100;
                  },
                  FaultKind::Overflow},
        // The diffusivity underflows to zero and the layer thickness too: 0/0.
        FaultCase{"ZeroOverZeroIsInvalid",
                  [](TInputConditions& c) {
                      c.Density = 1e308;
                      c.SpecificHeat = 1e308;
                      c.Speed = 1e308;
                      c.Conductivity = 1e-300;
                      c.Diameter = 1e-323;
                  },
                  FaultKind::InvalidOperation},
        FaultCase{"HotBarOverflowsTheSolve", [](TInputConditions& c) { c.InitialTemperature = 1.7e308; },
                  FaultKind::Overflow}),
    CaseName());

TEST_F(MarchTest, CalculateHandsTheWriterTheLayerCount)
{
    const auto path = Scratch("result.txt");
    for (int layers : {3, 10, 100}) {
        // WriteHeader starts the file and Calculate appends to it, for three layer counts, so the
        // number of node columns differs each time.
        TInputConditions c = DefaultConditions(path.string());
        c.Layers = layers;
        ASSERT_TRUE(WriteHeader(c));
        const TCalculation calculation = Calculate(c);
        ASSERT_TRUE(calculation.Appended());
        // The file is the independent model's, its columns those of this
        // layer count, and the table handed back is the one written.
        EXPECT_TRUE(ReadFileBytes(path) == ReferenceFile(c, '.')) << "N = " << layers;
        const ReferenceTable expected = ReferenceMarch(c);
        // The returned table must hold as many rows as the reference, and end with the same last
        // mean and surface node, bit for bit.
        ASSERT_EQ(static_cast<std::size_t>(calculation.Table->RowCount), expected.z.size());
        const int last = calculation.Table->RowCount;
        EXPECT_TRUE(SameBits(calculation.Table->TAV[last], expected.mean.back())) << "N = " << layers;
        EXPECT_TRUE(SameBits(calculation.Table->T[last][layers + 1], expected.nodes.back().back())) << "N = " << layers;
    }
}

TEST_F(MarchTest, CalculateReportsATableThatCannotBeAppended)
{
    // No header is written first. Calculate must report both write failures as boxes in its
    // result, with nothing through the fixture's sink, and still hand back the marched 41-row
    // table.
    const TCalculation calculation = Calculate(DefaultConditions(Scratch("missing.txt").string()));
    EXPECT_FALSE(calculation.Appended());
    EXPECT_EQ(calculation.Messages, (std::vector<TMessage>{{TMessage::Kind::Box, "Can not write result to file"},
                                                           {TMessage::Kind::Box, "Can not write results to file"}}));
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_TRUE(calculation.Table);
    EXPECT_EQ(calculation.Table->RowCount, 41);
}

TEST_F(MarchTest, FaultsWriteNoRow)
{
    const auto path = Scratch("result.txt");
    TInputConditions c = DefaultConditions(path.string());
    // This is the diameter of TinyDiameterDividesByZero, so Calculate throws.
    c.Diameter = 1e-323;
    ASSERT_TRUE(WriteHeader(c));
    EXPECT_THROW(Calculate(c), FloatingPointFault);
    // Only the 14 lines present after WriteHeader remain: no row of the failed march reaches the
    // file.
    EXPECT_EQ(SplitCrLfLines(ReadFileBytes(path)).size(), 14u);
}

// Random valid inputs: the march against the independent model, every node
// of every row bit for bit, and every tenth file byte for byte. Most cases are
// small, so that thousands run in seconds; every hundredth uses up to 100
// layers and 300 rows, and the first the full capacity.
TEST(IndependentModel, MarchAndFilesAgreeOnRandomInputs)
{
    // A fixed seed makes every run draw the same 3000 inputs, so a failing trial number can be
    // repeated.
    std::mt19937_64 random(20261216);
    // Draws evenly in the logarithm, spreading values across the orders of magnitude between low
    // and high.
    auto logUniform = [&random](double low, double high) {
        return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random));
    };
    // Named apart from the seeded inputs: runs side by side must not share it.
    const auto folder =
        std::filesystem::temp_directory_path() / ("vorelda-model-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "result.txt").string();
    RecordingSink sink;
    auto table = std::make_unique<TResultTable>();
    int compared = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const bool large = trial % 100 == 0;
        TInputConditions c = DefaultConditions(file);
        // Gives 3 to 20 layers, or 3 to 100 in the large cases, from the remainders of 18 and 98.
        c.Layers = large ? 3 + static_cast<int>(random() % 98) : 3 + static_cast<int>(random() % 18);
        c.Increment = logUniform(1e-3, 1e3);
        // The length is a multiple of the increment, 0.01 to 60 or to 300, which keeps the rows
        // near those counts.
        c.Length = c.Increment * std::uniform_real_distribution<double>(0.01, large ? 300.0 : 60.0)(random);
        if (trial == 0) {
            // 1000 increments of 0.1 give the 1001 rows seen in RowCounts.
            c.Layers = 100;
            c.Increment = 0.1;
            c.Length = 100.0;
        }
        c.Diameter = logUniform(1e-3, 10.0);
        c.Speed = logUniform(0.1, 1000.0);
        c.HeatTransferCoeff = logUniform(1e-4, 1.0);
        c.Conductivity = logUniform(1e-5, 1.0);
        c.OuterTemperature = logUniform(1.0, 2000.0);
        c.InitialTemperature = logUniform(1.0, 2000.0);
        // Inputs whose rows would not fit the table are skipped and not counted in compared.
        if (CountMarchRows(c.Length, c.Increment) > MaxRows)
            continue;
        MarchTable(c, *table);
        const ReferenceTable expected = ReferenceMarch(c);
        if (large) {
            // The straightforward path, a full solve at every increment, too.
            auto full = std::make_unique<TResultTable>();
            MarchTableReference(c, *full);
            ASSERT_EQ(full->RowCount, table->RowCount) << "trial " << trial;
            for (int i = 1; i <= table->RowCount; ++i) {
                ASSERT_TRUE(SameBits(full->Z[i], table->Z[i]) && SameBits(full->TAV[i], table->TAV[i]))
                    << "trial " << trial << " row " << i;
                for (int m = 1; m <= c.Layers + 1; ++m)
                    ASSERT_TRUE(SameBits(full->T[i][m], table->T[i][m]))
                        << "trial " << trial << " row " << i << " node " << m;
            }
        }
        ASSERT_EQ(static_cast<std::size_t>(table->RowCount), expected.z.size()) << "trial " << trial;
        for (int i = 1; i <= table->RowCount; ++i) {
            // The reference vectors are 0-based, while the table is 1-based.
            const std::size_t row = static_cast<std::size_t>(i) - 1;
            ASSERT_TRUE(SameBits(table->Z[i], expected.z[row])) << "trial " << trial << " row " << i;
            ASSERT_TRUE(SameBits(table->TAV[i], expected.mean[row])) << "trial " << trial << " row " << i;
            for (int m = 1; m <= c.Layers + 1; ++m)
                ASSERT_TRUE(SameBits(table->T[i][m], expected.nodes[row][static_cast<std::size_t>(m) - 1]))
                    << "trial " << trial << " row " << i << " node " << m;
        }
        if (trial % 10 == 0) {
            // Every twentieth trial writes with a comma and the other tenths with a point. The
            // reference file is built with the same separator.
            const char separator = trial % 20 == 0 ? ',' : '.';
            SetDecimalSymbol(separator);
            ASSERT_TRUE(WriteHeader(c));
            ASSERT_TRUE(WriteResults(c.SaveFileName, table->Z, table->T, table->TAV, table->RowCount, c.Layers));
            // The symbol goes back to its default before the comparison, so a failing ASSERT there
            // does not leave it set for later tests.
            SetDecimalSymbol(std::nullopt);
            ASSERT_TRUE(ReadFileBytes(file) == ReferenceFile(c, separator)) << "trial " << trial;
        }
        ++compared;
    }
    std::filesystem::remove_all(folder);
    // Nothing is expected to have reached the local sink over all the trials.
    EXPECT_TRUE(sink.messages.empty());
    // At least 2500 of the 3000 trials must fit within MaxRows, or too few inputs were compared.
    EXPECT_GT(compared, 2500) << "too few inputs within the table's rows";
}

} // namespace
