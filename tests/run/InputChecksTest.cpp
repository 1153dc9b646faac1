/*
 * Pins how field texts become numbers and how the input checks refuse them. TextToReal and
 * TextToInteger are driven by tables with one case per accepted or refused text. CheckConditions
 * is run on the window's default texts with one field changed, and the single refusal it returns
 * is compared by message and by check. Further tests fix the order in which checks speak, show
 * that a reading failure stops before any check while keeping the fields read before it, and show
 * that defaults fill every field. Others cover how the decimal symbol decides which separator
 * reads and where the increment count refuses a run; no case may put a message in the sink.
 */
#include <cmath>
#include <limits>

#include "platform/DecimalSymbol.h"
#include "run/InputChecks.h"
#include "tests/support/TestSupport.h"

namespace {

// expected is nullopt when the text must be refused.
struct RealCase {
    const char* name;
    const char* text;
    char separator;
    std::optional<double> expected;
};

void PrintTo(const RealCase& testCase, std::ostream* out) { *out << testCase.name; }

class TextToRealCases : public ::testing::TestWithParam<RealCase> {};

// Compares presence first, then value and sign: -0.0 == 0.0 is true, so only signbit tells the
// NegativeUnderflowToZero case from a plain zero.
TEST_P(TextToRealCases, ReadsOrRefuses)
{
    const RealCase& c = GetParam();
    const std::optional<double> value = TextToReal(c.text, c.separator);
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (value) {
        EXPECT_EQ(*value, *c.expected) << '"' << c.text << '"';
        EXPECT_EQ(std::signbit(*value), std::signbit(*c.expected)) << '"' << c.text << '"';
    }
}

// The Denormal case must read to exactly this smallest subnormal, not to zero.
const double SmallestDenormal = std::numeric_limits<double>::denorm_min();

// The table fixes these rules: only spaces are trimmed and a tab is refused; only the given
// separator reads; an exponent without digits counts as zero, so "1e" is 1; "." alone is 0; INF,
// NAN and hex are refused; overflow is refused while underflow gives a zero that keeps its sign;
// and the exponent is taken together with the fraction, so 1e-22 × 1e330 reads as 1e308 instead of
// overflowing.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToRealCases,
    ::testing::Values(
        RealCase{"Plain", "0.0142", '.', 0.0142}, RealCase{"LeadingAndTrailingBlanks", "   0.0142  ", '.', 0.0142},
        RealCase{"TabIsNotABlank", "\t0.0142", '.', std::nullopt}, RealCase{"Empty", "", '.', std::nullopt},
        RealCase{"BlanksOnly", "   ", '.', std::nullopt}, RealCase{"CommaWhereFullStop", "1,5", '.', std::nullopt},
        RealCase{"FullStopWhereComma", "1.5", ',', std::nullopt}, RealCase{"CommaSeparator", " 66,0", ',', 66.0},
        RealCase{"SignThenBlank", "- 5", '.', std::nullopt}, RealCase{"Minus", "-5", '.', -5.0},
        RealCase{"Plus", "+2", '.', 2.0}, RealCase{"DoubleSign", "--2", '.', std::nullopt},
        RealCase{"Letters", "12abc", '.', std::nullopt}, RealCase{"TrailingSeparator", "5.", '.', 5.0},
        RealCase{"LeadingSeparator", ".5", '.', 0.5}, RealCase{"SeparatorAlone", ".", '.', 0.0},
        RealCase{"SignAlone", "-", '.', std::nullopt}, RealCase{"TwoSeparators", "1.2.3", '.', std::nullopt},
        RealCase{"Exponent", "1e3", '.', 1000.0}, RealCase{"NegativeExponent", "1E-2", '.', 0.01},
        RealCase{"ExponentWithoutDigits", "1e", '.', 1.0}, RealCase{"ExponentSignWithoutDigits", "1e+", '.', 1.0},
        RealCase{"ExponentAlone", "e5", '.', std::nullopt}, RealCase{"BlankBeforeExponent", "1 e5", '.', std::nullopt},
        RealCase{"Infinity", "INF", '.', std::nullopt}, RealCase{"NotANumber", "NAN", '.', std::nullopt},
        RealCase{"HexIsNotReal", "0x10", '.', std::nullopt}, RealCase{"Overflow", "1e400", '.', std::nullopt},
        RealCase{"LargestDouble", "1.7976931348623157e308", '.', std::numeric_limits<double>::max()},
        RealCase{"JustAboveLargest", "1.8e308", '.', std::nullopt}, RealCase{"UnderflowToZero", "1e-400", '.', 0.0},
        RealCase{"NegativeUnderflowToZero", "-1e-400", '.', -0.0},
        RealCase{"Denormal", "4.9406564584124654e-324", '.', SmallestDenormal},
        RealCase{"ManyDigits", "000000000000000000000000000001.000000000000000000000000000000", '.', 1.0},
        RealCase{"HugeExponentOfZero", "0e99999999999999999999", '.', 0.0},
        RealCase{"HugeExponentOverflows", "1e99999999999999999999", '.', std::nullopt},
        RealCase{"HugeNegativeExponent", "1e-99999999999999999999", '.', 0.0},
        RealCase{"ExponentOffsetByFraction", "0.0000000000000000000001e330", '.', 1e308}),
    CaseName());

struct IntegerCase {
    const char* name;
    const char* text;
    std::optional<std::int32_t> expected;
};

void PrintTo(const IntegerCase& testCase, std::ostream* out) { *out << testCase.name; }

class TextToIntegerCases : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(TextToIntegerCases, ReadsOrRefuses)
{
    const IntegerCase& c = GetParam();
    // Optionals compare whole: nullopt equals only nullopt, and a value must match exactly.
    EXPECT_EQ(TextToInteger(c.text), c.expected) << '"' << c.text << '"';
}

// Leading spaces read, trailing ones refuse. Hex follows $, x, X, 0x or 0X, with any sign before
// the prefix, so "-$10" is -16. Up to eight hex digits fill the 32 bits as two's complement, so
// $FFFFFFFF is -1 and $80000000 is INT32_MIN, while nine digits are refused; decimal text is
// range-checked instead, so 2147483648 is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToIntegerCases,
    ::testing::Values(
        IntegerCase{"Plain", "10", 10}, IntegerCase{"LeadingBlank", " 10", 10},
        IntegerCase{"TrailingBlankRefused", "10 ", std::nullopt}, IntegerCase{"LeadingZeros", "0010", 10},
        IntegerCase{"Plus", "+2", 2}, IntegerCase{"Minus", "-5", -5},
        IntegerCase{"ExponentRefused", "1e3", std::nullopt}, IntegerCase{"DecimalPointRefused", "10.0", std::nullopt},
        IntegerCase{"Empty", "", std::nullopt}, IntegerCase{"BlanksOnly", "  ", std::nullopt},
        IntegerCase{"SignAlone", "-", std::nullopt}, IntegerCase{"DoubleSign", "+-1", std::nullopt},
        IntegerCase{"DollarHex", "$14", 20}, IntegerCase{"XHex", "x1f", 31}, IntegerCase{"UpperXHex", "XFF", 255},
        IntegerCase{"ZeroXHex", "0x1A", 26}, IntegerCase{"ZeroUpperXHex", "0XaB", 171},
        IntegerCase{"NegativeHex", "-$10", -16}, IntegerCase{"PrefixAlone", "$", std::nullopt},
        IntegerCase{"ZeroXAlone", "0x", std::nullopt}, IntegerCase{"HexWraps", "$FFFFFFFF", -1},
        IntegerCase{"HexHighBit", "$80000000", INT32_MIN}, IntegerCase{"HexTooWide", "$100000000", std::nullopt},
        IntegerCase{"HexTrailingBlank", "$14 ", std::nullopt}, IntegerCase{"BadHexDigit", "$1G", std::nullopt},
        IntegerCase{"Largest", "2147483647", INT32_MAX}, IntegerCase{"Smallest", "-2147483648", INT32_MIN},
        IntegerCase{"TooLarge", "2147483648", std::nullopt}, IntegerCase{"TooSmall", "-2147483649", std::nullopt},
        IntegerCase{"Enormous", "99999999999999999999999", std::nullopt}),
    CaseName());

// One field changed from the defaults, and the one message it must give.
struct CheckCase {
    const char* name;
    // Index into TFieldTexts; the cases pass FieldIndex values.
    int field;
    const char* text;
    const char* message; // nullptr: the checks pass
};

void PrintTo(const CheckCase& testCase, std::ostream* out) { *out << testCase.name; }

// CoreTest supplies the sink whose messages must stay empty.
class CheckConditionsCases : public CoreTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckConditionsCases, ShowsTheMessageOfTheFirstFailure)
{
    // Starts from the default texts, which pass, so any refusal comes from the one field changed.
    const CheckCase& c = GetParam();
    TFieldTexts texts = DefaultTexts("result.txt");
    texts[static_cast<std::size_t>(c.field)] = c.text;
    TInputConditions conditions;
    const TCheckResult result = CheckConditions(conditions, texts);
    // The checks return their refusal; telling the user is the client's.
    EXPECT_TRUE(sink.messages.empty());
    if (c.message == nullptr) {
        EXPECT_TRUE(result.Passed());
    } else {
        ASSERT_FALSE(result.Passed());
        EXPECT_EQ(result.Refusal->Message, c.message);
    }
}

// The reading refusal, shared by every field whose text cannot be read; the per-field messages
// come from checks made after reading, and all texts are compared exactly as spelt.
const char* const NotCorrect = "Input value is not correct!";
const char* const TooMany = "Length is too large or Increment is too small";

// "." reads as 0 and "1e-400" underflows to 0, so both pass reading and fail their field's check,
// while "1e400" and "10 " fail reading and give the shared message; "$FFFFFFFF" reads as -1; layer
// counts from 3 to 100 pass.
INSTANTIATE_TEST_SUITE_P(
    Fields, CheckConditionsCases,
    ::testing::Values(
        CheckCase{"Defaults", LayersField, "10", nullptr}, CheckCase{"EmptyDiameter", DiameterField, "", NotCorrect},
        CheckCase{"BlankDiameter", DiameterField, "   ", NotCorrect},
        CheckCase{"CommaInDiameter", DiameterField, "1,5", NotCorrect},
        CheckCase{"PaddedDiameter", DiameterField, "  0.0142  ", nullptr},
        CheckCase{"SeparatorAloneDiameter", DiameterField, ".", "Value of Diameter is not correct"},
        CheckCase{"OverflowingLength", LengthField, "1e400", NotCorrect},
        CheckCase{"UnderflowingSpeed", SpeedField, "1e-400", "Value of Speed is not correct"},
        CheckCase{"LayersTrailingBlank", LayersField, "10 ", NotCorrect},
        CheckCase{"LayersLeadingBlank", LayersField, " 10", nullptr},
        CheckCase{"LayersExponent", LayersField, "1e3", NotCorrect},
        CheckCase{"LayersHex", LayersField, "$14", nullptr},
        CheckCase{"LayersHexNegative", LayersField, "$FFFFFFFF", "Value of Number of Layers is not correct"},
        CheckCase{"LayersTwo", LayersField, "2", "Value of Number of Layers is not correct"},
        CheckCase{"LayersZero", LayersField, "0", "Value of Number of Layers is not correct"},
        CheckCase{"LayersNegative", LayersField, "-5", "Value of Number of Layers is not correct"},
        CheckCase{"LayersThree", LayersField, "3", nullptr}, CheckCase{"LayersHundred", LayersField, "100", nullptr},
        CheckCase{"LayersHundredOne", LayersField, "101", "Number of Layers is to large"},
        CheckCase{"EmptyName", SaveFileNameField, "", "Save File Name is not correct"},
        CheckCase{"Density", DensityField, "0", "Value of Density is not correct"},
        CheckCase{"SpecificHeat", SpecificHeatField, "-0.4", "Value of Specific Heat is not correct"},
        CheckCase{"Conductivity", ConductivityField, "0", "Value of Thermal Conductivity is not correct"},
        CheckCase{"HeatTransfer", HeatTransferCoeffField, "0", "Value of Heat Transfer Coefficient is not correct"},
        CheckCase{"NegativeZeroLength", LengthField, "-0", "Value of Length is not correct"},
        CheckCase{"OuterTemperatureZero", OuterTemperatureField, "0", "Value of Outer Temperature is not correct"},
        CheckCase{"InitialTemperature", InitialTemperatureField, "-1", "Value of Initial Temperature is not correct"},
        CheckCase{"Increment", IncrementField, "0", "Value of Increment \xCE\x94z is not correct"},
        CheckCase{"IncrementLargerThanLength", IncrementField, "500", nullptr},
        CheckCase{"TwoHundredIncrements", IncrementField, "0.2", nullptr},
        CheckCase{"TooManyIncrements", IncrementField, "0.19", TooMany}),
    CaseName());

// One conditions object serves every Check in a test, so each call sees what earlier calls left in
// it.
class CheckConditionsTest : public CoreTest {
protected:
    // Whether the texts pass; the refusals are kept in order.
    bool Check(const TFieldTexts& texts)
    {
        const TCheckResult result = CheckConditions(conditions, texts);
        // A refusal carries its message and the check that made it; the two lists stay in step.
        if (result.Refusal) {
            refusals.push_back(result.Refusal->Message);
            checks.push_back(result.Refusal->Check);
        }
        return result.Passed();
    }
    TInputConditions conditions;
    std::vector<std::string> refusals;
    std::vector<InputCheck> checks;
};

// Four failures at once, removed one at a time: Length speaks first, then Speed, then the empty
// file name, then the layer count of 101, so the file name is checked before the upper limit on
// layers.
TEST_F(CheckConditionsTest, OnlyTheFirstFailingCheckSpeaks)
{
    TFieldTexts texts = DefaultTexts("");
    texts[LengthField] = "0";
    texts[SpeedField] = "-1";
    texts[LayersField] = "101";
    EXPECT_FALSE(Check(texts));
    texts[LengthField] = "200";
    EXPECT_FALSE(Check(texts));
    texts[SpeedField] = "66";
    EXPECT_FALSE(Check(texts));
    texts[SaveFileNameField] = "r.txt";
    EXPECT_FALSE(Check(texts));
    EXPECT_EQ(refusals, (std::vector<std::string>{"Value of Length is not correct", "Value of Speed is not correct",
                                                  "Save File Name is not correct", "Number of Layers is to large"}));
    EXPECT_EQ(checks, (std::vector<InputCheck>{InputCheck::Length, InputCheck::Speed, InputCheck::SaveFileName,
                                               InputCheck::LayersAtMost}));
}

// Density 0 would fail its check, but "ten" cannot be read as layers, so the reading refusal comes
// alone, marked InputCheck::Reading.
TEST_F(CheckConditionsTest, AReadingFailureStopsBeforeAnyCheck)
{
    TFieldTexts texts = DefaultTexts("");
    texts[DensityField] = "0";
    texts[LayersField] = "ten";
    EXPECT_FALSE(Check(texts));
    EXPECT_EQ(refusals, std::vector<std::string>{NotCorrect});
    EXPECT_EQ(checks, std::vector<InputCheck>{InputCheck::Reading});
}

// Fields are read in order into conditions and reading stops at the first failure: Density 2 and
// Length 300 are taken, "fast" for Speed fails, and Speed, OuterTemperature, Layers and the file
// name keep their values from the first run.
TEST_F(CheckConditionsTest, AFailedReadingKeepsTheLaterFieldsOfThePreviousRun)
{
    TFieldTexts first = DefaultTexts("first.txt");
    ASSERT_TRUE(Check(first));
    TFieldTexts second = DefaultTexts("second.txt");
    second[DensityField] = "2";
    second[LengthField] = "300";
    second[SpeedField] = "fast";
    second[OuterTemperatureField] = "30";
    second[LayersField] = "20";
    EXPECT_FALSE(Check(second));
    EXPECT_EQ(conditions.Density, 2.0);
    EXPECT_EQ(conditions.Length, 300.0);
    EXPECT_EQ(conditions.Speed, 66.0);
    EXPECT_EQ(conditions.OuterTemperature, 28.0);
    EXPECT_EQ(conditions.Layers, 10);
    EXPECT_EQ(conditions.SaveFileName, "first.txt");
}

// A passing check fills every field with the same values DefaultConditions builds.
TEST_F(CheckConditionsTest, DefaultsFillEveryField)
{
    ASSERT_TRUE(Check(DefaultTexts("result.txt")));
    const TInputConditions expected = DefaultConditions("result.txt");
    EXPECT_EQ(conditions.Density, expected.Density);
    EXPECT_EQ(conditions.SpecificHeat, expected.SpecificHeat);
    EXPECT_EQ(conditions.Conductivity, expected.Conductivity);
    EXPECT_EQ(conditions.Diameter, expected.Diameter);
    EXPECT_EQ(conditions.HeatTransferCoeff, expected.HeatTransferCoeff);
    EXPECT_EQ(conditions.Length, expected.Length);
    EXPECT_EQ(conditions.Speed, expected.Speed);
    EXPECT_EQ(conditions.OuterTemperature, expected.OuterTemperature);
    EXPECT_EQ(conditions.InitialTemperature, expected.InitialTemperature);
    EXPECT_EQ(conditions.Increment, expected.Increment);
    EXPECT_EQ(conditions.Layers, 10);
    EXPECT_EQ(conditions.SaveFileName, "result.txt");
}

// Unlike the numeric fields, the file name keeps its blanks.
TEST_F(CheckConditionsTest, TheFileNameIsTakenExactlyAsTyped)
{
    ASSERT_TRUE(Check(DefaultTexts("  out put.txt ")));
    EXPECT_EQ(conditions.SaveFileName, "  out put.txt ");
}

// With ',' as the symbol the comma defaults pass and the full-stop defaults fail at reading, while
// the layer count and file name texts carry no separator.
TEST_F(CheckConditionsTest, CommaSymbolReadsCommaDefaultsAndRefusesFullStops)
{
    SetDecimalSymbol(',');
    EXPECT_TRUE(Check(DefaultFieldTexts(',')));
    EXPECT_FALSE(Check(DefaultFieldTexts('.')));
    EXPECT_EQ(refusals, std::vector<std::string>{NotCorrect});
    EXPECT_EQ(DefaultFieldTexts(',')[DensityField], "1,05");
    EXPECT_EQ(DefaultFieldTexts(',')[LayersField], "10");
    EXPECT_EQ(DefaultFieldTexts(',')[SaveFileNameField], "result.txt");
}

// The increment count: the quotient is truncated in extended precision; runs that the
// march would carry past the table are refused with the same message.
struct IncrementLimitCase {
    const char* name;
    const char* length;
    const char* increment;
    // Whether CheckConditions must pass the pair; a refusal must be TooMany, made by
    // InputCheck::IncrementCount.
    bool passes;
};

void PrintTo(const IncrementLimitCase& testCase, std::ostream* out) { *out << testCase.name; }

class IncrementLimitCases : public CoreTest, public ::testing::WithParamInterface<IncrementLimitCase> {};

TEST_P(IncrementLimitCases, RefusesRunsBeyondTheTable)
{
    const IncrementLimitCase& c = GetParam();
    TFieldTexts texts = DefaultTexts("result.txt");
    texts[LengthField] = c.length;
    texts[IncrementField] = c.increment;
    TInputConditions conditions;
    const TCheckResult result = CheckConditions(conditions, texts);
    EXPECT_EQ(result.Passed(), c.passes);
    if (!c.passes) {
        ASSERT_TRUE(result.Refusal);
        EXPECT_EQ(result.Refusal->Message, TooMany);
        EXPECT_EQ(result.Refusal->Check, InputCheck::IncrementCount);
    }
}

// 100 / 0.1 is 1000 increments and passes, 100.1 / 0.1 is 1001 and is refused, and 100.09 / 0.1 is
// 1000.9, truncated to 1000, which passes.
INSTANTIATE_TEST_SUITE_P(Lengths, IncrementLimitCases,
                         ::testing::Values(IncrementLimitCase{"ExactlyThousand", "100", "0.1", true},
                                           IncrementLimitCase{"ThousandAndOne", "100.1", "0.1", false},
                                           IncrementLimitCase{"JustBelowThousandAndOne", "100.09", "0.1", true},
                                           IncrementLimitCase{"ToleranceAddsRows", "0.01", "0.00001", false},
                                           IncrementLimitCase{"TypedAsThousandAndOne", "10.01", "0.01", false},
                                           IncrementLimitCase{"TinyLengthAndIncrement", "1e-10", "1e-10", false},
                                           IncrementLimitCase{"IncrementBelowRoundingOfZ", "1e-6", "1e-30", false}),
                         CaseName());

} // namespace
