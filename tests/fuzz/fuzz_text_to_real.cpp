// TextToReal against an acceptor of the input grammar written separately here,
// and against the C library's strtod in the "C" locale for the same number.
// Input: the first byte picks the decimal separator, the rest is the text.

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "run/InputChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

struct Number {
    std::string sign, integer, fraction, exponentSign, exponent;
};

// Blanks, sign, digits [separator digits], [E/e [sign] digits], blanks, with
// at least one digit or the separator in the mantissa. Returns false on any
// other text.
bool Accept(std::string_view text, char separator, Number& number)
{
    enum Phase { Lead, Integer, Fraction, ExponentStart, Exponent, Trail } phase = Lead;
    bool separatorSeen = false;
    bool signAllowed = true;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        switch (phase) {
        case Lead:
            if (c == ' ' && number.sign.empty())
                continue;
            if ((c == '+' || c == '-') && signAllowed) {
                number.sign = c;
                signAllowed = false;
                phase = Integer;
                continue;
            }
            phase = Integer;
            [[fallthrough]];
        case Integer:
            if (digit) {
                number.integer += c;
            } else if (c == separator) {
                separatorSeen = true;
                phase = Fraction;
            } else if ((c == 'e' || c == 'E') && !number.integer.empty()) {
                phase = ExponentStart;
            } else if (c == ' ' && !number.integer.empty()) {
                phase = Trail;
            } else {
                return false;
            }
            continue;
        case Fraction:
            if (digit)
                number.fraction += c;
            else if (c == 'e' || c == 'E')
                phase = ExponentStart;
            else if (c == ' ')
                phase = Trail;
            else
                return false;
            continue;
        case ExponentStart:
            phase = Exponent;
            if (c == '+' || c == '-') {
                number.exponentSign = c;
                continue;
            }
            [[fallthrough]];
        case Exponent:
            if (digit)
                number.exponent += c;
            else if (c == ' ')
                phase = Trail;
            else
                return false;
            continue;
        case Trail:
            if (c != ' ')
                return false;
            continue;
        }
    }
    return separatorSeen || !number.integer.empty();
}

// The same number as the C library reads it: "." as separator, "0" for an
// empty integer run, and an exponent without digits left out.
std::string Normalised(const Number& number)
{
    std::string text = number.sign;
    text += number.integer.empty() ? "0" : number.integer;
    text += '.';
    text += number.fraction;
    if (!number.exponent.empty())
        text += "e" + number.exponentSign + number.exponent;
    return text;
}

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<double> value = TextToReal(text, separator);
    Number number;
    if (!Accept(text, separator, number)) {
        Require(!value, "a text outside the grammar is refused", text);
        return 0;
    }
    const std::string normalised = Normalised(number);
    char* end = nullptr;
    errno = 0;
    const double reference = strtod_l(normalised.c_str(), &end, CLocale());
    Require(end == normalised.c_str() + normalised.size(), "strtod reads the whole normalised text", normalised);
    if (std::isinf(reference)) {
        Require(!value, "a magnitude beyond the double range is refused", text);
        return 0;
    }
    Require(value.has_value(), "a grammatical text in range is accepted", text);
    Require(std::isfinite(*value), "an accepted value is finite", text);
    // Denormal and zero results of an underflow included: both round correctly.
    Require(*value == reference && std::signbit(*value) == std::signbit(reference), "the value is the one strtod reads",
            text);
    return 0;
}
