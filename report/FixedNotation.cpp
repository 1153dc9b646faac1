#include "report/FixedNotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/DecimalSymbol.h"

namespace {

constexpr int SignificantDigits = 18;

struct DecimalDigits {
    std::string digits; // retained digits, no trailing zeros; empty means zero
    int exponent = 0;   // the value is 0.d1d2... x 10^exponent
};

// 18 significant digits of the magnitude, correctly rounded (ties to even),
// with the exponent of the form 0.d1d2...d18 x 10^X.
DecimalDigits EighteenDigits(double magnitude)
{
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, SignificantDigits - 1);
    const std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
    // The form is d.ddddddddddddddddde[+-]dd.
    DecimalDigits out;
    out.digits.reserve(SignificantDigits);
    out.digits += written[0];
    const std::size_t exponentMark = written.find('e');
    out.digits.append(written.substr(2, exponentMark - 2));
    int exponent = 0;
    std::from_chars(written.data() + exponentMark + 1 + (written[exponentMark + 1] == '+'),
                    written.data() + written.size(), exponent);
    out.exponent = exponent + 1;
    return out;
}

// Keeps n = X + D digits, at most P, rounding half away from zero on the next
// digit. Returns false when the value counts as zero.
bool RetainDigits(DecimalDigits& value, int precision, int decimals)
{
    const int retained = std::min(value.exponent + decimals, precision);
    if (retained < 0)
        return false;
    if (retained < SignificantDigits) {
        const bool roundUp = value.digits[static_cast<std::size_t>(retained)] >= '5';
        value.digits.resize(static_cast<std::size_t>(retained));
        if (roundUp) {
            int position = retained - 1;
            while (position >= 0 && value.digits[static_cast<std::size_t>(position)] == '9') {
                value.digits[static_cast<std::size_t>(position)] = '0';
                --position;
            }
            if (position >= 0) {
                ++value.digits[static_cast<std::size_t>(position)];
            } else {
                value.digits.assign(1, '1'); // not = "1": g++ 12 warns falsely (-Wrestrict) on that form
                ++value.exponent;
            }
        }
    }
    const std::size_t last = value.digits.find_last_not_of('0');
    value.digits.resize(last == std::string::npos ? 0 : last + 1);
    return !value.digits.empty();
}

std::string ExponentText(int exponent, int decimals)
{
    std::string text = std::to_string(exponent);
    const std::size_t width = (decimals >= 1 && decimals <= 4) ? static_cast<std::size_t>(decimals) : 1;
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

} // namespace

std::string FixedNotation(double value, int precision, int digits, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    const int P = std::clamp(precision, 2, SignificantDigits);
    const int D = std::clamp(digits, 0, SignificantDigits);

    DecimalDigits decimal;
    bool negative = false;
    if (value != 0.0) {
        decimal = EighteenDigits(std::fabs(value));
        negative = std::signbit(value);
        if (!RetainDigits(decimal, P, D)) {
            decimal = DecimalDigits{};
            negative = false;
        }
    }
    const std::string& kept = decimal.digits;
    const int X = decimal.exponent;
    auto digitAt = [&kept](int index) { // 1-based; '0' past the retained digits
        return index >= 1 && index <= static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(index - 1)] : '0';
    };

    std::string text;
    if (negative)
        text += '-';
    if (X > P) {
        text += kept[0];
        if (kept.size() > 1) {
            text += decimalSeparator;
            text.append(kept, 1, std::string::npos);
        }
        text += 'E';
        text += ExponentText(X - 1, D);
        return text;
    }
    if (X <= 0)
        text += '0';
    for (int index = 1; index <= X; ++index)
        text += digitAt(index);
    if (D > 0) {
        text += decimalSeparator;
        for (int place = 1; place <= D; ++place)
            text += digitAt(X + place);
    }
    return text;
}

std::string FixedNotation(double value, int precision, int digits)
{
    return FixedNotation(value, precision, digits, DecimalSymbol());
}

std::string FormatFixed(int width, int digits, double value, char decimalSeparator)
{
    std::string text = FixedNotation(value, width, digits, decimalSeparator);
    if (text.size() >= 3 && static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string FormatFixed(int width, int digits, double value)
{
    return FormatFixed(width, digits, value, DecimalSymbol());
}
