#pragma once
// The example lines of docs/lines, as every suite finds them in the source
// tree.

#include <filesystem>
#include <string_view>

// docs/lines/NAME.toml.
std::filesystem::path ExampleLinePath(std::string_view name);

// docs/lines/fibre.toml: the line that tests/support/FibreLine.h builds in code.
std::filesystem::path FibreLinePath();
