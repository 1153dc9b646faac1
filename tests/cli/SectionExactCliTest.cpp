// vorelda-cli --line --exact on a hollow or layered section: the series
// beside the march where it applies, its reason where it does not, run as a
// user runs the tool.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/ExampleLines.h"
#include "tests/support/TextLines.h"

namespace {

namespace fs = std::filesystem;

// The PE pipe of the manual's sizes, its bore open to air at 60 C, through
// water and air at constant coefficients: the series applies.
const char* const Pipe = R"([wire]
diameter = "110 mm"
bore = "80 mm"
initial_temperature = "200 °C"
speed = "6 m/min"

[material]
density = 950
specific_heat = 2000
conductivity = 0.4

[bore]
heat_transfer_coefficient = 5
ambient_temperature = 60

[[zone]]
name = "water"
length = "30 m"
heat_transfer_coefficient = 1000
ambient_temperature = 20

[[zone]]
name = "air"
length = "90 m"
heat_transfer_coefficient = 10
ambient_temperature = 30
)";

class SectionExactCliTest : public CliHarness {};

TEST_F(SectionExactCliTest, ThePipesSeriesStandsBesideTheMarch)
{
    const fs::path line = folder_ / "pipe.line.toml";
    std::ofstream(line, std::ios::binary) << Pipe;
    const CliResult result = Run({"--line=" + line.string(), "--exact"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = SplitLines(result.out, "\n");
    const auto heading =
        std::find(lines.begin(), lines.end(), "exact series beside the march (constant properties, convection):");
    ASSERT_NE(heading, lines.end()) << result.out;
    // The titles, the start and ten rows a zone, then the departure over
    // every temperature.
    ASSERT_GE(lines.end() - heading, 24);
    EXPECT_EQ(heading[2].substr(0, 32), "  0.0000  water          200.000") << heading[2];
    EXPECT_EQ(heading[23].rfind("largest march - exact over every temperature (bore, surface, mean): ", 0), 0u)
        << heading[23];
    EXPECT_EQ(result.out.find("exact series not shown"), std::string::npos);
}

// The example cable's conductor is the library's copper, whose properties
// change with temperature: the first reason, named as a solid line's is.
TEST_F(SectionExactCliTest, TheExampleCablesReasonIsItsConductor)
{
    const CliResult result = Run({"--line=" + ExampleLinePath("cable.line").string(), "--exact"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("exact series not shown: it holds for constant properties and convection at a "
                              "constant coefficient, and the properties of copper change with temperature\n"),
              std::string::npos)
        << result.out;
}

} // namespace
