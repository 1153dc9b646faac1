#include "run/InputChecks.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "calc/March.h"
#include "platform/DecimalSymbol.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

std::size_t SkipDigits(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// Far beyond any exponent that can still give a finite nonzero double, yet
// small enough that adding the digit count cannot overflow an int.
constexpr long ExponentCap = 100'000'000;

} // namespace

std::optional<double> TextToReal(std::string_view text, char separator)
{
    std::size_t at = SkipBlanks(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t integerStart = at;
    at = SkipDigits(text, at);
    const std::string_view integerDigits = text.substr(integerStart, at - integerStart);
    std::string_view fractionDigits;
    bool separatorSeen = false;
    if (at < text.size() && text[at] == separator) {
        separatorSeen = true;
        const std::size_t fractionStart = ++at;
        at = SkipDigits(text, at);
        fractionDigits = text.substr(fractionStart, at - fractionStart);
    }
    if (integerDigits.empty() && !separatorSeen)
        return std::nullopt;

    long exponent = 0;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        bool exponentNegative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            exponentNegative = text[at] == '-';
            ++at;
        }
        // No digits after the letter count as exponent 0.
        for (; at < text.size() && IsDigit(text[at]); ++at)
            exponent = std::min(exponent * 10 + (text[at] - '0'), ExponentCap);
        if (exponentNegative)
            exponent = -exponent;
    }
    at = SkipBlanks(text, at);
    if (at != text.size())
        return std::nullopt;

    // The significant digits and the power of ten of the last one.
    std::string digits;
    digits.reserve(integerDigits.size() + fractionDigits.size());
    digits.append(integerDigits);
    digits.append(fractionDigits);
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos)
        return negative ? -0.0 : 0.0;
    digits.erase(0, firstSignificant);
    const long lastDigitPower = exponent - static_cast<long>(std::min<std::size_t>(fractionDigits.size(), ExponentCap));

    // from_chars reads the C locale's form regardless of any locale setting.
    std::string canonical = digits;
    canonical += 'e';
    canonical += std::to_string(lastDigitPower);
    double value = 0.0;
    const auto result = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // The value lies in [10^(magnitude-1), 10^magnitude): beyond the double
        // range fails, below it is zero.
        const long magnitude = lastDigitPower + static_cast<long>(digits.size());
        if (magnitude > 0)
            return std::nullopt;
        value = 0.0;
    } else if (result.ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> TextToReal(std::string_view text) { return TextToReal(text, DecimalSymbol()); }

std::optional<std::int32_t> TextToInteger(std::string_view text)
{
    std::size_t at = SkipBlanks(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    bool hexadecimal = false;
    if (at < text.size() && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
        hexadecimal = true;
        ++at;
    } else if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        hexadecimal = true;
        at += 2;
    }
    const std::size_t digitsStart = at;
    std::uint64_t magnitude = 0;
    if (hexadecimal) {
        for (; at < text.size() && HexValue(text[at]) >= 0; ++at) {
            magnitude = magnitude * 16 + static_cast<std::uint64_t>(HexValue(text[at]));
            if (magnitude > 0xFFFF'FFFFu)
                return std::nullopt;
        }
    } else {
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
            if (magnitude > 0x8000'0000u)
                return std::nullopt;
        }
    }
    if (at == digitsStart || at != text.size())
        return std::nullopt;
    if (hexadecimal) {
        // 32 bits: above 7FFFFFFF the pattern reads as a negative number.
        auto value = static_cast<std::uint32_t>(magnitude);
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }
    if (negative)
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    if (magnitude > 0x7FFF'FFFFu)
        return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

bool ReadConditions(TInputConditions& c, const TFieldTexts& texts, char separator)
{
    for (const TInputField& field : InputFields) {
        if (!field.Real)
            continue;
        const std::optional<double> value = TextToReal(texts[static_cast<std::size_t>(field.Field)], separator);
        if (!value)
            return false;
        c.*field.Real = *value;
    }
    const std::optional<std::int32_t> layers = TextToInteger(texts[LayersField]);
    if (!layers)
        return false;
    c.Layers = *layers;
    c.SaveFileName = texts[SaveFileNameField];
    return true;
}

TCheckResult CheckConditions(TInputConditions& c, const TFieldTexts& texts)
{
    return CheckConditions(c, texts, DecimalSymbol());
}

TCheckResult CheckConditions(TInputConditions& c, const TFieldTexts& texts, char separator)
{
    auto refused = [](InputCheck check, std::string message) {
        return TCheckResult{TCheckRefusal{check, std::move(message)}};
    };
    if (!ReadConditions(c, texts, separator))
        return refused(InputCheck::Reading, "Input value is not correct!");
    // The ten reals in field order, each above zero.
    for (const TInputField& field : InputFields)
        if (field.Real && !(c.*field.Real > 0))
            return refused(static_cast<InputCheck>(field.Field + 1), field.CheckMessage);
    if (!(c.Layers >= MinLayers))
        return refused(InputCheck::LayersAtLeast, InputField(LayersField).CheckMessage);
    if (c.SaveFileName.empty())
        return refused(InputCheck::SaveFileName, InputField(SaveFileNameField).CheckMessage);
    // "to large" is the system's own wording, kept as users know it.
    if (!(c.Layers <= MaxLayers))
        return refused(InputCheck::LayersAtMost, "Number of Layers is to large");
    // The increment count last: only now are Length and Increment known to be
    // positive. The number of increments is the quotient formed in extended
    // precision and truncated. Inputs within 0.0001 cm below one increment
    // more pass that test but would need a row beyond the table: counting the
    // rows as the march accumulates them refuses those as well, with the same
    // message.
    const long double quotient = static_cast<long double>(c.Length) / static_cast<long double>(c.Increment);
    if (std::trunc(quotient) > static_cast<long double>(MaxRows - 1) || CountMarchRows(c.Length, c.Increment) > MaxRows)
        return refused(InputCheck::IncrementCount, "Length is too large or Increment is too small");
    return {};
}
