#pragma once
// Shared by the fuzz targets: a failed property prints what was seen and
// aborts, which libFuzzer reports as a crash and saves the input.

#include <cstdio>
#include <cstdlib>
#include <string_view>

[[noreturn]] inline void PropertyFailed(const char* property, std::string_view detail)
{
    std::fprintf(stderr, "property failed: %s\n  detail: [%.*s]\n", property, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

inline void Require(bool holds, const char* property, std::string_view detail)
{
    if (!holds)
        PropertyFailed(property, detail);
}
