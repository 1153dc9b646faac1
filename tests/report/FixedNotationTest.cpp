/*
 * Pins the text that FixedNotation and FormatFixed give for chosen values, precisions and digits,
 * first with the '.' symbol and then with a comma. The cases cover fixed form, the switch to
 * exponent form for large values, infinities and NaN, and clamped precision and digits. The last
 * test sets a default decimal symbol, which the overloads without a symbol argument then use.
 */
#include <limits>

#include <gtest/gtest.h>

#include "platform/DecimalSymbol.h"
#include "report/FixedNotation.h"

namespace {

struct NotationCase {
    double value;
    int precision;
    int digits;
    const char* text;
};

// Google Test calls this to show a case in failure messages, giving all four fields on one line.
void PrintTo(const NotationCase& c, std::ostream* out)
{
    *out << c.value << " P " << c.precision << " D " << c.digits << " gives \"" << c.text << '"';
}

class FixedNotationCases : public ::testing::TestWithParam<NotationCase> {};

TEST_P(FixedNotationCases, GivesTheText)
{
    const NotationCase& c = GetParam();
    EXPECT_EQ(FixedNotation(c.value, c.precision, c.digits, '.'), c.text)
        << c.value << " P " << c.precision << " D " << c.digits;
}

const double Infinity = std::numeric_limits<double>::infinity();

// The expectations follow the stored double, not the decimal literal: 0.15 and 9.95 are held just
// below the tie and round down, 99.95 is held just above and gives 100.0, and the exactly held
// 0.25 gives 0.3. A value needing more integer digits than the precision allows, as 123456 at
// precision 5, goes to exponent form 1.2346E5. 1234.56 at precision 5 keeps 1234.6 and pads it to
// 1234.60. With precision 30 and digits 20, 0.1 shows 18 decimals, the stored value rounded there.
INSTANTIATE_TEST_SUITE_P(
    Examples, FixedNotationCases,
    ::testing::Values(
        // The header's defaults.
        NotationCase{1.05, 5, 2, "1.05"}, NotationCase{0.4, 5, 2, "0.40"}, NotationCase{0.00035, 7, 5, "0.00035"},
        NotationCase{0.0142, 7, 4, "0.0142"}, NotationCase{0.0039, 7, 5, "0.00390"}, NotationCase{200.0, 6, 1, "200.0"},
        NotationCase{66.0, 5, 1, "66.0"}, NotationCase{28.0, 5, 1, "28.0"}, NotationCase{190.0, 5, 1, "190.0"},
        NotationCase{5.0, 6, 2, "5.00"},
        // Fixed form.
        NotationCase{7.85, 5, 2, "7.85"}, NotationCase{1234.56, 5, 2, "1234.60"},
        NotationCase{12345.67, 5, 1, "12346.0"}, NotationCase{99999.4, 5, 1, "99999.0"},
        NotationCase{0.0004, 7, 5, "0.00040"}, NotationCase{0.000004, 7, 5, "0.00000"},
        NotationCase{0.000006, 7, 5, "0.00001"}, NotationCase{-0.04, 5, 1, "0.0"}, NotationCase{-0.05, 5, 1, "-0.1"},
        NotationCase{0.0, 5, 1, "0.0"}, NotationCase{-0.0, 5, 1, "0.0"}, NotationCase{0.25, 5, 1, "0.3"},
        NotationCase{0.15, 5, 1, "0.1"}, NotationCase{0.95, 5, 1, "0.9"}, NotationCase{99.95, 5, 1, "100.0"},
        NotationCase{9.95, 5, 1, "9.9"}, NotationCase{123.0, 5, 0, "123"}, NotationCase{0.6, 5, 0, "1"},
        NotationCase{0.4, 5, 0, "0"},
        // Ties on the 18-digit expansion go to the even digit: the exact value
        // 1000000000000000.125 has 19 significant digits.
        NotationCase{1000000000000000.125, 18, 3, "1000000000000000.120"},
        NotationCase{1000000000000000.375, 18, 3, "1000000000000000.380"},
        // Scientific form.
        NotationCase{123456.0, 5, 1, "1.2346E5"}, NotationCase{123456.0, 5, 2, "1.2346E05"},
        NotationCase{1234567.0, 6, 1, "1.23457E6"}, NotationCase{12345678.0, 7, 4, "1.234568E0007"},
        NotationCase{12345678.0, 7, 5, "1.234568E7"}, NotationCase{100000.0, 5, 1, "1E5"},
        NotationCase{99999.96, 5, 1, "1E5"}, NotationCase{-123456.0, 5, 1, "-1.2346E5"},
        NotationCase{123456.0, 5, 0, "1.2346E5"}, NotationCase{1e300, 5, 1, "1E300"},
        NotationCase{123456.0, 1, 1, "1.2E5"},
        // Special values.
        NotationCase{Infinity, 5, 1, "INF"}, NotationCase{-Infinity, 5, 1, "-INF"},
        NotationCase{std::numeric_limits<double>::quiet_NaN(), 5, 1, "NAN"},
        NotationCase{-std::numeric_limits<double>::quiet_NaN(), 5, 1, "NAN"},
        // Precision and digits are clamped.
        NotationCase{0.1, 30, 20, "0.100000000000000006"}, NotationCase{4.9e-324, 5, 1, "0.0"}));

// Pairs each value with its text from FormatFixed(5, 1, …): the text is right-aligned in a field
// of five, and longer texts such as 1234.5 or 1.2346E5 are kept whole rather than cut.
class FormatFixedCases : public ::testing::TestWithParam<std::pair<double, const char*>> {};

TEST_P(FormatFixedCases, FillsAFieldOfFive)
{
    EXPECT_EQ(FormatFixed(5, 1, GetParam().first, '.'), GetParam().second) << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatFixedCases,
    ::testing::Values(std::pair{0.0, "  0.0"}, std::pair{28.0, " 28.0"}, std::pair{190.0, "190.0"},
                      std::pair{1234.5, "1234.5"}, std::pair{12345.6, "12346.0"}, std::pair{99999.4, "99999.0"},
                      std::pair{100000.0, "  1E5"}, std::pair{123456.0, "1.2346E5"}, std::pair{-5.0, " -5.0"},
                      std::pair{-12.34, "-12.3"}, std::pair{-123.4, "-123.4"}, std::pair{-0.04, "  0.0"},
                      std::pair{9.95, "  9.9"}, std::pair{99.95, "100.0"},
                      std::pair{std::numeric_limits<double>::quiet_NaN(), "  NAN"}, std::pair{Infinity, "  INF"},
                      std::pair{-Infinity, " -INF"}, std::pair{1200.0, "1200.0"}));

TEST(FormatFixed, ShortTextsWithoutDecimalsGetNoBlanks)
{
    EXPECT_EQ(FormatFixed(5, 0, 7.0, '.'), "7");
    EXPECT_EQ(FormatFixed(5, 0, 123.0, '.'), "  123");
}

TEST(FixedNotation, UsesTheDecimalSymbolInBothForms)
{
    EXPECT_EQ(FixedNotation(1.05, 5, 2, ','), "1,05");
    EXPECT_EQ(FixedNotation(123456.0, 5, 1, ','), "1,2346E5");
    // SetDecimalSymbol changes the symbol used when none is passed. EXPECT_EQ lets the test go on
    // after a failure, so the reset to std::nullopt below is still reached and later tests see the
    // default again.
    SetDecimalSymbol(',');
    EXPECT_EQ(FixedNotation(5.0, 6, 2), "5,00");
    EXPECT_EQ(FormatFixed(5, 1, 28.0), " 28,0");
    SetDecimalSymbol(std::nullopt);
}

} // namespace
