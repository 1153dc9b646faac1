#pragma once
// vorelda-cli run as a user runs it: a child process in a fresh scratch
// folder, with the environment deciding the locale (and, for pictures,
// whether there is a display).

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct CliResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Run's locale with no display and no Qt platform chosen: a tool that draws
// must pick a platform itself.
inline constexpr const char* NoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8";

std::string ReadText(const std::filesystem::path& path);

// The text as one shell word.
std::string Quoted(const std::string& text);

class CliHarness : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The locale variables are cleared first; environment then sets what the
    // case needs, and prefix goes before the tool (timeout, say).
    CliResult Run(const std::vector<std::string>& arguments, const std::string& environment = "LC_ALL=C.UTF-8",
                  const std::string& prefix = "");

    // A German locale compiled into the scratch folder, so that the tests do
    // not depend on the locales the machine has generated: the LOCPATH
    // setting, or nothing when the locale sources are missing.
    std::string CommaLocalePath();
    // The same with LC_ALL naming the locale.
    std::string CommaLocale();

    std::filesystem::path folder_;
};
