#include "run/InputChecks.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "calc/March.h"
#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"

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

TFieldTexts DefaultFieldTexts(char decimalSymbol)
{
    TFieldTexts texts = {"1.05", "0.4", "0.00035", "0.0142", "0.0039", "200.0",
                         "66.0", "28.0", "190.0", "5.0", "10", "result.txt"};
    for (int field = DensityField; field <= IncrementField; ++field)
        for (char& c : texts[static_cast<std::size_t>(field)])
            if (c == '.')
                c = decimalSymbol;
    return texts;
}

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
    double* const reals[] = {&c.Density, &c.SpecificHeat, &c.Conductivity, &c.Diameter,
                             &c.HeatTransferCoeff, &c.Length, &c.Speed, &c.OuterTemperature,
                             &c.InitialTemperature, &c.Increment};
    for (int field = DensityField; field <= IncrementField; ++field) {
        const std::optional<double> value = TextToReal(texts[static_cast<std::size_t>(field)], separator);
        if (!value)
            return false;
        *reals[field] = *value;
    }
    const std::optional<std::int32_t> layers = TextToInteger(texts[LayersField]);
    if (!layers)
        return false;
    c.Layers = *layers;
    c.SaveFileName = texts[SaveFileNameField];
    return true;
}

bool CheckConditions(TInputConditions& c, const TFieldTexts& texts)
{
    if (!ReadConditions(c, texts, DecimalSymbol())) {
        ShowMessage("Input value is not correct!");
        return false;
    }
    // The number of increments is the quotient formed in extended precision
    // and truncated. Inputs within 0.0001 cm below one increment more pass that
    // test but would need a row beyond the table: counting the rows as the
    // march accumulates them refuses those as well, with the same message.
    auto tooManyIncrements = [&c] {
        const long double quotient = static_cast<long double>(c.Length) / static_cast<long double>(c.Increment);
        return std::trunc(quotient) > static_cast<long double>(MaxRows - 1)
            || CountMarchRows(c.Length, c.Increment) > MaxRows;
    };
    const struct {
        bool passes;
        const char* message;
    } checks[] = {
        {c.Density > 0, "Value of Density is not correct"},
        {c.SpecificHeat > 0, "Value of Specific Heat is not correct"},
        {c.Conductivity > 0, "Value of Thermal Conductivity is not correct"},
        {c.Diameter > 0, "Value of Diameter is not correct"},
        {c.HeatTransferCoeff > 0, "Value of Heat Transfer Coefficient is not correct"},
        {c.Length > 0, "Value of Length is not correct"},
        {c.Speed > 0, "Value of Speed is not correct"},
        {c.OuterTemperature > 0, "Value of Outer Temperature is not correct"},
        {c.InitialTemperature > 0, "Value of Initial Temperature is not correct"},
        {c.Increment > 0, "Value of Increment \xCE\x94z is not correct"},
        {c.Layers > 2, "Value of Number of Layers is not correct"},
        {!c.SaveFileName.empty(), "Save File Name is not correct"},
        // "to large" is the system's own wording, kept as users know it.
        {c.Layers <= MaxLayers, "Number of Layers is to large"},
    };
    for (const auto& check : checks) {
        if (!check.passes) {
            ShowMessage(check.message);
            return false;
        }
    }
    // The increment count last: only now are Length and Increment known to be positive.
    if (tooManyIncrements()) {
        ShowMessage("Length is too large or Increment is too small");
        return false;
    }
    return true;
}
