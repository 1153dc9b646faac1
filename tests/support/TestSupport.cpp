/*
 * Backs the core tests with a fixture that pins the decimal symbol and makes a scratch folder per
 * test, file readers, the window's defaults, a run made in the window's order and a CSV field
 * reader.
 */
#include "tests/support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <unistd.h>

#include "platform/DecimalSymbol.h"
#include "tests/support/TextLines.h"

void CoreTest::SetUp()
{
    SetDecimalSymbol('.');
    std::random_device seed;
    // The process id and a random_device draw keep apart the folders of parallel test processes
    // and of successive tests.
    folder_ = std::filesystem::temp_directory_path() /
              ("vorelda-test-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(folder_);
}

void CoreTest::TearDown()
{
    // nullopt unpins the symbol; errors removing the folder are ignored so teardown never throws.
    SetDecimalSymbol(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Read in binary so CR LF stays as written; a file that cannot be opened gives an empty
    // string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitCrLfLines(const std::string& bytes)
{
    std::string rest;
    std::vector<std::string> lines = EndedLines(bytes, "\r\n", &rest);
    EXPECT_EQ(rest, "") << "bytes after the last CR LF";
    return lines;
}

TFieldTexts DefaultTexts(const std::string& saveFileName)
{
    TFieldTexts texts = DefaultFieldTexts('.');
    texts[SaveFileNameField] = saveFileName;
    return texts;
}

TInputConditions DefaultConditions(const std::string& saveFileName)
{
    TInputConditions c;
    c.Density = 1.05;
    c.SpecificHeat = 0.4;
    c.Conductivity = 0.00035;
    c.Diameter = 0.0142;
    c.HeatTransferCoeff = 0.0039;
    c.Length = 200.0;
    c.Speed = 66.0;
    c.OuterTemperature = 28.0;
    c.InitialTemperature = 190.0;
    c.Increment = 5.0;
    c.Layers = 10;
    c.SaveFileName = saveFileName;
    return c;
}

RunOutcome RunAsTheWindowDoes(TInputConditions& conditions, const TFieldTexts& texts, int* completions)
{
    TRunResult run;
    {
        // This sink replaces the fixture's during the run, so anything the run shows itself lands
        // here; once it is gone, ShowMessages reaches the fixture's sink again.
        const RecordingSink during;
        run = RunCalculation(conditions, texts);
        EXPECT_TRUE(during.messages.empty()) << "the run showed a message itself";
    }
    // A table must come back exactly when the run ended Completed or TableNotAppended.
    EXPECT_EQ(run.Table != nullptr,
              run.Outcome == RunOutcome::Completed || run.Outcome == RunOutcome::TableNotAppended);
    ShowMessages(run.Messages);
    if (run.Outcome == RunOutcome::Completed && completions)
        ++*completions;
    return run.Outcome;
}

std::vector<std::string> CsvFields(const std::string& line)
{
    // Starts with one empty field, so "" gives one field and "a," gives a and an empty one; a
    // quote opens quoting only at a field's start. Example: a,"b""c" gives a and b"c.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"')
                fields.back() += c;
            else if (i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else
                quoted = false;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else {
            EXPECT_NE(c, '"') << "a quote inside an unquoted field: " << line;
            fields.back() += c;
        }
    }
    EXPECT_FALSE(quoted) << "a quoted field left open: " << line;
    return fields;
}
