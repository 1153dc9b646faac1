/*
 * Builds paths to the example line files: the folder VORELDA_EXAMPLES names, then the given name
 * plus .toml.
 */
#include "tests/support/ExampleLines.h"

#include <string>

std::filesystem::path ExampleLinePath(std::string_view name)
{
    return std::filesystem::path(VORELDA_EXAMPLES) / (std::string(name) + ".toml");
}

std::filesystem::path FibreLinePath() { return ExampleLinePath("fibre"); }
