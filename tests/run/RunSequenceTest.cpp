/*
 * Drives whole runs through RunAsTheWindowDoes and checks each outcome against the messages the
 * fixture's sink records, the result file on disk and how often completion was signalled.
 * Completion is counted only for a completed run; refusals, file errors and calculation faults
 * leave it at zero.
 */
#include <stdexcept>
#include <string>

#include "platform/MessageSink.h"
#include "run/RunSequence.h"
#include "tests/support/TestSupport.h"

namespace {

class RunSequenceTest : public CoreTest {
protected:
    // Each run in a test passes the fixture's conditions and the same completion counter, so
    // counts add up across runs.
    RunOutcome Run(const TFieldTexts& texts) { return RunAsTheWindowDoes(conditions, texts, &completions); }
    TInputConditions conditions;
    int completions = 0;
};

TEST_F(RunSequenceTest, DefaultRunWritesTheWholeFileThenCompletes)
{
    const auto path = Scratch("result.txt");
    EXPECT_EQ(Run(DefaultTexts(path.string())), RunOutcome::Completed);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sink.messages.empty());
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(path));
    // Fourteen header lines and 41 rows, z from 0 to 200 cm in steps of 5.
    ASSERT_EQ(lines.size(), 14u + 41u);
    EXPECT_EQ(lines[14], "  0.0  190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0 190.0");
    // Row k lies at z = 5 k cm, a whole number: its field is that number, ".0",
    // set right in five characters ("  0.0", "  5.0", ..., "200.0").
    for (int row = 0; row < 41; ++row) {
        const std::string z = std::to_string(5 * row) + ".0";
        EXPECT_EQ(lines[14 + static_cast<std::size_t>(row)].substr(0, 5), std::string(5 - z.size(), ' ') + z);
    }
}

TEST_F(RunSequenceTest, RefusedRunWritesNothingAndDoesNotComplete)
{
    const auto path = Scratch("result.txt");
    TFieldTexts texts = DefaultTexts(path.string());
    texts[LayersField] = "2";
    EXPECT_EQ(Run(texts), RunOutcome::Refused);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Value of Number of Layers is not correct"});
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(completions, 0);
}

TEST_F(RunSequenceTest, UncreatableFileEndsTheRunAfterItsMessage)
{
    // The directory missing under the scratch area makes the file uncreatable; the outcome is a
    // plain message, not an error report.
    EXPECT_EQ(Run(DefaultTexts(Scratch("missing/result.txt").string())), RunOutcome::FileNotCreated);
    EXPECT_EQ(sink.messages, (std::vector<RecordedMessage>{{RecordedMessage::Message, "File can not open!"}}));
    EXPECT_EQ(completions, 0);
}

TEST_F(RunSequenceTest, FaultIsReportedAndTheFileKeepsTheHeader)
{
    const auto path = Scratch("result.txt");
    TFieldTexts texts = DefaultTexts(path.string());
    // A diameter this small drives a division by zero in the calculation, after the 14 header
    // lines were already written.
    texts[DiameterField] = "1e-323";
    EXPECT_EQ(Run(texts), RunOutcome::CalculationFault);
    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{RecordedMessage::ErrorReport, "Floating point division by zero"}}));
    EXPECT_EQ(SplitCrLfLines(ReadFileBytes(path)).size(), 14u);
    EXPECT_EQ(completions, 0);
}

TEST_F(RunSequenceTest, FullDiskIsReportedWithTheFileAndReason)
{
    // /dev/full accepts the open but fails every write with ENOSPC, whose text the report carries
    // alongside the path.
    EXPECT_EQ(Run(DefaultTexts("/dev/full")), RunOutcome::WriteFailed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, RecordedMessage::ErrorReport);
    EXPECT_NE(sink.messages[0].text.find("/dev/full"), std::string::npos);
    EXPECT_NE(sink.messages[0].text.find("No space left on device"), std::string::npos);
    EXPECT_EQ(completions, 0);
}

TEST_F(RunSequenceTest, ARunAfterAFaultWorks)
{
    const auto path = Scratch("result.txt");
    TFieldTexts texts = DefaultTexts(path.string());
    // The overflow fault must leave nothing that spoils the next run: the second run completes,
    // adds no message and rewrites the file to its full 55 lines.
    texts[SpeedField] = "1.7e308";
    EXPECT_EQ(Run(texts), RunOutcome::CalculationFault);
    EXPECT_EQ(Run(DefaultTexts(path.string())), RunOutcome::Completed);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Floating point overflow"});
    EXPECT_EQ(SplitCrLfLines(ReadFileBytes(path)).size(), 55u);
}

// The one guard that keeps an exception out of an event loop.
TEST_F(RunSequenceTest, GuardReportsWhatEscapesWithOneFallbackText)
{
    // True when nothing escapes; a std::exception is reported by its text and anything else as
    // Unknown error, each returning false.
    EXPECT_TRUE(RunReportingErrors([] {}));
    EXPECT_FALSE(RunReportingErrors([] { throw std::runtime_error("Disk gone"); }));
    EXPECT_FALSE(RunReportingErrors([] { throw 42; }));
    EXPECT_EQ(sink.messages, (std::vector<RecordedMessage>{{RecordedMessage::ErrorReport, "Disk gone"},
                                                           {RecordedMessage::ErrorReport, "Unknown error"}}));
}

} // namespace
