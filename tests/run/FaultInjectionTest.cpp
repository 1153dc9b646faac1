// Bad luck and bad input end to end through the run sequence: every case
// gives its exact messages, leaves no descriptor open, leaves the file with
// what was written before the failure and nothing else, and the next run in
// the same process completes.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <unistd.h>

#include "calc/March.h"
#include "platform/FloatingPoint.h"
#include "platform/TextFile.h"
#include "report/ResultFile.h"
#include "run/Calculate.h"
#include "run/RunSequence.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ProcessProbes.h"

namespace fs = std::filesystem;

namespace {

// Replaces every occurrence of placeholder in text with by and returns the changed copy;
// Replace("to \"<name>\"", "<name>", "/tmp/r.txt") gives "to \"/tmp/r.txt\"".
std::string Replace(std::string text, const std::string& placeholder, const std::string& by)
{
    // The next search starts at at + by.size(), just past the inserted text, so a name that itself
    // contains "<name>" is not replaced again.
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + by.size()))
        text.replace(at, placeholder.size(), by);
    return text;
}

// Declared ahead because FaultCase's callbacks take the fixture by reference, while the fixture
// needs FaultCase complete as its parameter type.
class FaultInjectionTest;

// What reaches the result file's place on disk.
enum class Leaves {
    NothingNew, // no file created or changed anywhere under the scratch folder
    Lines,      // only the result file, holding exactly the first keptLines lines
    Device,     // a device: nothing to inspect
};

// One row of FaultCases, filled by aggregate initialisation in member order; keptLines, beforeRun
// and afterRun come last and have defaults, so most rows stop after leaves.
struct FaultCase {
    const char* name;
    // Prepares the disk and returns the file name as typed.
    std::function<std::string(FaultInjectionTest&)> prepare;
    // Field texts that differ from the window's defaults.
    std::vector<std::pair<FieldIndex, std::string>> fields;
    // What RunAsTheWindowDoes must return; Completed also requires exactly one completion to be
    // counted.
    RunOutcome outcome;
    // "<name>" stands for the file name as typed.
    std::vector<RecordedMessage> messages;
    Leaves leaves;
    // CR LF lines the result file must hold; the header block counts 14 and the default run's
    // table 41, so 14 alone means only the header was kept.
    std::size_t keptLines = 0;
    // Around the run only (a resource limit, a changed folder).
    std::function<void(FaultInjectionTest&)> beforeRun = {};
    std::function<void(FaultInjectionTest&)> afterRun = {};
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

// State shared across one case: headerSize passes from a case's prepare to its beforeRun,
// conditions is filled by the faulty run and reused by the reference and the next run, and the
// size limit and saved folder are undone in TearDown.
class FaultInjectionTest : public CoreTest, public ::testing::WithParamInterface<FaultCase> {
public:
    fs::path Root() const { return Scratch(""); }
    fs::path At(const std::string& name) const { return Scratch(name); }

    // Bytes of the header block with the window's defaults.
    std::uintmax_t DefaultHeaderSize()
    {
        // Writes the default header to a throwaway file and measures it, so the limit can be
        // placed an exact number of rows past the header; the probe is removed again.
        const fs::path probe = Scratch("probe.txt");
        EXPECT_TRUE(WriteHeader(DefaultConditions(probe.string())));
        const std::uintmax_t size = fs::file_size(probe);
        fs::remove(probe);
        return size;
    }

    // The nearest a process can come to a disk that fills up mid-file.
    void LimitFileSize(std::uintmax_t bytes) { fileSizeLimit.emplace(bytes); }
    // TearDown calls this as well, so the limit object never outlives a case, even one that
    // stopped at an ASSERT.
    void RestoreFileSize() { fileSizeLimit.reset(); }

    // Saves the working folder first so LeaveFolder can go back; a relative file name such as
    // "result.txt" resolves against the folder entered here.
    void EnterFolder(const fs::path& folder)
    {
        savedFolder = fs::current_path();
        fs::current_path(folder);
    }
    void LeaveFolder()
    {
        // An empty saved path means no folder was entered or it was already left, so afterRun and
        // TearDown may both call this.
        if (!savedFolder.empty())
            fs::current_path(savedFolder);
        savedFolder.clear();
    }

    // Zero unless a case's prepare sets it; public so the lambdas in FaultCases can write and read
    // it.
    std::uintmax_t headerSize = 0;

protected:
    void TearDown() override
    {
        RestoreFileSize();
        LeaveFolder();
        CoreTest::TearDown();
    }

    TInputConditions conditions;

private:
    std::optional<FileSizeLimit> fileSizeLimit;
    fs::path savedFolder;
};

const std::vector<RecordedMessage> CannotOpen = {{RecordedMessage::Message, "File can not open!"}};

std::vector<RecordedMessage> Report(const std::string& text) { return {{RecordedMessage::ErrorReport, text}}; }

// Bytes of one table row: 78 characters and the CR LF ending.
constexpr std::uintmax_t RowBytes = 78 + 2;
// With the limit at headerSize + 3 × 80 bytes the header and three rows fit and the fourth row's
// write fails, leaving 14 + 3 lines.
constexpr std::size_t RowsBeforeTheDiskFills = 3;

const FaultCase FaultCases[] = {
    {"FullDiskDuringTheHeader",
     [](FaultInjectionTest&) { return std::string("/dev/full"); },
     {},
     RunOutcome::WriteFailed,
     Report("Cannot write to the file \"/dev/full\": No space left on device"),
     Leaves::Device},
    {"DiskFillsDuringTheTable",
     [](FaultInjectionTest& test) {
         // Measured here because beforeRun needs it to place the limit.
         test.headerSize = test.DefaultHeaderSize();
         return test.At("result.txt").string();
     },
     {},
     RunOutcome::WriteFailed,
     Report("Cannot write to the file \"<name>\": File too large"),
     Leaves::Lines,
     14 + RowsBeforeTheDiskFills,
     [](FaultInjectionTest& test) { test.LimitFileSize(test.headerSize + RowsBeforeTheDiskFills * RowBytes); },
     [](FaultInjectionTest& test) { test.RestoreFileSize(); }},
    {"FolderOfThatName",
     [](FaultInjectionTest& test) {
         // A folder already holds the chosen name, so the file cannot be opened for writing and
         // the folder must stay as it was.
         fs::create_directory(test.At("result.txt"));
         return test.At("result.txt").string();
     },
     {},
     RunOutcome::FileNotCreated,
     CannotOpen,
     Leaves::NothingNew},
    {"PathUnderARegularFile",
     [](FaultInjectionTest& test) {
         // A regular file serves as a path component; it exists before the tree snapshot, so any
         // change to it counts against the run.
         std::ofstream(test.At("plain.txt"), std::ios::binary) << "keep\r\n";
         return (test.At("plain.txt") / "result.txt").string();
     },
     {},
     RunOutcome::FileNotCreated,
     CannotOpen,
     Leaves::NothingNew},
    {"FolderThatDoesNotExist",
     [](FaultInjectionTest& test) { return (test.At("missing") / "result.txt").string(); },
     {},
     RunOutcome::FileNotCreated,
     CannotOpen,
     Leaves::NothingNew},
    {"FolderRemovedAfterItWasChosen",
     [](FaultInjectionTest& test) {
         // Only the folder is made here; the relative name is resolved when the run opens the
         // file, by then inside a working folder that no longer exists.
         fs::create_directory(test.At("chosen"));
         return std::string("result.txt");
     },
     {},
     RunOutcome::FileNotCreated,
     CannotOpen,
     Leaves::NothingNew,
     0,
     [](FaultInjectionTest& test) {
         // Entered first and then removed, so the process keeps a working folder that is gone from
         // disk; both happen before the tree snapshot, which lacks "chosen" on both sides.
         test.EnterFolder(test.At("chosen"));
         fs::remove(test.At("chosen"));
     },
     [](FaultInjectionTest& test) { test.LeaveFolder(); }},
    {"NameOf300Characters",
     [](FaultInjectionTest& test) { return test.At(std::string(300, 'n')).string(); },
     {},
     RunOutcome::FileNotCreated,
     CannotOpen,
     Leaves::NothingNew},
    {"FullPathBeyond4096Bytes",
     [](FaultInjectionTest& test) {
         // Appends "/folder" until the path is longer than 4200 bytes, past 4096; none of these
         // folders is created.
         std::string path = test.Root().string();
         while (path.size() <= 4200)
             path += "/folder";
         return path + "/result.txt";
     },
     {},
     RunOutcome::FileNotCreated,
     CannotOpen,
     Leaves::NothingNew},
    {"NameWithBlanksInsideAndAround",
     [](FaultInjectionTest& test) { return test.At(" result file .txt ").string(); },
     {},
     RunOutcome::Completed,
     {},
     Leaves::Lines,
     14 + 41},
    {"NameWithNonAsciiCharacters",
     [](FaultInjectionTest& test) {
         return test.At("Ergebnis \xC3\x84\xC3\xB6\xC3\xBC \xE7\xB5\x90\xE6\x9E\x9C \xE2\x84\x83.txt").string();
     },
     {},
     RunOutcome::Completed,
     {},
     Leaves::Lines,
     14 + 41},
    {"DivisionByZeroInTheMarch",
     [](FaultInjectionTest& test) { return test.At("result.txt").string(); },
     {{DiameterField, "1e-323"}},
     RunOutcome::CalculationFault,
     Report("Floating point division by zero"),
     Leaves::Lines,
     14},
    {"OverflowInTheMarch",
     [](FaultInjectionTest& test) { return test.At("result.txt").string(); },
     {{SpeedField, "1.7e308"}},
     RunOutcome::CalculationFault,
     Report("Floating point overflow"),
     Leaves::Lines,
     14},
    {"InvalidOperationInTheMarch",
     [](FaultInjectionTest& test) { return test.At("result.txt").string(); },
     {{DensityField, "1e308"},
      {SpecificHeatField, "1e308"},
      {SpeedField, "1e308"},
      {ConductivityField, "1e-300"},
      {DiameterField, "1e-323"}},
     RunOutcome::CalculationFault,
     Report("Invalid floating point operation"),
     Leaves::Lines,
     14},
};

// Per case: prepare the disk, override field texts, run as the window does between snapshots of
// the tree and the open descriptors, check outcome, messages and what stays on disk, then show a
// default run in the same process still completes.
TEST_P(FaultInjectionTest, ReportsKeepsWhatWasWrittenAndTheNextRunWorks)
{
    const FaultCase& fault = GetParam();
    const std::string name = fault.prepare(*this);
    TFieldTexts texts = DefaultTexts(name);
    for (const auto& [field, text] : fault.fields)
        texts[static_cast<std::size_t>(field)] = text;

    // beforeRun comes before both snapshots, so its own changes, such as removing the chosen
    // folder, are not counted against the run.
    if (fault.beforeRun)
        fault.beforeRun(*this);
    const auto treeBefore = FolderTree(Root());
    const auto descriptorsBefore = OpenDescriptors();
    int completions = 0;
    const RunOutcome outcome = RunAsTheWindowDoes(conditions, texts, &completions);
    // Taken before afterRun, so restoring the limit or the folder cannot affect the count.
    const auto descriptorsAfter = OpenDescriptors();
    if (fault.afterRun)
        fault.afterRun(*this);

    EXPECT_EQ(outcome, fault.outcome);
    std::vector<RecordedMessage> expected = fault.messages;
    for (auto& message : expected)
        message.text = Replace(message.text, "<name>", name);
    EXPECT_EQ(sink.messages, expected);
    EXPECT_EQ(completions, outcome == RunOutcome::Completed ? 1 : 0);
    EXPECT_EQ(descriptorsAfter, descriptorsBefore) << "a descriptor was left open or closed";

    auto treeAfter = FolderTree(Root());
    if (fault.leaves == Leaves::Lines) {
        const fs::path path = At(name);
        ASSERT_TRUE(fs::is_regular_file(path));
        // The entry bears exactly the name as typed, blanks and all.
        EXPECT_EQ(treeAfter.count(path.filename().string()), 1u);
        // What a clean run writes for the same values, up to where this run stopped.
        TInputConditions reference = conditions;
        reference.SaveFileName = At("reference.txt").string();
        ASSERT_TRUE(WriteHeader(reference));
        // The march cases throw here as well; the fault is swallowed because only the bytes
        // written before it matter for the comparison.
        try {
            Calculate(reference);
        } catch (const FloatingPointFault&) {}
        EXPECT_EQ(ReadFileBytes(path), FirstLines(ReadFileBytes(reference.SaveFileName), fault.keptLines));
        EXPECT_EQ(SplitCrLfLines(ReadFileBytes(path)).size(), fault.keptLines);
        fs::remove(reference.SaveFileName);
        treeAfter.erase(path.filename().string());
        treeAfter.erase("reference.txt");
    }
    auto treeExpected = treeBefore;
    // Erasing an absent key does nothing, so this also holds when prepare made no entry under that
    // name.
    if (fault.leaves == Leaves::Lines)
        treeExpected.erase(At(name).filename().string());
    EXPECT_EQ(treeAfter, treeExpected) << "the run changed something else on disk";

    // The next run uses default texts and a fresh file; it must give no message and write the full
    // default file of 14 + 41 lines.
    sink.messages.clear();
    const fs::path next = At("next.txt");
    EXPECT_EQ(RunAsTheWindowDoes(conditions, DefaultTexts(next.string()), &completions), RunOutcome::Completed);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(SplitCrLfLines(ReadFileBytes(next)).size(), 14u + 41u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultInjectionTest, ::testing::ValuesIn(FaultCases), CaseName());

// The run sequence cannot reach a full device for the table alone, since the
// header goes to the same name first; the writer and the march can.
class FullDiskDuringTheTable : public CoreTest {};

// MarchTable fills the table first; then WriteResults and Calculate each write to /dev/full, must
// throw InOutError with the device's reason and must leave the descriptors as they were.
TEST_F(FullDiskDuringTheTable, WriterAndMarchRaiseTheReasonAndCloseTheFile)
{
    const TInputConditions c = DefaultConditions("/dev/full");
    TResultTable table;
    MarchTable(c, table);
    const std::string reason = "Cannot write to the file \"/dev/full\": No space left on device";
    const auto before = OpenDescriptors();
    const std::function<void()> writes[] = {
        [&] { WriteResults(c.SaveFileName, table.Z, table.T, table.TAV, table.RowCount, c.Layers); },
        [&] { Calculate(c); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "the write to a full device succeeded";
        } catch (const InOutError& error) {
            EXPECT_EQ(std::string(error.what()), reason);
        }
        EXPECT_EQ(OpenDescriptors(), before);
    }
    // The writers throw and leave telling the user to their caller, so nothing reaches the sink.
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
