// FixedNotation: the text always has the allowed form, and read back it lies
// within half a unit of its last retained digit of the value.
// Input: 8 bytes of a double, then a byte each for the precision, the
// digits (both also outside their clamped ranges) and the separator.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "report/FixedNotation.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t Digits(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// Fixed: [-] integer digits (no leading zero unless "0"), and when D > 0 the
// separator and exactly D digits. Scientific: [-] d1 [separator digits not
// ending in 0] E exponent, the exponent padded to D digits when D is 1..4.
// Returns whether the text is scientific; fails on any other shape.
bool CheckForm(const std::string& text, char separator, int P, int D)
{
    std::size_t at = text.starts_with('-') ? 1 : 0;
    const std::size_t integerEnd = Digits(text, at);
    const std::string_view integer(text.data() + at, integerEnd - at);
    Require(!integer.empty(), "a digit leads", text);
    const std::size_t mark = text.find('E');
    if (mark != std::string::npos) {
        Require(integer.size() == 1 && integer[0] != '0', "scientific: one nonzero leading digit", text);
        const std::size_t exponentStart = mark + 1;
        const std::size_t exponentEnd = Digits(text, exponentStart);
        Require(exponentEnd == text.size() && exponentEnd > exponentStart, "scientific: digits end the text", text);
        const std::string_view exponent(text.data() + exponentStart, exponentEnd - exponentStart);
        const std::size_t width = (D >= 1 && D <= 4) ? static_cast<std::size_t>(D) : 1;
        Require(exponent.size() >= width && (exponent.size() == width || exponent[0] != '0'),
                "scientific: the exponent padded to its width and no more", text);
        Require(std::atoi(std::string(exponent).c_str()) >= P, "scientific only beyond P integer digits", text);
        return true;
    }
    if (integer.size() > 1)
        Require(integer[0] != '0', "fixed: no leading zero", text);
    if (D == 0) {
        Require(integerEnd == text.size(), "fixed with D = 0: digits only", text);
    } else {
        Require(integerEnd < text.size() && text[integerEnd] == separator, "fixed: the separator", text);
        const std::size_t fractionEnd = Digits(text, integerEnd + 1);
        Require(fractionEnd == text.size() && fractionEnd - integerEnd - 1 == static_cast<std::size_t>(D),
                "fixed: exactly D digits after the separator", text);
    }
    Require(integer == "0" || integer.size() <= static_cast<std::size_t>(P), "fixed: at most P integer digits", text);
    return false;
}

// Scientific texts: the mantissa's own shape.
void CheckScientificMantissa(const std::string& text, char separator, int P)
{
    const std::size_t mark = text.find('E');
    const std::size_t begin = text.starts_with('-') ? 1 : 0;
    const std::string_view mantissa(text.data() + begin, mark - begin);
    if (mantissa.size() > 1) {
        Require(mantissa[1] == separator && mantissa.size() > 2, "scientific: separator then digits", text);
        for (std::size_t i = 2; i < mantissa.size(); ++i)
            Require(IsDigit(mantissa[i]), "scientific: digits after the separator", text);
        Require(mantissa.back() != '0', "scientific: no trailing zero", text);
        Require(mantissa.size() - 1 <= static_cast<std::size_t>(P), "scientific: at most P digits", text);
    }
}

int SignificantDigitCount(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (c == 'E')
            break;
        if (IsDigit(c))
            digits += c;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    const std::size_t last = digits.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 11)
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const int precision = data[8] % 24 - 2;
    const int digits = data[9] % 22 - 2;
    const char separator = (data[10] & 1) ? ',' : '.';
    const int P = std::clamp(precision, 2, 18);
    const int D = std::clamp(digits, 0, 18);

    const std::string text = FixedNotation(value, precision, digits, separator);
    if (std::isnan(value)) {
        Require(text == "NAN", "not a number gives NAN", text);
        return 0;
    }
    if (std::isinf(value)) {
        Require(text == (value > 0 ? "INF" : "-INF"), "infinities give INF and -INF", text);
        return 0;
    }
    const bool scientific = CheckForm(text, separator, P, D);
    if (scientific)
        CheckScientificMantissa(text, separator, P);
    Require(SignificantDigitCount(text) <= P, "at most P significant digits", text);
    const bool negative = text.starts_with('-');
    Require(!negative || std::signbit(value), "a minus sign only for a negative value", text);
    Require(!negative || SignificantDigitCount(text) > 0, "no minus sign on a zero text", text);

    std::string readable = text;
    std::replace(readable.begin(), readable.end(), separator, '.');
    char* end = nullptr;
    const long double back = strtold_l(readable.c_str(), &end, CLocale());
    Require(end == readable.c_str() + readable.size(), "the text reads back whole", text);

    if (value != 0) {
        // X of the 18-digit expansion: the magnitude is 0.d1...d18 x 10^X.
        char expansion[64];
        std::snprintf(expansion, sizeof expansion, "%.17e", std::fabs(value));
        const int X = std::atoi(std::strchr(expansion, 'e') + 1) + 1;
        const int retained = std::min(X + D, P);
        // Half a unit of the last retained digit, plus the rounding to 18
        // digits that comes first, plus the reading in extended precision.
        long double bound = 0.5L * std::pow(10.0L, X - 18);
        if (retained < 18)
            bound += 0.5L * std::pow(10.0L, X - retained);
        bound = bound * (1 + 1e-15L) + std::fabs(static_cast<long double>(value)) * 4 * LDBL_EPSILON;
        const long double error = std::fabs(back - static_cast<long double>(value));
        if (!(error <= bound)) {
            char detail[160];
            std::snprintf(detail, sizeof detail, "%s for %.17g P %d D %d, error %Lg > %Lg", text.c_str(), value,
                          precision, digits, error, bound);
            PropertyFailed("within half a unit of the last retained digit", detail);
        }
    } else {
        Require(back == 0 && !negative, "zero gives an unsigned zero text", text);
    }

    const std::string field = FormatFixed(precision, digits, value, separator);
    // The width is the precision as given, before its clamping.
    const bool padded = text.size() >= 3 && static_cast<int>(text.size()) < precision;
    Require(field == (padded ? std::string(static_cast<std::size_t>(precision) - text.size(), ' ') + text : text),
            "FormatFixed blank-fills to the width", field);
    return 0;
}
