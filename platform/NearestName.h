#pragma once
// "Did you mean ...": the name a mistyped one most likely meant, by an edit
// distance that compares letters regardless of case (ASCII only, whatever
// the C library's locale).

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// Optimal string alignment distance, without regard to case: swapping two
// neighbours counts as one edit, as it is one slip of typing.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest to name whatever the distance, the first of equals;
// nothing when there are no candidates.
std::optional<std::string_view> NearestName(std::string_view name, std::span<const std::string_view> candidates);

// The candidate a mistyped name most likely meant, when one is close: a third
// of its letters or fewer changed, or the name a start of it of four letters
// or more ("ambient_temp").
std::optional<std::string_view> LikelyMeant(std::string_view name, std::span<const std::string_view> candidates);
