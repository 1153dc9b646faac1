/*
 * Checks the number-to-text helpers against texts worked out by hand, each under the decimal
 * symbol it is given. The cases cover rounding to decimals, rounding to significant digits, the
 * shortest round trip, figures that keep trailing zeros, and the decimals a step needs. Each
 * helper runs while the case list is built, so a case only holds its result beside the expected
 * text.
 */
#include "platform/NumberText.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

struct NumberTextCase {
    std::string name;
    std::string text;
    std::string expected;
};

void PrintTo(const NumberTextCase& c, std::ostream* out) { *out << c.name; }

class AnswerNumberTexts : public ::testing::TestWithParam<NumberTextCase> {};

// Compares two stored strings only, so a failing case prints the formatter's text next to the
// expected one under the case's name.
TEST_P(AnswerNumberTexts, UseOnlyTheDecimalSymbol) { EXPECT_EQ(GetParam().text, GetParam().expected); }

// Worked examples: 78.4867 to two decimals is 78,49 with a comma. -0.001 to two decimals would
// read -0.00, so the sign is dropped. FiguresText(9.9996, 4) carries to 10, and keeping four
// figures then leaves two decimals, 10.00. The step decimals go through std::to_string so they fit
// the same string case.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnswerNumberTexts,
    ::testing::Values(NumberTextCase{"TwoDecimals", DecimalText(78.4867, 2, ','), "78,49"},
                      NumberTextCase{"NoNegativeZero", DecimalText(-0.001, 2, '.'), "0.00"},
                      NumberTextCase{"NegativeKept", DecimalText(-0.25, 2, '.'), "-0.25"},
                      NumberTextCase{"FourSignificant", SignificantText(196.83984375, 4, ','), "196,8"},
                      NumberTextCase{"TrailingZerosDropped", SignificantText(0.625, 4, '.'), "0.625"},
                      NumberTextCase{"HugeInExponentForm", SignificantText(7.2567767433216e13, 4, '.'), "7.257e+13"},
                      NumberTextCase{"ShortestRoundTrip", ShortestText(0.1 + 0.2, '.'), "0.30000000000000004"},
                      NumberTextCase{"StepDecimalsWhole", std::to_string(DecimalsForStep(5.0)), "0"},
                      NumberTextCase{"StepDecimalsTenth", std::to_string(DecimalsForStep(0.1)), "1"},
                      NumberTextCase{"StepDecimalsCapped", std::to_string(DecimalsForStep(1e-9)), "6"},
                      NumberTextCase{"StepDecimalsOfAHugeStep", std::to_string(DecimalsForStep(1e300)), "0"},
                      // Figures that read alike beside one another: trailing zeros kept.
                      NumberTextCase{"FiguresKeepTrailingZeros", FiguresText(72.0, 4, ','), "72,00"},
                      NumberTextCase{"FiguresOfATime", FiguresText(0.625, 4, '.'), "0.6250"},
                      NumberTextCase{"FiguresCarryIntoANewDigit", FiguresText(9.9996, 4, '.'), "10.00"},
                      NumberTextCase{"FiguresSmallCarry", FiguresText(0.00099996, 4, '.'), "0.001000"},
                      NumberTextCase{"FiguresOfALargeValue", FiguresText(12345.0, 4, '.'), "12345"},
                      NumberTextCase{"FiguresOfZero", FiguresText(0.0, 4, '.'), "0"},
                      NumberTextCase{"FiguresNegative", FiguresText(-0.625, 4, '.'), "-0.6250"}),
    CaseName());

} // namespace
