// TextToInteger against a reference reader written separately here.
// Input: the text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "run/InputChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

int DigitValue(char c, int base)
{
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'z')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

std::optional<std::int32_t> Reference(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            base = 16;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    if (text.empty())
        return std::nullopt;
    // Saturates far above any accepted magnitude.
    unsigned __int128 magnitude = 0;
    for (char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (magnitude > (static_cast<unsigned __int128>(1) << 40))
            magnitude = static_cast<unsigned __int128>(1) << 40;
    }
    if (base == 10) {
        const __int128 value = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    if (magnitude > 0xFFFFFFFFu)
        return std::nullopt;
    // Thirty-two bits, two's complement, the sign applied to the pattern.
    std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    if (negative)
        pattern = ~pattern + 1u;
    return static_cast<std::int32_t>(pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> value = TextToInteger(text);
    const std::optional<std::int32_t> reference = Reference(text);
    Require(value.has_value() == reference.has_value(), "accepted exactly when the reference accepts", text);
    if (value)
        Require(*value == *reference, "the value is the reference's",
                std::string(text) + " -> " + std::to_string(*value) + " vs " + std::to_string(*reference));
    return 0;
}
