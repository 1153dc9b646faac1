#pragma once
// Bit-for-bit equality, for results that must repeat exactly: unlike ==, it
// tells -0.0 from 0.0 and matches a NaN with the same NaN.

#include <cstring>
#include <type_traits>

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whole vectors and matrices of doubles at once, padding-free like them.
template <class T>
requires(std::is_trivially_copyable_v<T> && !std::is_arithmetic_v<T>) bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
