/*
 * Declares and reads the command-line options that ask for answers beyond a plain run: a target
 * temperature, the quantity followed to it, the exact solution, a speed solve, sweeps and their
 * thread count. AddAnswerOptions registers them on a Qt parser. ReadAnswerOptions reads the parser
 * once it has processed the arguments, fills a TAnswerRequest and checks that the options fit
 * together. It returns nullopt with a single message in error at the first problem. ReadSweep
 * turns one --sweep value into its field, its name and the texts of its values.
 */
#include "cli/AnswerOptions.h"

#include <QCommandLineOption>
#include <QStringList>

#include "cli/Export.h"
#include "run/AnswerText.h"
#include "run/InputChecks.h"
#include "run/Sweep.h"

namespace {

// Converts to the local 8-bit encoding so option text can be compared with the std::string option
// names and parsed as numbers.
std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// NAME=FROM:TO:COUNT or NAME=log:FROM:TO:COUNT; FROM and TO in the user's
// decimal notation like every other value.
std::optional<TSweepOption> ReadSweep(const std::string& text, char symbol, std::string& error)
{
    // The first '=' splits the text, so NAME never contains '=' and any later '=' falls into the
    // range.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        error = "--sweep " + text + ": expected NAME=FROM:TO:COUNT";
        return std::nullopt;
    }
    const std::string name = text.substr(0, equals);
    const TInputField* found = nullptr;
    // The save-file name cannot be swept; the error lists every other option name, so it always
    // matches what is accepted.
    for (const TInputField& field : InputFields)
        if (field.Field != SaveFileNameField && name == field.Option)
            found = &field;
    if (!found) {
        error = "--sweep " + text + ": NAME must be one of";
        for (const TInputField& field : InputFields)
            if (field.Field != SaveFileNameField)
                error += std::string(" ") + field.Option;
        return std::nullopt;
    }
    std::string range = text.substr(equals + 1);
    bool logarithmic = false;
    // rfind from position 0 is a prefix test, true only when the range starts with "log:".
    if (range.rfind("log:", 0) == 0) {
        logarithmic = true;
        range.erase(0, 4);
    }
    std::vector<std::string> parts;
    // Splits on every colon and keeps empty pieces: "1::3" gives three parts, one of them empty,
    // and "1:2:3:4" gives four, which is refused below.
    for (std::size_t start = 0;;) {
        const std::size_t colon = range.find(':', start);
        parts.push_back(range.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() != 3) {
        error = "--sweep " + text + ": expected NAME=FROM:TO:COUNT or NAME=log:FROM:TO:COUNT";
        return std::nullopt;
    }
    const std::optional<double> from = TextToReal(parts[0], symbol);
    const std::optional<double> to = TextToReal(parts[1], symbol);
    const std::optional<std::int32_t> count = TextToInteger(parts[2]);
    if (!from || !to) {
        error = "--sweep " + text + ": FROM and TO must be numbers written with the decimal symbol '" +
                std::string(1, symbol) + "'";
        return std::nullopt;
    }
    // The cast runs only after count is known to be at least 1, so it never sees a negative value.
    if (!count || *count < 1 || static_cast<std::size_t>(*count) > MaxSweepRuns) {
        error = "--sweep " + text + ": COUNT must be a whole number from 1 to " + std::to_string(MaxSweepRuns);
        return std::nullopt;
    }
    // Even spacing in the logarithm needs both ends above zero.
    if (logarithmic && !(*from > 0 && *to > 0)) {
        error = "--sweep " + text + ": log: spacing needs FROM and TO above zero";
        return std::nullopt;
    }
    return TSweepOption{found->Field, name,
                        SweepFieldTexts(found->Field, SweepValues(*from, *to, *count, logarithmic), symbol)};
}

} // namespace

void AddAnswerOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        "target",
        "Target temperature, C: where the mean, the axis and the surface first reach it; with --line, the file's "
        "[answers] target when not given",
        "T"));
    parser.addOption(QCommandLineOption(
        "of", "The temperature that --solve and --sweep follow to the target: mean (default), axis or surface",
        "quantity"));
    parser.addOption(QCommandLineOption(
        "exact", "Also print the exact solution of the same model beside the march at every row, and with "
                 "--target its crossings"));
    parser.addOption(QCommandLineOption(
        "solve",
        "With --target: 'speed' finds the fastest line speed at which the --of temperature reaches the "
        "target within the length. Writes no result file",
        "speed"));
    parser.addOption(QCommandLineOption(
        "sweep",
        "Vary one input over COUNT values from FROM to TO, evenly spaced (NAME=FROM:TO:COUNT) or evenly in the "
        "logarithm (NAME=log:FROM:TO:COUNT); NAME is the option of any of the eleven inputs. Repeat for a grid. "
        "Prints one summary line per run; writes no result file",
        "NAME=FROM:TO:COUNT"));
    parser.addOption(QCommandLineOption("jobs", "With --sweep: threads to use (default one per core)", "N"));
}

std::optional<TAnswerRequest> ReadAnswerOptions(const QCommandLineParser& parser, char symbol, std::string& error)
{
    TAnswerRequest answers;
    // Setting the message and yielding nullopt in one place lets each check end the read with a
    // single return.
    auto fail = [&error](const std::string& text) {
        error = text;
        return std::nullopt;
    };
    if (parser.isSet("target")) {
        const std::string text = Local(parser.value("target"));
        answers.Target = TextToReal(text, symbol);
        if (!answers.Target)
            return fail("--target " + text + ": " + NotATemperatureText(symbol));
    }
    if (parser.isSet("of")) {
        const std::string text = Local(parser.value("of"));
        bool known = false;
        // Only the names that TargetQuantityName returns are accepted, so the option and the
        // printed names stay the same.
        for (const TargetQuantity quantity : TargetQuantities)
            if (text == TargetQuantityName(quantity)) {
                answers.Quantity = quantity;
                known = true;
            }
        if (!known)
            return fail("--of " + text + ": expected mean, axis or surface");
        // The quantity name is checked before the missing target, so a misspelt name is reported
        // first.
        if (!answers.Target)
            return fail("--of needs --target");
    }
    answers.Exact = parser.isSet("exact");
    if (parser.isSet("solve")) {
        const std::string text = Local(parser.value("solve"));
        if (text != "speed")
            return fail("--solve " + text + ": only speed can be solved for");
        if (!answers.Target)
            return fail("--solve speed needs --target");
        answers.SolveSpeed = true;
    }
    for (const QString& value : parser.values("sweep")) {
        // ReadSweep has already written its message into error, so nothing is added here.
        std::optional<TSweepOption> sweep = ReadSweep(Local(value), symbol, error);
        if (!sweep)
            return std::nullopt;
        // A field may be swept once only, and not also set by its own option, since both would
        // give it a value.
        for (const TSweepOption& earlier : answers.Sweeps)
            if (earlier.Field == sweep->Field)
                return fail("--sweep " + sweep->Name + " is given twice");
        if (parser.isSet(QString::fromStdString(sweep->Name)))
            return fail("--" + sweep->Name + " and --sweep " + sweep->Name + " both set the " + sweep->Name);
        answers.Sweeps.push_back(std::move(*sweep));
    }
    // Without a sweep, --csv is the table of the run (the export's option).
    if (parser.isSet("csv") && !answers.Sweeps.empty()) {
        answers.SweepCsv = Local(WithExtension(parser.value("csv"), "csv"));
        // A name that comes out empty is refused; '-' is accepted as standard output.
        if (answers.SweepCsv->empty())
            return fail("--csv needs a file name, or - for standard output");
    }
    if (parser.isSet("jobs")) {
        const std::string text = Local(parser.value("jobs"));
        const std::optional<std::int32_t> jobs = TextToInteger(text);
        if (!jobs || *jobs < 1 || *jobs > 1024)
            return fail("--jobs " + text + ": expected a whole number from 1 to 1024");
        // The range of N is checked before the need for --sweep, so a bad number is reported
        // first.
        if (answers.Sweeps.empty())
            return fail("--jobs needs --sweep");
        answers.Jobs = static_cast<unsigned>(*jobs);
    }
    // The combination checks come last, so any malformed option value is reported before a
    // conflict between options.
    if (!answers.Sweeps.empty() && answers.SolveSpeed)
        return fail("--solve speed and --sweep cannot be combined");
    if (!answers.Sweeps.empty() && answers.Exact)
        return fail("--exact and --sweep cannot be combined");
    return answers;
}
