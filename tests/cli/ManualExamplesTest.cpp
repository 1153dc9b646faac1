// The worked examples of the README and the manual, run: every "$ command"
// of a console or text block must print what the block shows beneath it
// ("…" on a line of its own stands for any number of lines left out), so
// that the pages cannot drift from the tool.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliHarness.h"
#include "tests/support/TextLines.h"

namespace {

namespace fs = std::filesystem;

struct Example {
    std::string Page;
    std::string Command;
    std::vector<std::string> Shown;
};

const std::string Elided = "\xE2\x80\xA6"; // …

std::vector<Example> ExamplesOf(const fs::path& page)
{
    std::vector<Example> examples;
    std::ifstream in(page);
    std::string line;
    bool inBlock = false;
    bool runnable = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            runnable = !inBlock && (line == "```console" || line == "```text");
            inBlock = !inBlock;
            continue;
        }
        if (!inBlock || !runnable)
            continue;
        if (line.rfind("$ ", 0) == 0)
            examples.push_back({page.filename().string(), line.substr(2), {}});
        else if (!examples.empty())
            examples.back().Shown.push_back(line);
    }
    return examples;
}

std::vector<Example> AllExamples()
{
    const fs::path source = VORELDA_SOURCE;
    std::vector<Example> examples = ExamplesOf(source / "README.md");
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(source / "docs" / "manual"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    for (const fs::path& page : pages)
        for (Example& example : ExamplesOf(page))
            examples.push_back(std::move(example));
    return examples;
}

// Whether printed matches shown from the given lines on, "…" matching any run.
bool Matches(const std::vector<std::string>& shown, std::size_t s, const std::vector<std::string>& printed,
             std::size_t p)
{
    if (s == shown.size())
        return p == printed.size();
    if (shown[s] == Elided) {
        for (std::size_t skip = p; skip <= printed.size(); ++skip)
            if (Matches(shown, s + 1, printed, skip))
                return true;
        return false;
    }
    return p < printed.size() && printed[p] == shown[s] && Matches(shown, s + 1, printed, p + 1);
}

// The tool as the pages name it ("vorelda-cli" on the path, or as built in
// ./build), replaced by the one under test.
std::string WithTool(std::string command)
{
    for (const std::string name : {"./build/cli/vorelda-cli", "vorelda-cli"})
        if (command.rfind(name, 0) == 0)
            return Quoted(VORELDA_CLI) + command.substr(name.size());
    return command;
}

class ManualExamplesTest : public CliHarness {};

TEST_F(ManualExamplesTest, EveryCommandPrintsWhatItsPageShows)
{
    const std::vector<Example> examples = AllExamples();
    ASSERT_FALSE(examples.empty());
    // The example lines where the pages name them, in a scratch folder so
    // that a run's result file lands there.
    fs::create_directories(folder_ / "docs" / "lines");
    for (const auto& entry : fs::directory_iterator(fs::path(VORELDA_SOURCE) / "docs" / "lines"))
        fs::copy_file(entry.path(), folder_ / "docs" / "lines" / entry.path().filename());
    for (const Example& example : examples) {
        const std::string command = "cd " + Quoted(folder_.string()) + " && env -u LC_ALL -u LC_NUMERIC -u LANG " +
                                    "LC_ALL=C.UTF-8 bash -c " + Quoted(WithTool(example.Command) + " 2>&1") +
                                    " > printed.txt";
        std::system(command.c_str());
        // The pages show the result file written to /tmp/example.
        std::string text = ReadText(folder_ / "printed.txt");
        for (std::size_t at = 0; (at = text.find(folder_.string(), at)) != std::string::npos;)
            text.replace(at, folder_.string().size(), "/tmp/example");
        std::vector<std::string> printed = SplitLines(text, "\n");
        if (!printed.empty() && printed.back().empty())
            printed.pop_back();
        EXPECT_TRUE(Matches(example.Shown, 0, printed, 0))
            << example.Page << ": $ " << example.Command << "\nprinted:\n"
            << text;
    }
}

} // namespace
