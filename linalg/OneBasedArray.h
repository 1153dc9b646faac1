#pragma once
// Fixed-capacity arrays numbered from 1, as the equations, nodes and rows of
// the calculation are. Storage is exactly Capacity elements, so copying one
// moves exactly the bytes of the capacity.

#include <array>
#include <cassert>
#include <cstddef>

template <class Element, int Capacity>
struct OneBasedArray {
    static_assert(Capacity > 0);
    std::array<Element, static_cast<std::size_t>(Capacity)> items;

    Element& operator[](int index)
    {
        assert(index >= 1 && index <= Capacity);
        return items[static_cast<std::size_t>(index - 1)];
    }
    const Element& operator[](int index) const
    {
        assert(index >= 1 && index <= Capacity);
        return items[static_cast<std::size_t>(index - 1)];
    }
    static constexpr int size() { return Capacity; }
};
