// vorelda-cli --line on a hollow and a layered section: the table and the
// answers by each named temperature, --of for --target, --solve and
// --sweep by any of them, a name the line does not have refused with those
// it has, and the re-heat of a quenched pipe's outer wall.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/TextLines.h"

namespace {

namespace fs = std::filesystem;

// True when part occurs anywhere in text; an empty part always counts as found.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A small cable, its insulation held off the copper by a contact conductance.
const char* const CableText = R"([wire]
initial_temperature = "200 °C"
speed = "60 m/min"

[[layer]]
name = "conductor"
material = "copper"
outer_diameter = "2 mm"

[[layer]]
name = "insulation"
material = "XLPE"
thickness = "1 mm"
contact_conductance = 2000

[[layer]]
name = "jacket"
material = "PVC"
thickness = "0.3 mm"

[[zone]]
name = "water"
length = "10 m"
heat_transfer_coefficient = 500
ambient_temperature = 20

[solver]
tolerance = 0.05
)";

// A quenched pipe's wall, bore insulated: 300 s in a tank, then air.
const char* const PipeText = R"([wire]
diameter = "110 mm"
bore = "80 mm"
initial_temperature = "200 °C"
speed = "1 m/s"

[material]
density = 950
specific_heat = 2000
conductivity = 0.4

[[zone]]
name = "tank"
length = "300 m"
heat_transfer_coefficient = 1000
ambient_temperature = 20

[[zone]]
name = "air"
length = "600 m"
heat_transfer_coefficient = 10
ambient_temperature = 30

[solver]
tolerance = 0.05
)";

// Runs the tool on line files that Write puts in the harness's scratch folder.
class NamedTemperaturesCliTest : public CliHarness {
protected:
    // Writes text byte for byte to folder_/name (binary mode, so no newline translation),
    // replacing any earlier file of that name, and returns the --line option that names it. The
    // stream is a temporary that closes at the end of the statement, so the file is complete
    // before Run reads it.
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return "--line=" + (folder_ / name).string();
    }
};

TEST_F(NamedTemperaturesCliTest, TheTableAndTheCrossingsNameEveryTemperature)
{
    // The cable starts at 200 °C in water at 20 °C, so each temperature checked below crosses the
    // 150 °C target.
    const CliResult result = Run({Write("cable.toml", CableText), "--target=150"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out, "\n");
    ASSERT_FALSE(lines.empty());
    // Each title is found as a substring of the heading row, so their order is not pinned; the two
    // blanks before "mean (" keep "jacket mean (" from also passing for the whole-section mean.
    for (const char* title : {"axis (", "conductor/insulation (conductor side) (", "insulation/jacket (",
                              "jacket mean (", "  mean (", "error (K)"})
        EXPECT_TRUE(Contains(lines[0], title)) << title << " in " << lines[0];
    // Each crossing starts with a newline, so it must open a line of output and not sit inside
    // another line.
    for (const char* crossing : {"\nmean reaches 150 \u00B0C at z = ", "\naxis reaches 150 \u00B0C at z = ",
                                 "\nconductor/insulation (insulation side) reaches 150 \u00B0C at z = ",
                                 "\ninsulation mean reaches 150 \u00B0C at z = "})
        EXPECT_TRUE(Contains(result.out, crossing)) << crossing;
    EXPECT_TRUE(Contains(result.out, "s: axis ")) << "each zone's end by every name";
}

TEST_F(NamedTemperaturesCliTest, OfTakesEveryNameForTheSolveAndTheSweep)
{
    const std::string cable = Write("cable.toml", CableText);
    // An interface side, an interface, a layer mean and the axis, each put through both --solve
    // and --sweep.
    for (const char* name : {"conductor/insulation (insulation side)", "insulation/jacket", "jacket mean", "axis"}) {
        SCOPED_TRACE(name);
        const CliResult solve = Run({cable, "--target=60", std::string("--of=") + name, "--solve=length:water"});
        ASSERT_EQ(solve.exitCode, 0) << solve.err;
        // rfind at position 0 returning 0 means the solve's output begins with this sentence, with
        // the name quoted exactly as it was given to --of.
        EXPECT_EQ(solve.out.rfind(std::string("shortest zone 1 \"water\" for the ") + name + " to reach 60 \u00B0C", 0),
                  0u)
            << solve.out;
        const CliResult sweep = Run({cable, "--target=60", std::string("--of=") + name, "--sweep=wire.speed=50:70:2"});
        ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
        EXPECT_TRUE(Contains(sweep.out, std::string(name) + " reaches 60 \u00B0C at z (m), zone")) << sweep.out;
    }
}

TEST_F(NamedTemperaturesCliTest, ANameTheLineDoesNotHaveIsRefusedWithThoseItHas)
{
    // The hollow pipe has no axis. The cable's bare interface name is refused because only its two
    // sides are named. "Jacket mean" differs from a valid name only in case and is still refused.
    // A null Error checks only the start of the message.
    const struct {
        const char* File;
        const char* Text;
        const char* Name;
        const char* Error;
    } cases[] = {
        {"pipe.toml", PipeText, "axis", "--of axis: expected mean, bore or surface\n"},
        {"cable.toml", CableText, "conductor/insulation",
         "--of conductor/insulation: expected mean, axis, conductor/insulation (conductor side), "
         "conductor/insulation (insulation side), insulation/jacket, surface, conductor mean, insulation mean "
         "or jacket mean\n"},
        {"cable.toml", CableText, "Jacket mean", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliResult result = Run({Write(c.File, c.Text), "--target=60", std::string("--of=") + c.Name});
        // A refused --of ends the run with exit code 1 and puts the message on standard error.
        EXPECT_EQ(result.exitCode, 1);
        if (c.Error)
            EXPECT_EQ(result.err, c.Error);
        else
            EXPECT_TRUE(Contains(result.err, "--of Jacket mean: expected mean, axis")) << result.err;
    }
}

// At 1 m/s the 300 m tank gives 300 s of quench. The hollow pipe's columns are bore and surface,
// and the surface's re-heat is reported with its time and with the air zone, zone 2.
TEST_F(NamedTemperaturesCliTest, AQuenchedPipesOuterWallReheatsInTheAir)
{
    // No --target is given: the re-heat line is printed without one.
    const CliResult result = Run({Write("pipe.toml", PipeText)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "  bore (\u00B0C)  surface (\u00B0C)")) << result.out;
    EXPECT_TRUE(Contains(result.out, "\nsurface re-heats from ")) << result.out;
    EXPECT_TRUE(Contains(result.out, " s, in zone 2 \"air\"\n")) << result.out;
}

} // namespace
