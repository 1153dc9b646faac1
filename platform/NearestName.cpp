/*
 * Finds the known name a mistyped one most likely meant, by an edit distance that ignores ASCII
 * case and counts a swap of neighbours as one edit. NearestName takes the closest candidate
 * outright; LikelyMeant takes one only when it is close enough.
 */
#include "platform/NearestName.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::size_t EditDistance(std::string_view a, std::string_view b)
{
    // Three rolling rows: before is row i-2 for the swap check, previous is row i-1 and current is
    // row i; row 0 holds the lengths of b's prefixes.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Swapped neighbours cost one edit, so "ab" against "ba" gives 1, not 2.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    // After the last swap, previous holds the final row; an empty a returns b's length.
    return previous[b.size()];
}

std::optional<std::string_view> NearestName(std::string_view name, std::span<const std::string_view> candidates)
{
    std::optional<std::string_view> nearest;
    std::size_t best = SIZE_MAX;
    for (const std::string_view candidate : candidates)
        if (const std::size_t distance = EditDistance(name, candidate); distance < best) {
            best = distance;
            nearest = candidate;
        }
    return nearest;
}

std::optional<std::string_view> LikelyMeant(std::string_view name, std::span<const std::string_view> candidates)
{
    constexpr std::size_t LongestWorthComparing = 64;
    if (name.size() > LongestWorthComparing)
        return std::nullopt;
    std::optional<std::string_view> nearest;
    std::size_t best = SIZE_MAX;
    for (const std::string_view candidate : candidates) {
        const std::size_t distance = EditDistance(name, candidate);
        const bool isStart = name.size() >= 4 && candidate.size() > name.size() &&
                             EditDistance(name, candidate.substr(0, name.size())) == 0;
        // Allowed edits are a third of the candidate's length, at least one: "temperature" (11
        // letters) allows 3, and any candidate under 6 letters allows 1.
        if ((distance <= std::max<std::size_t>(1, candidate.size() / 3) || isStart) && distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}
