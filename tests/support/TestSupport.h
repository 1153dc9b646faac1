#pragma once
// Shared fixtures of the core tests: a recording sink, a pinned decimal
// symbol, a scratch folder, and file helpers.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/InputConditions.h"
#include "run/InputChecks.h"
#include "run/RunSequence.h"
#include "tests/support/RecordingSink.h"

// Records messages, pins the decimal symbol to '.', and provides a fresh
// folder that is removed afterwards.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path Scratch(const std::string& name) const { return folder_ / name; }

    RecordingSink sink;

private:
    std::filesystem::path folder_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
// The CR LF lines of a file, failing the test when bytes follow the last one.
std::vector<std::string> SplitCrLfLines(const std::string& bytes);

// The window's defaults with '.' and the given file name.
TFieldTexts DefaultTexts(const std::string& saveFileName);
TInputConditions DefaultConditions(const std::string& saveFileName);

// A run as the window makes it: the run, which must show nothing itself,
// then its messages through the sink, then the completion step (counted in
// completions when given) after a run that completed.
RunOutcome RunAsTheWindowDoes(TInputConditions& conditions, const TFieldTexts& texts, int* completions = nullptr);

// Names parameterised cases by their name field.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& testCase) const
    {
        return testCase.param.name;
    }
};

// The fields of one CSV line, read as a spreadsheet reads them: a quoted
// field ends at a lone quote, and a doubled quote inside it is one quote.
// A stray quote fails the test.
std::vector<std::string> CsvFields(const std::string& line);
