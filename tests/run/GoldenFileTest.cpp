// The computed temperatures pinned: whole result files compared byte for byte
// with files kept in tests/fixtures/golden (themselves checked against an
// independent model of the run), and a few nodes of the default run compared
// bit for bit.
//
// To write the fixtures afresh (only after a change that is meant to change
// the numbers), run the suite with VORELDA_UPDATE_GOLDEN=1.

#include <cstdlib>
#include <fstream>
#include <memory>

#include "calc/March.h"
#include "platform/DecimalSymbol.h"
#include "report/ResultFile.h"
#include "run/RunSequence.h"
#include "tests/run/ReferenceModel.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SameBits.h"

namespace {

struct GoldenCase {
    const char* name;
    char separator;
    std::vector<std::pair<FieldIndex, std::string>> fields; // texts other than the defaults
};

void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }

const GoldenCase GoldenCases[] = {
    {"defaults", '.', {}},
    {"hundred_layers_1001_rows", '.', {{LayersField, "100"}, {LengthField, "100.0"}, {IncrementField, "0.1"}}},
    {"comma_separator", ',', {{DiameterField, "0,02"}, {SpeedField, "80,5"}, {IncrementField, "2,5"}}},
    {"heating", '.', {{OuterTemperatureField, "300.0"}, {InitialTemperatureField, "20.0"}, {LayersField, "25"}}},
    // A thick hot bar over a long path: six-character fields ("1200.0") and
    // positions in the scientific form ("1.2E5").
    {"wide_fields",
     '.',
     {{DiameterField, "2.5"},
      {InitialTemperatureField, "1200.0"},
      {LengthField, "123456.0"},
      {IncrementField, "5000"},
      {LayersField, "4"}}},
};

std::filesystem::path GoldenPath(const GoldenCase& golden)
{
    return std::filesystem::path(VORELDA_FIXTURES) / "golden" / (std::string(golden.name) + ".txt");
}

class GoldenFiles : public CoreTest, public ::testing::WithParamInterface<GoldenCase> {
protected:
    TFieldTexts Texts(const std::filesystem::path& file) const
    {
        TFieldTexts texts = DefaultFieldTexts(GetParam().separator);
        texts[SaveFileNameField] = file.string();
        for (const auto& [field, text] : GetParam().fields)
            texts[static_cast<std::size_t>(field)] = text;
        return texts;
    }
};

// The window's whole run, texts to file, against the kept file.
TEST_P(GoldenFiles, RunWritesTheKeptFileByteForByte)
{
    SetDecimalSymbol(GetParam().separator);
    const auto path = Scratch("result.txt");
    TInputConditions conditions;
    ASSERT_EQ(RunAsTheWindowDoes(conditions, Texts(path)), RunOutcome::Completed);
    const std::string written = ReadFileBytes(path);
    if (std::getenv("VORELDA_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(GoldenPath(GetParam()).parent_path());
        std::ofstream(GoldenPath(GetParam()), std::ios::binary) << written;
        GTEST_SKIP() << "wrote " << GoldenPath(GetParam());
    }
    ASSERT_TRUE(std::filesystem::exists(GoldenPath(GetParam())));
    EXPECT_TRUE(written == ReadFileBytes(GoldenPath(GetParam()))) << "differs from " << GoldenPath(GetParam());
}

// The kept file is what the independent model writes for the same inputs.
TEST_P(GoldenFiles, KeptFileIsWhatTheIndependentModelWrites)
{
    SetDecimalSymbol(GetParam().separator);
    TInputConditions conditions;
    ASSERT_TRUE(ReadConditions(conditions, Texts("unused"), GetParam().separator));
    EXPECT_TRUE(ReferenceFile(conditions, GetParam().separator) == ReadFileBytes(GoldenPath(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenFiles, ::testing::ValuesIn(GoldenCases), CaseName());

// Bits of the default run in the middle of the march: the axis, the middle
// node, the surface and the mean after 10, 20 and 30 increments.
TEST(DefaultRunBits, NodesAndMeansInTheMiddleOfTheMarch)
{
    const struct {
        int row;
        double axis, middle, surface, mean;
    } pinned[] = {
        {11, 0x1.3e8bd46750cecp+6, 0x1.3c7bd67b012a2p+6, 0x1.361889d6524bep+6, 0x1.3a54ef08c1b3ap+6},
        {21, 0x1.595006e084b06p+5, 0x1.5824d9ddeebffp+5, 0x1.54685cbc36853p+5, 0x1.56e4832b2c58ep+5},
        {31, 0x1.03a50399eee08p+5, 0x1.034bcbca882e9p+5, 0x1.0230d4a29d5f2p+5, 0x1.02ee24de1a4fap+5},
    };
    auto table = std::make_unique<TResultTable>();
    MarchTable(DefaultConditions("unused"), *table);
    for (const auto& pin : pinned) {
        EXPECT_TRUE(SameBits(table->T[pin.row][1], pin.axis))
            << "row " << pin.row << ": " << std::hexfloat << table->T[pin.row][1];
        EXPECT_TRUE(SameBits(table->T[pin.row][6], pin.middle))
            << "row " << pin.row << ": " << std::hexfloat << table->T[pin.row][6];
        EXPECT_TRUE(SameBits(table->T[pin.row][11], pin.surface))
            << "row " << pin.row << ": " << std::hexfloat << table->T[pin.row][11];
        EXPECT_TRUE(SameBits(table->TAV[pin.row], pin.mean))
            << "row " << pin.row << ": " << std::hexfloat << table->TAV[pin.row];
    }
}

} // namespace
