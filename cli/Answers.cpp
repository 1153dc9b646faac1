/*
 * Reads the answer options into an Answers and carries them out before or after the tool's run.
 * AnswerInsteadOfRun answers a sweep or a speed search in place of the run, refuses a target
 * outside the range, or returns nothing so that the run goes ahead; AnswerAfterRun marches the
 * same conditions again and prints the exact comparison and the target crossings. Each of the two
 * reads the options anew through ReadAnswers. A sweep hands its combinations to RunSweep, writes
 * each delivered line through SweepPrinter, draws a ProgressBar on standard error, and stops early
 * when SIGINT sets interruptRequested.
 */
#include "cli/Answers.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <QCommandLineOption>
#include <QStringList>

#include "calc/ExactSolution.h"
#include "calc/March.h"
#include "calc/SpeedSearch.h"
#include "calc/Target.h"
#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"
#include "run/AnswerText.h"
#include "run/Sweep.h"

namespace {

// The inputs a sweep can vary, by the names of their options.
struct SweepName {
    int field;
    const char* name;
};

// The names here must equal the inputs' own option names: ReadAnswers refuses a sweep whose input
// is also set through parser.isSet of this name.
constexpr SweepName SweepNames[] = {
    {DensityField, "density"},
    {SpecificHeatField, "specific-heat"},
    {ConductivityField, "conductivity"},
    {DiameterField, "diameter"},
    {HeatTransferCoeffField, "heat-transfer-coefficient"},
    {LengthField, "length"},
    {SpeedField, "speed"},
    {OuterTemperatureField, "outer-temperature"},
    {InitialTemperatureField, "initial-temperature"},
    {IncrementField, "increment"},
    {LayersField, "layers"},
};

// One swept input: its field, its option name, and the values already written as field texts in
// the user's decimal symbol, in sweep order.
struct SweepSpecification {
    int field;
    std::string name;
    std::vector<std::string> texts;
};

// Filled by ReadAnswers. jobs stays 0 without --jobs and is passed to the sweep as its thread
// count; csv is set only when sweeping.
struct Answers {
    std::optional<double> target;
    TargetQuantity quantity = TargetQuantity::Mean;
    bool exact = false;
    bool solveSpeed = false;
    std::vector<SweepSpecification> sweeps;
    std::optional<std::string> csv;
    unsigned jobs = 0;
};

// Converts to the local 8-bit encoding for printing and for parsing.
std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// Flushes at once so each error shows as soon as it is written.
void PrintError(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// Does not flush; AnswerAfterRun flushes standard output at the end.
void Print(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

// Right-aligns by padding on the left and never cuts a longer text: Padded("axis", 9) gives five
// spaces then "axis".
std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Temperatures to two decimals; Figure gives four significant digits.
std::string Temperature(double value, char symbol) { return DecimalText(value, 2, symbol); }
std::string Figure(double value, char symbol) { return SignificantText(value, 4, symbol); }

// Four significant digits, rounded towards zero: a fastest speed shown must
// still reach the target.
std::string FigureRoundedDown(double value, char symbol)
{
    // Zero, negative, NaN and infinite values are shown unrounded through Figure.
    if (!(value > 0) || !std::isfinite(value))
        return Figure(value, symbol);
    // scale is the place value of the fourth significant digit: for 123.456, floor(log10) is 2,
    // scale 10^-1, 1234.56 floors to 1234, giving 123.4.
    const long double scale = std::pow(10.0L, std::floor(std::log10(static_cast<long double>(value))) - 3);
    // The factor keeps a value that is a four-digit figure up to rounding at that figure.
    return Figure(static_cast<double>(std::floor(value / scale * (1 + 1e-12L)) * scale), symbol);
}

// NAME=FROM:TO:COUNT or NAME=log:FROM:TO:COUNT; FROM and TO in the user's
// decimal notation like every other value.
std::optional<SweepSpecification> ReadSweep(const std::string& text, char symbol, std::string& error)
{
    // Without '=', there is no name to look up.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        error = "--sweep " + text + ": expected NAME=FROM:TO:COUNT";
        return std::nullopt;
    }
    const std::string name = text.substr(0, equals);
    // The names in SweepNames are distinct, so at most one matches.
    const SweepName* found = nullptr;
    for (const SweepName& candidate : SweepNames)
        if (name == candidate.name)
            found = &candidate;
    if (!found) {
        error = "--sweep " + text + ": NAME must be one of";
        for (const SweepName& candidate : SweepNames)
            error += std::string(" ") + candidate.name;
        return std::nullopt;
    }
    std::string range = text.substr(equals + 1);
    bool logarithmic = false;
    // rfind from position 0 only tests that the range starts with "log:".
    if (range.rfind("log:", 0) == 0) {
        logarithmic = true;
        range.erase(0, 4);
    }
    std::vector<std::string> parts;
    // Splits on every colon and keeps empty pieces, so a trailing colon adds a fourth, empty part
    // and fails the count below.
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
    // COUNT bounds one input's values; the product of all counts is checked again in Sweep.
    if (!count || *count < 1 || static_cast<std::size_t>(*count) > MaxSweepRuns) {
        error = "--sweep " + text + ": COUNT must be a whole number from 1 to " + std::to_string(MaxSweepRuns);
        return std::nullopt;
    }
    // Logarithmic spacing needs both ends above zero.
    if (logarithmic && !(*from > 0 && *to > 0)) {
        error = "--sweep " + text + ": log: spacing needs FROM and TO above zero";
        return std::nullopt;
    }
    // SweepValues spaces the numbers and SweepFieldTexts writes them back as field texts in the
    // user's symbol, to take the place of the base texts.
    return SweepSpecification{found->field, name,
                              SweepFieldTexts(found->field, SweepValues(*from, *to, *count, logarithmic), symbol)};
}

// Reads every answer option; on a usage error prints it and returns false.
bool ReadAnswers(const QCommandLineParser& parser, char symbol, Answers& answers)
{
    // Prints the reason and yields false, so each check is a single return.
    auto fail = [](const std::string& text) {
        PrintError(text);
        return false;
    };
    // The target is read first, so later checks for --target hold whatever the order on the
    // command line.
    if (parser.isSet("target")) {
        const std::string text = Local(parser.value("target"));
        answers.target = TextToReal(text, symbol);
        if (!answers.target)
            return fail("--target " + text + ": not a temperature written with the decimal symbol '" +
                        std::string(1, symbol) + "'");
    }
    // The name must equal one of the TargetQuantityName texts; a valid name without --target is
    // still refused.
    if (parser.isSet("of")) {
        const std::string text = Local(parser.value("of"));
        bool known = false;
        for (const TargetQuantity quantity : TargetQuantities)
            if (text == TargetQuantityName(quantity)) {
                answers.quantity = quantity;
                known = true;
            }
        if (!known)
            return fail("--of " + text + ": expected mean, axis or surface");
        if (!answers.target)
            return fail("--of needs --target");
    }
    answers.exact = parser.isSet("exact");
    // Only "speed" is accepted, and only with a target.
    if (parser.isSet("solve")) {
        const std::string text = Local(parser.value("solve"));
        if (text != "speed")
            return fail("--solve " + text + ": only speed can be solved for");
        if (!answers.target)
            return fail("--solve speed needs --target");
        answers.solveSpeed = true;
    }
    // Each --sweep is read in turn; a second sweep of the same input is refused, and so is a sweep
    // of an input whose own option is also given.
    for (const QString& value : parser.values("sweep")) {
        std::string error;
        std::optional<SweepSpecification> sweep = ReadSweep(Local(value), symbol, error);
        if (!sweep)
            return fail(error);
        for (const SweepSpecification& earlier : answers.sweeps)
            if (earlier.field == sweep->field)
                return fail("--sweep " + sweep->name + " is given twice");
        if (parser.isSet(QString::fromStdString(sweep->name)))
            return fail("--" + sweep->name + " and --sweep " + sweep->name + " both set the " + sweep->name);
        answers.sweeps.push_back(std::move(*sweep));
    }
    // Without a sweep, --csv is the table of the run (the export's option).
    if (parser.isSet("csv") && !answers.sweeps.empty()) {
        answers.csv = Local(parser.value("csv"));
        if (answers.csv->empty())
            return fail("--csv needs a file name, or - for standard output");
    }
    // --jobs takes 1 to 1024 and needs a sweep, which is already read by this point.
    if (parser.isSet("jobs")) {
        const std::string text = Local(parser.value("jobs"));
        const std::optional<std::int32_t> jobs = TextToInteger(text);
        if (!jobs || *jobs < 1 || *jobs > 1024)
            return fail("--jobs " + text + ": expected a whole number from 1 to 1024");
        if (answers.sweeps.empty())
            return fail("--jobs needs --sweep");
        answers.jobs = static_cast<unsigned>(*jobs);
    }
    // A sweep replaces the run, so it goes with neither the speed search nor the exact table.
    if (!answers.sweeps.empty() && answers.solveSpeed)
        return fail("--solve speed and --sweep cannot be combined");
    if (!answers.sweeps.empty() && answers.exact)
        return fail("--exact and --sweep cannot be combined");
    return true;
}

std::string Described(TargetQuantity quantity)
{
    return std::string("the ") + TargetQuantityName(quantity);
}

std::string CrossingText(const TTargetCrossing& crossing, char symbol)
{
    return "z = " + Figure(crossing.Z, symbol) + " cm, t = " + Figure(crossing.Time, symbol) + " s";
}

// ---- the speed search

int SolveSpeed(const Answers& answers, const TInputConditions& c, char symbol)
{
    // ReadAnswers accepts --solve speed only with --target, so the target is set here.
    const double target = *answers.target;
    const std::string quantity = Described(answers.quantity);
    const std::string goal = quantity + " reaches " + Figure(target, symbol) + " C within " +
                             Figure(c.Length, symbol) + " cm";
    const TSpeedSearch search = FindFastestSpeed(c, answers.quantity, target);
    switch (search.Outcome) {
    case SpeedSearchOutcome::Found:
        // Rounded towards zero so that the speed printed still reaches the target.
        Print("Fastest line speed at which " + goal + ": " + FigureRoundedDown(search.Speed, symbol) + " m/min");
        Print("  march: " + std::to_string(search.Runs) + " runs, bisected to 0.1 %; at " +
              ShortestText(search.Speed, symbol) + " m/min it reaches the target at " +
              CrossingText(search.CrossingAtSpeed, symbol) + ", at " + ShortestText(search.FasterSpeed, symbol) +
              " m/min not within the length");
        break;
    case SpeedSearchOutcome::ReachedAtEverySpeed:
        Print("At every speed tried " + goal + ": up to " + Figure(search.Speed, symbol) + " m/min (" +
              std::to_string(search.Runs) + " runs)");
        break;
    case SpeedSearchOutcome::NeverReached:
        Print("At no speed tried " + goal + ": down to " + Figure(search.FasterSpeed, symbol) + " m/min (" +
              std::to_string(search.Runs) + " runs)");
        break;
    }
    TExactSolution exact(c);
    bool converged = true;
    const std::optional<double> exactSpeed = exact.FastestSpeed(answers.quantity, target, &converged);
    // Four cases: an exact speed, an unsettled series, a target equal to the starting temperature
    // (every speed), or a target only approached.
    if (exactSpeed)
        Print("  exact solution: " + Figure(*exactSpeed, symbol) + " m/min");
    else if (!converged)
        Print("  exact solution: not available (the series does not settle so close to z = 0)");
    else if (target == c.InitialTemperature)
        Print("  exact solution: every speed (the bar starts at the target)");
    else
        Print("  exact solution: no finite speed (the target is only approached, never reached)");
    return Success;
}

// ---- sweeps

std::atomic<bool> interruptRequested{false};

// The handler only stores to the atomic flag, which RunSweep is handed to check.
extern "C" void RequestInterrupt(int) { interruptRequested.store(true); }

// Draws on standard error only when it is a terminal, first one second after the start and then at
// most every 100 ms.
class ProgressBar {
public:
    explicit ProgressBar(std::size_t total)
        : total_(total), enabled_(::isatty(STDERR_FILENO) == 1),
          // Lines written to the same terminal would run into the bar.
          sharesTerminal_(enabled_ && ::isatty(STDOUT_FILENO) == 1), start_(std::chrono::steady_clock::now())
    {
    }
    void Show(std::size_t done)
    {
        if (!enabled_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - lastDrawn_ < std::chrono::milliseconds(100))
            return;
        lastDrawn_ = now;
        constexpr std::size_t width = 40;
        // done times width over total: 5 of 20 runs fill 10 of 40 cells; a total of 0 shows the
        // bar full.
        const std::size_t filled = total_ ? done * width / total_ : width;
        // The leading carriage return returns to the start of the line, so each draw overwrites
        // the last.
        const std::string bar = "\r[" + std::string(filled, '#') + std::string(width - filled, ' ') + "] " +
                                std::to_string(done) + "/" + std::to_string(total_) + " runs";
        std::fputs(bar.c_str(), stderr);
        std::fflush(stderr);
        drawn_ = true;
    }
    // Before a line to standard output.
    void MakeRoomForLine()
    {
        // Clears only when standard output is the same kind of terminal; with output redirected
        // the bar stays.
        if (sharesTerminal_)
            Clear();
    }
    void Clear()
    {
        if (drawn_) {
            // The escape sequence erases from the cursor to the line end, after the carriage
            // return.
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            drawn_ = false;
        }
    }

private:
    std::size_t total_;
    bool enabled_;
    bool sharesTerminal_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    // Starts at the clock's epoch, so the first draw after one second is never held back.
    std::chrono::steady_clock::time_point lastDrawn_{};
};

// A CSV field, quoted when it holds the separator, a quote or a line end.
std::string CsvField(const std::string& text, char separator)
{
    // a"b, holding a quote, becomes "a""b": doubled quotes inside surrounding quotes.
    if (text.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

class SweepPrinter {
public:
    // Keeps references to the request and the answers, which must outlive the printer. csv_ is set
    // for "-" too, so a CSV summary may go to standard output.
    SweepPrinter(const TSweepRequest& request, const Answers& answers, char symbol, std::FILE* out)
        : request_(request), answers_(answers), symbol_(symbol), out_(out), csv_(answers.csv.has_value()),
          // Where the comma is the decimal symbol, spreadsheets expect the semicolon between fields.
          separator_(symbol == ',' ? ';' : ',')
    {
        // Each sweep column is as wide as the longest of its name and its texts.
        for (const SweepSpecification& sweep : answers.sweeps) {
            std::size_t width = sweep.name.size();
            for (const std::string& text : sweep.texts)
                width = std::max(width, text.size());
            widths_.push_back(width);
        }
        if (answers.target)
            targetTitle_ = std::string(TargetQuantityName(answers.quantity)) + " reaches " +
                           Figure(*answers.target, symbol) + " C at z, cm";
    }

    // CSV columns are each swept name, axis, surface, mean, the target's column when a target is
    // given, and note last.
    void Header()
    {
        std::string line;
        if (csv_) {
            for (const SweepSpecification& sweep : answers_.sweeps)
                line += sweep.name + separator_;
            line += std::string("axis") + separator_ + "surface" + separator_ + "mean" + separator_;
            if (answers_.target)
                line += CsvField(targetTitle_, separator_) + separator_;
            line += "note";
        } else {
            for (std::size_t k = 0; k < answers_.sweeps.size(); ++k)
                line += (k ? "  " : "") + Padded(answers_.sweeps[k].name, widths_[k]);
            line += "  " + Padded("axis, C", TemperatureWidth) + "  " + Padded("surface, C", TemperatureWidth) + "  " +
                    Padded("mean, C", TemperatureWidth);
            if (answers_.target)
                line += "  " + targetTitle_;
        }
        Write(line);
    }

    void Line(std::size_t index, const TSweepLine& result)
    {
        // SweepPosition turns the run index into one position per swept input, to pick that run's
        // texts.
        const std::vector<std::size_t> position = SweepPosition(request_, index);
        std::string line;
        for (std::size_t k = 0; k < answers_.sweeps.size(); ++k) {
            const std::string& value = answers_.sweeps[k].texts[position[k]];
            if (csv_)
                line += CsvField(value, separator_) + separator_;
            else
                line += (k ? "  " : "") + Padded(value, widths_[k]);
        }
        // A refused run leaves the temperature and target columns empty and puts its message in
        // the note column, so CSV lines keep the header's count of fields.
        if (result.Refused) {
            if (csv_)
                line += std::string(answers_.target ? 4 : 3, separator_) + CsvField(result.Message, separator_);
            else
                line += "  " + result.Message;
            Write(line);
            return;
        }
        std::string target;
        std::string note;
        if (answers_.target) {
            if (!result.TargetInRange)
                note = "target outside the range";
            else if (!result.Crossing.Reached)
                note = "not reached within the length";
            else
                target = csv_ ? ShortestText(result.Crossing.Z, symbol_) : DecimalText(result.Crossing.Z, 2, symbol_);
        }
        if (csv_) {
            line += ShortestText(result.Axis, symbol_) + separator_ + ShortestText(result.Surface, symbol_) +
                    separator_ + ShortestText(result.Mean, symbol_) + separator_;
            if (answers_.target)
                line += target + separator_;
            line += CsvField(note, separator_);
        } else {
            line += "  " + Padded(Temperature(result.Axis, symbol_), TemperatureWidth) + "  " +
                    Padded(Temperature(result.Surface, symbol_), TemperatureWidth) + "  " +
                    Padded(Temperature(result.Mean, symbol_), TemperatureWidth);
            if (answers_.target)
                line += "  " + Padded(target.empty() ? note : target, targetTitle_.size());
        }
        Write(line);
    }

    bool Failed() const { return failed_; }
    int Error() const { return error_; }

private:
    static constexpr std::size_t TemperatureWidth = 10;

    // After the first failed write nothing more is written and errno is kept. Each line is flushed
    // so lines appear as they are delivered and a write error is caught at that line.
    void Write(const std::string& line)
    {
        if (failed_)
            return;
        if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF || std::fflush(out_) != 0) {
            failed_ = true;
            error_ = errno;
        }
    }

    const TSweepRequest& request_;
    const Answers& answers_;
    char symbol_;
    std::FILE* out_;
    bool csv_;
    char separator_;
    std::vector<std::size_t> widths_;
    std::string targetTitle_;
    bool failed_ = false;
    int error_ = 0;
};

// Builds the sweep request from the base texts and one axis per swept input. More than
// MaxSweepRuns combinations in all is a usage error.
int Sweep(const Answers& answers, const TFieldTexts& texts, char symbol)
{
    TSweepRequest request;
    request.Base = texts;
    for (const SweepSpecification& sweep : answers.sweeps)
        request.Axes.push_back({sweep.field, sweep.texts});
    request.Target = answers.target;
    request.Quantity = answers.quantity;
    request.Threads = answers.jobs;
    const std::size_t total = SweepSize(request);
    if (total > MaxSweepRuns) {
        PrintError("A sweep runs at most " + std::to_string(MaxSweepRuns) + " combinations");
        return UsageError;
    }

    std::FILE* out = stdout;
    // The unique_ptr closes the file on any early return.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, &std::fclose);
    const bool toFile = answers.csv && *answers.csv != "-";
    if (toFile) {
        file.reset(std::fopen(answers.csv->c_str(), "w"));
        if (!file) {
            PrintError("Can not create " + *answers.csv + ": " + std::strerror(errno));
            return FileFailure;
        }
        out = file.get();
    }

    SweepPrinter printer(request, answers, symbol, out);
    printer.Header();
    ProgressBar bar(total);
    // Cleared before each sweep so an earlier interrupt does not stop this one.
    interruptRequested.store(false);
    // SIGINT sets the flag only for the length of RunSweep, so Ctrl-C ends the sweep early with
    // the lines delivered so far.
    const auto previousHandler = std::signal(SIGINT, RequestInterrupt);
    const std::size_t delivered = RunSweep(
        request,
        [&](std::size_t index, const TSweepLine& line) {
            // The bar is cleared before each line so that the line does not run into it.
            bar.MakeRoomForLine();
            printer.Line(index, line);
        },
        [&](std::size_t done, std::size_t) { bar.Show(done); }, &interruptRequested);
    // If installing the handler failed, the default action is restored in place of SIG_ERR.
    std::signal(SIGINT, previousHandler == SIG_ERR ? SIG_DFL : previousHandler);
    bar.Clear();

    // The file is released before fclose so it is not closed twice, and fclose is checked because
    // buffered data may fail to write there.
    const bool closed = !toFile || std::fclose(file.release()) == 0;
    if (printer.Failed() || !closed) {
        PrintError("Can not write the sweep to " + (toFile ? *answers.csv : std::string("standard output")) + ": " +
                   std::strerror(printer.Failed() ? printer.Error() : errno));
        return FileFailure;
    }
    // Fewer lines delivered than combinations means the sweep was interrupted.
    if (delivered < total) {
        PrintError("Interrupted: " + std::to_string(delivered) + " of " + std::to_string(total) + " runs shown");
        return Interrupted;
    }
    // With the summary in a file, standard output gets one line saying where.
    if (toFile)
        Print("Sweep of " + std::to_string(total) + " runs written to " + *answers.csv);
    return Success;
}

// ---- after a single run

void PrintTargets(const Answers& answers, const TInputConditions& c, const TResultTable& table,
                  TExactSolution& exact, char symbol)
{
    const double target = *answers.target;
    const bool heating = c.InitialTemperature < c.OuterTemperature;
    Print("Target " + Figure(target, symbol) + " C, " + (heating ? "heating" : "cooling") + " from " +
          Figure(c.InitialTemperature, symbol) + " C in surroundings of " + Figure(c.OuterTemperature, symbol) +
          " C at " + Figure(c.Speed, symbol) + " m/min:");
    for (const TargetQuantity quantity : TargetQuantities) {
        const TTargetCrossing crossing = FindTargetCrossing(table, c, quantity, target);
        std::string line = "  " + std::string(TargetQuantityName(quantity)) + ":";
        line.resize(12, ' ');
        // A crossing not reached names the length it was sought within.
        line += crossing.Reached ? CrossingText(crossing, symbol)
                                 : "not reached within the length of " + Figure(c.Length, symbol) + " cm";
        if (answers.exact) {
            bool converged = true;
            // converged tells a crossing beyond the length apart from a series that did not
            // settle.
            const TTargetCrossing exactCrossing = exact.Crossing(quantity, target, &converged);
            line += exactCrossing.Reached ? "; exact solution: " + CrossingText(exactCrossing, symbol)
                    : converged           ? "; exact solution: not within the length"
                                          : "; exact solution: not available (the series does not settle so close "
                                            "to z = 0)";
        }
        Print(line);
    }
}

void PrintExact(const TInputConditions& c, const TResultTable& table, TExactSolution& exact, char symbol)
{
    // The comparison is computed here from the table and the shared exact solution.
    const TExactComparison comparison = CompareWithExact(table, c, exact);
    const int zDecimals = DecimalsForStep(c.Increment);
    std::size_t zWidth = 6;
    for (std::int32_t i = 1; i <= table.RowCount; ++i)
        zWidth = std::max(zWidth, DecimalText(table.Z[i], zDecimals, symbol).size());
    constexpr std::size_t width = 9;
    Print("Exact solution beside the march (Bi = h R / k = " + Figure(exact.Biot(), symbol) + "):");
    Print(Padded("z, cm", zWidth) + Padded("axis", width) + Padded("exact", width) + Padded("surface", width) +
          Padded("exact", width) + Padded("mean", width) + Padded("exact", width) + Padded("terms", 7));
    for (std::int32_t i = 1; i <= table.RowCount; ++i) {
        const TExactValues& values = comparison.Rows[static_cast<std::size_t>(i - 1)];
        auto exactText = [&](double value) {
            return Padded(values.Converged ? Temperature(value, symbol) : std::string("-"), width);
        };
        Print(Padded(DecimalText(table.Z[i], zDecimals, symbol), zWidth) +
              Padded(Temperature(table.T[i][1], symbol), width) + exactText(values.Axis) +
              Padded(Temperature(table.T[i][c.Layers + 1], symbol), width) + exactText(values.Surface) +
              Padded(Temperature(table.TAV[i], symbol), width) + exactText(values.Mean) +
              Padded(std::to_string(values.Terms), 7));
    }
    Print("Largest deviation of the march from the exact solution (march minus exact):");
    const struct {
        const char* name;
        const TLargestDeviation& deviation;
    } deviations[] = {{"axis   ", comparison.Axis}, {"surface", comparison.Surface}, {"mean   ", comparison.Mean}};
    for (const auto& [name, deviation] : deviations) {
        if (deviation.Row == 0) {
            Print(std::string("  ") + name + "  -");
            continue;
        }
        // Positive deviations get an explicit plus; negative ones carry their own minus.
        Print(std::string("  ") + name + "  " + (deviation.Deviation > 0 ? "+" : "") +
              Temperature(deviation.Deviation, symbol) + " C at z = " + DecimalText(deviation.Z, zDecimals, symbol) +
              " cm");
    }
    if (table.RowCount >= 2) {
        const TExactValues& first = comparison.Rows[1];
        const TExactValues& last = comparison.Rows.back();
        Print("The series took " + std::to_string(first.Terms) + (first.Terms == 1 ? " term" : " terms") +
              " at z = " + DecimalText(table.Z[2], zDecimals, symbol) + " cm and " + std::to_string(last.Terms) +
              " at z = " + DecimalText(table.Z[table.RowCount], zDecimals, symbol) +
              " cm: terms are added until the next cannot change a double.");
        Print("Term n falls off as exp(-lambda_n^2 a z / R^2) with lambda_n close to n pi, so near z = 0 it takes "
              "more.");
    }
    if (!comparison.Complete)
        Print("Rows marked - lie so close to z = 0 that the series did not settle within " +
              std::to_string(ExactSeriesMaxTerms) + " terms.");
}

} // namespace

// Options with a value name take a value; --exact is a plain switch. --csv is not added here: it
// is the export's option.
void AddAnswerOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        "target", "Target temperature, C: where the mean, the axis and the surface first reach it", "T"));
    parser.addOption(QCommandLineOption(
        "of", "The temperature that --solve and --sweep follow to the target: mean (default), axis or surface",
        "quantity"));
    parser.addOption(QCommandLineOption(
        "exact", "Also print the exact solution of the same model beside the march at every row, and with "
                 "--target its crossings"));
    parser.addOption(QCommandLineOption(
        "solve", "With --target: 'speed' finds the fastest line speed at which the --of temperature reaches the "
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

// Returns an exit code when an answer or a refusal takes the place of the run, and nothing when
// the run should go ahead.
std::optional<int> AnswerInsteadOfRun(const QCommandLineParser& parser, const TFieldTexts& texts)
{
    const char symbol = DecimalSymbol();
    Answers answers;
    if (!ReadAnswers(parser, symbol, answers))
        return UsageError;
    try {
        if (!answers.sweeps.empty()) {
            // A target outside the range of every combination is refused at
            // once; with a temperature swept, each line tells.
            TInputConditions base;
            // With an outer or initial temperature swept, no single base can be checked, and each
            // line reports the target itself.
            const bool temperaturesSwept = std::any_of(answers.sweeps.begin(), answers.sweeps.end(), [](const auto& s) {
                return s.field == OuterTemperatureField || s.field == InitialTemperatureField;
            });
            // Base texts that do not read skip this check and are left to the sweep's lines.
            if (answers.target && !temperaturesSwept && ReadConditions(base, texts, symbol) &&
                !TargetWithinRange(*answers.target, base)) {
                PrintError(TargetRefusalText(*answers.target, base, symbol));
                return InputRefused;
            }
            return Sweep(answers, texts, symbol);
        }
        if (answers.solveSpeed) {
            TInputConditions conditions;
            // Conditions that fail the checks refuse the search without a further message here.
            if (!CheckConditions(conditions, texts))
                return InputRefused;
            if (!TargetWithinRange(*answers.target, conditions)) {
                PrintError(TargetRefusalText(*answers.target, conditions, symbol));
                return InputRefused;
            }
            return SolveSpeed(answers, conditions, symbol);
        }
        if (answers.target) {
            // Refused before the run, so that no file is written for a
            // question that has no answer; unreadable texts are left to the run.
            TInputConditions conditions;
            if (ReadConditions(conditions, texts, symbol) && !TargetWithinRange(*answers.target, conditions)) {
                PrintError(TargetRefusalText(*answers.target, conditions, symbol));
                return InputRefused;
            }
        }
    } catch (...) {
        ReportCurrentException();
        return CalculationFault;
    }
    return std::nullopt;
}

// Reads the options again; with neither --target nor --exact it returns Success without marching.
int AnswerAfterRun(const QCommandLineParser& parser, const TInputConditions& conditions)
{
    const char symbol = DecimalSymbol();
    Answers answers;
    if (!ReadAnswers(parser, symbol, answers))
        return UsageError;
    if (!answers.target && !answers.exact)
        return Success;
    try {
        // The same march as the run's, so the same table: the file's run is
        // left exactly as it was.
        const auto table = std::make_unique<TResultTable>();
        MarchTable(conditions, *table);
        // One exact solution serves both the exact table and the exact crossings.
        TExactSolution exact(conditions);
        if (answers.exact)
            PrintExact(conditions, *table, exact, symbol);
        if (answers.target)
            PrintTargets(answers, conditions, *table, exact, symbol);
        // Flushes the answers before returning, since Print does not flush.
        std::fflush(stdout);
    } catch (...) {
        ReportCurrentException();
        return CalculationFault;
    }
    return Success;
}
