#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace {

std::string WithSymbol(std::string text, char decimalSymbol)
{
    for (char& c : text)
        if (c == '.')
            c = decimalSymbol;
    return text;
}

bool AllZeroDigits(const std::string& text)
{
    for (const char c : text)
        if (c >= '1' && c <= '9')
            return false;
    return true;
}

// value in the given form and precision, without the sign of a negative
// value that shows as zero, with the decimal symbol.
std::string FormattedText(double value, std::chars_format format, int precision, char decimalSymbol)
{
    // Room for the widest fixed form of a double with any precision asked for.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    std::string text(buffer, result.ptr);
    if (!text.empty() && text.front() == '-' && AllZeroDigits(text))
        text.erase(0, 1);
    return WithSymbol(text, decimalSymbol);
}

} // namespace

std::string DecimalText(double value, int decimals, char decimalSymbol)
{
    return FormattedText(value, std::chars_format::fixed, decimals, decimalSymbol);
}

std::string SignificantText(double value, int digits, char decimalSymbol)
{
    return FormattedText(value, std::chars_format::general, digits, decimalSymbol);
}

std::string FiguresText(double value, int figures, char decimalSymbol)
{
    if (value == 0.0 || !std::isfinite(value))
        return SignificantText(value, figures, decimalSymbol);
    int decimals = figures - 1 - static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Rounding may carry into a new digit (9.9996 at four figures is 10.00):
    // then one decimal fewer keeps the count.
    auto significant = [](const std::string& text) {
        const std::size_t first = text.find_first_of("123456789");
        int count = 0;
        for (std::size_t at = first == std::string::npos ? text.size() : first; at < text.size(); ++at)
            count += text[at] >= '0' && text[at] <= '9';
        return count;
    };
    if (decimals > 0 && significant(DecimalText(value, decimals, '.')) > figures)
        --decimals;
    return DecimalText(value, decimals < 0 ? 0 : decimals, decimalSymbol);
}

std::string ShortestText(double value, char decimalSymbol)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return WithSymbol(std::string(buffer, result.ptr), decimalSymbol);
}

int DecimalsForStep(double step)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, step, std::chars_format::fixed);
    const std::string text(buffer, result.ptr);
    const std::size_t point = text.find('.');
    if (point == std::string::npos)
        return 0;
    const int decimals = static_cast<int>(text.size() - point - 1);
    return decimals < 6 ? decimals : 6;
}
