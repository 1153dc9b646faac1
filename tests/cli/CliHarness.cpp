/*
 * Runs the command-line tool as a child through the shell and collects what it leaves behind.
 * SetUp makes a randomly named folder under the temp directory, and TearDown deletes it with its
 * contents. Run changes into that folder, clears the locale variables, and captures output in two
 * files that it reads and then removes.
 */
#include "tests/cli/CliHarness.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Example: it's becomes 'it'\''s', which closes the quote, adds an escaped quote and reopens.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void CliHarness::SetUp()
{
    folder_ = fs::temp_directory_path() / ("vorelda-cli-test-" + std::to_string(std::random_device()()));
    fs::create_directories(folder_);
}

void CliHarness::TearDown() { fs::remove_all(folder_); }

CliResult CliHarness::Run(const std::vector<std::string>& arguments, const std::string& environment,
                          const std::string& prefix)
{
    std::string command = "cd " + Quoted(folder_.string()) + " && env -u LC_ALL -u LC_NUMERIC -u LANG " + environment +
                          " " + prefix + " " + Quoted(VORELDA_CLI);
    for (const auto& argument : arguments)
        command += " " + Quoted(argument);
    command += " > stdout.bin 2> stderr.txt";
    const int status = std::system(command.c_str());
    // A child killed by a signal gives -1.
    CliResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(folder_ / "stdout.bin"),
                     ReadText(folder_ / "stderr.txt")};
    fs::remove(folder_ / "stdout.bin");
    fs::remove(folder_ / "stderr.txt");
    return result;
}

std::string CliHarness::CommaLocalePath()
{
    const fs::path locales = folder_ / "locales";
    fs::create_directories(locales);
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + Quoted((locales / "de_DE.UTF-8").string()) + " > /dev/null 2>&1";
    // localedef can fail with warnings yet still write the locale, so only a missing output file
    // counts as failure.
    if (std::system(command.c_str()) != 0 && !fs::exists(locales / "de_DE.UTF-8"))
        return {};
    return "LOCPATH=" + Quoted(locales.string());
}

std::string CliHarness::CommaLocale()
{
    const std::string path = CommaLocalePath();
    return path.empty() ? path : path + " LC_ALL=de_DE.UTF-8";
}
