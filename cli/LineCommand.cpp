/*
 * Answers questions about a line of zones described in a line file. AnswerLine refuses the
 * one-zone run's input options and reads the export options and the line file. ReadLineRequest
 * then gathers --target, --of, --exact, --solve, --sweep, --map and --jobs into a LineRequest,
 * refusing combinations that do not go together. AnswerLineRequest takes one of three paths: a
 * sweep over the given keys, a solve for the speed or a zone's length, or a single march with its
 * table, answers and exports. An exception from any path is caught in AnswerLine and turned into
 * the calculation-fault exit code.
 */
#include "cli/LineCommand.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/InputFields.h"
#include "cli/ExitCodes.h"
#include "cli/Export.h"
#include "cli/Printing.h"
#include "cli/SweepProgress.h"
#include "line/LineAnswers.h"
#include "line/LineKeys.h"
#include "line/LineMarch.h"
#include "platform/NumberText.h"
#include "plot/LineChart.h"
#include "plot/LineSweepCharts.h"
#include "report/LineCsv.h"
#include "report/LineFile.h"
#include "run/AnswerText.h"
#include "run/InputChecks.h"
#include "run/LineAnswerText.h"
#include "run/LineQuestion.h"
#include "run/LineSweep.h"
#include "run/ZoneEndHeatText.h"

namespace {

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

struct LineRequest {
    std::string File;
    TLine Line;
    // The line file's saved target converted to Celsius, replaced by --target when that is given.
    std::optional<double> Target;
    TLineQuantity Quantity = TLineQuantity::Mean;
    std::optional<TNamedKey> Named; // --of, any of the line's
    bool Exact = false;
    std::optional<TLineSolveRequest> Solve;
    std::vector<TLineSweepAxis> Sweeps;
    // Stays 0 without --jobs; ReadLineRequest otherwise only accepts 1 to 1024.
    unsigned Jobs = 0;
    TLineSweepMapping Mapping;                 // what the sweep's colour map shows
    // Set only by ReadMapping, for --map speed or length:ZONE; empty for the other maps.
    std::optional<TLineSolveRequest> PerPoint; // the solve at each point it asks for
};

// Names are tried first, so a zone literally named "2" wins over the second zone. Otherwise the
// text must be a whole number from 1 to the zone count and is returned from 0. With three zones,
// "3" gives 2, while "0", "4" and "2x" give nothing.
std::optional<int> ZoneNamed(const TLine& line, const std::string& name)
{
    for (std::size_t k = 0; k < line.Zones.size(); ++k)
        if (line.Zones[k].Name == name)
            return static_cast<int>(k);
    int number = 0;
    const auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (status == std::errc() && end == name.data() + name.size() && number >= 1 &&
        static_cast<std::size_t>(number) <= line.Zones.size())
        return number - 1;
    return std::nullopt;
}

// Example: zones "a" and "b" give "a", "b", each in double quotes and joined by ", ".
std::string ZoneNames(const TLine& line)
{
    std::string names;
    for (std::size_t k = 0; k < line.Zones.size(); ++k)
        names += (k ? ", \"" : "\"") + line.Zones[k].Name + "\"";
    return names;
}

// --map ANSWER after the sweeps are read: what the colour map of two keys
// shows; a speed or a length makes the sweep solve at each point.
bool ReadMapping(const std::string& text, const TExportRequest& exports, LineRequest& request, std::string& error)
{
    // Every refusal message starts with the --map text as given.
    auto fail = [&error, &text](const std::string& why) {
        error = "--map " + text + ": " + why;
        return false;
    };
    // Needs exactly two sweep keys, so ReadLineRequest calls this only after reading every
    // --sweep.
    if (request.Sweeps.size() != 2 || exports.plot.isEmpty())
        return fail("the colour map is drawn by --plot over two --sweep keys");
    // rfind(prefix, 0) == 0 is a prefix test. The zone after "end:" or "length:" is looked up
    // before the answer is chosen, so an unknown zone gets its own message.
    const bool zoneEnd = text.rfind("end:", 0) == 0;
    const bool length = text.rfind("length:", 0) == 0;
    std::optional<int> zone;
    if (zoneEnd || length) {
        const std::string name = text.substr(zoneEnd ? 4 : 7);
        zone = ZoneNamed(request.Line, name);
        if (!zone)
            return fail("no zone \"" + name + "\"; the zones are " + ZoneNames(request.Line) +
                        " (or their numbers from 1)");
    }
    if (text == "mean")
        request.Mapping = {TLineSweepAnswer::ExitMean, 0};
    else if (zoneEnd)
        request.Mapping = {TLineSweepAnswer::ZoneEndMean, *zone};
    else if (text == "target" || text == "speed" || length)
        request.Mapping = {text == "target" ? TLineSweepAnswer::TargetPosition : TLineSweepAnswer::Solved, 0};
    else
        return fail("expected mean, end:ZONE, target, speed or length:ZONE");
    if (request.Mapping.Answer == TLineSweepAnswer::TargetPosition ||
        request.Mapping.Answer == TLineSweepAnswer::Solved) {
        if (!request.Target)
            return fail("needs --target");
    }
    // The per-point solve copies the quantity and --of from the request, so --of has to be read
    // before --map.
    if (request.Mapping.Answer == TLineSweepAnswer::Solved) {
        TLineSolveRequest solve;
        solve.Unknown = length ? TLineUnknown::ZoneLength : TLineUnknown::Speed;
        solve.Zone = zone.value_or(0);
        solve.Quantity = request.Quantity;
        solve.Named = request.Named;
        solve.Target = *request.Target;
        request.PerPoint = solve;
    }
    return true;
}

// The unit bare FROM and TO were taken in, where it is not the number unit
// they used to be taken in.
void PrintBareUnits(const LineRequest& request)
{
    for (const TLineSweepAxis& axis : request.Sweeps)
        if (axis.BareUnit && axis.BareUnit != &NumberUnit(axis.Kind))
            PrintError("--sweep " + axis.Key + ": FROM and TO without a unit taken in " + axis.BareUnit->Spelling +
                       ", the unit " + request.File + " writes it in");
}

// The answer options in the line's terms; nothing, with the reason, on a
// usage error.
std::optional<LineRequest> ReadLineRequest(const QCommandLineParser& parser, const TExportRequest& exports, TLine line,
                                           const std::optional<TQuantity>& fileTarget, char symbol, std::string& error)
{
    LineRequest request;
    request.Line = std::move(line);
    // The target saved with the line, unless the command gives its own.
    if (fileTarget)
        request.Target = ValueIn(*fileTarget, Units::Celsius);
    auto fail = [&error](const std::string& text) {
        error = text;
        return std::nullopt;
    };
    if (parser.isSet("target")) {
        const std::string text = Local(parser.value("target"));
        // Read with the decimal symbol passed in, so "--target" follows the same number format as
        // the rest of the tool.
        request.Target = TextToReal(text, symbol);
        if (!request.Target)
            return fail("--target " + text + ": " + NotATemperatureText(symbol));
    }
    if (parser.isSet("of")) {
        const std::string text = Local(parser.value("of"));
        const std::optional<TNamedTemperature> named = FindNamedTemperature(request.Line, text);
        if (!named)
            return fail("--of " + text + ": expected " + NamedTemperatureChoices(request.Line));
        // Quantity stays Mean when no LineQuantity's NamedOf matches, while Named keeps the chosen
        // temperature either way and is passed on to the solves and sweeps.
        for (const TLineQuantity quantity : LineQuantities)
            if (NamedOf(quantity) == *named)
                request.Quantity = quantity;
        request.Named = *named;
        if (!request.Target)
            return fail("--of needs --target");
    }
    request.Exact = parser.isSet("exact");
    if (parser.isSet("solve")) {
        const std::string text = Local(parser.value("solve"));
        TLineSolveRequest solve;
        if (text == "speed") {
            solve.Unknown = TLineUnknown::Speed;
        } else if (text.rfind("length:", 0) == 0) {
            const std::optional<int> zone = ZoneNamed(request.Line, text.substr(7));
            if (!zone)
                return fail("--solve " + text + ": no zone \"" + text.substr(7) + "\"; the zones are " +
                            ZoneNames(request.Line) + " (or their numbers from 1)");
            solve.Unknown = TLineUnknown::ZoneLength;
            solve.Zone = *zone;
        } else {
            return fail("--solve " + text + ": expected speed or length:ZONE");
        }
        if (!request.Target)
            return fail("--solve " + text + " needs --target");
        solve.Quantity = request.Quantity;
        solve.Named = request.Named;
        solve.Target = *request.Target;
        request.Solve = solve;
    }
    for (const QString& value : parser.values("sweep")) {
        // ReadLineSweep fills the error itself, so a refusal here returns without calling fail.
        std::optional<TLineSweepAxis> axis = ReadLineSweep(Local(value), request.Line, error);
        if (!axis)
            return std::nullopt;
        for (const TLineSweepAxis& earlier : request.Sweeps)
            if (earlier.Key == axis->Key)
                return fail("--sweep " + axis->Key + " is given twice");
        request.Sweeps.push_back(std::move(*axis));
    }
    if (parser.isSet("map") && !ReadMapping(Local(parser.value("map")), exports, request, error))
        return std::nullopt;
    if (parser.isSet("jobs")) {
        const std::string text = Local(parser.value("jobs"));
        const std::optional<std::int32_t> jobs = TextToInteger(text);
        // TextToInteger refuses text that is not an integer; the range check then limits the count
        // to 1 to 1024.
        if (!jobs || *jobs < 1 || *jobs > 1024)
            return fail("--jobs " + text + ": expected a whole number from 1 to 1024");
        if (request.Sweeps.empty())
            return fail("--jobs needs --sweep");
        request.Jobs = static_cast<unsigned>(*jobs);
    }
    // A sweep, a solve and an exact series each exclude the others, and --solve takes no --plot or
    // --csv, so AnswerLineRequest never has to choose between two of them.
    if (!request.Sweeps.empty() && request.Solve)
        return fail("--solve and --sweep cannot be combined");
    if (!request.Sweeps.empty() && request.Exact)
        return fail("--exact and --sweep cannot be combined");
    if (request.Solve && !exports.plot.isEmpty())
        return fail("--plot draws the line's march or a sweep: it does not apply to --solve");
    if (request.Solve && !exports.csv.isEmpty())
        return fail("--csv writes the line's table or a sweep's summary: it does not apply to --solve");
    return request;
}

// The total is checked against MaxLineSweepRuns before anything runs. With --csv, rows are kept in
// memory and written after the sweep ends; without it, each point is printed as it arrives, with
// the progress bar making room first.
int PrintLineSweep(const LineRequest& request, const TExportRequest& exports, char symbol)
{
    TLineSweepRequest sweep{request.Line, request.Sweeps,   request.Target, request.Quantity,
                            request.Jobs, request.PerPoint, request.Named};
    PrintBareUnits(request);
    const std::size_t total = LineSweepSize(sweep);
    if (total > MaxLineSweepRuns) {
        PrintError("A sweep runs at most " + std::to_string(MaxLineSweepRuns) + " combinations");
        return UsageError;
    }
    const bool csv = !exports.csv.isEmpty();
    std::vector<std::string> csvLines;
    // One empty slot per combination, filled by index as points arrive; after an interruption, the
    // points never delivered stay empty for the chart.
    TLineSweepOutcome outcome{sweep, std::vector<std::optional<TLineSweepPoint>>(total)};
    if (csv)
        csvLines.push_back(LineSweepCsvHeader(sweep));
    if (!csv)
        Print(LineSweepHeader(sweep, symbol));
    ProgressBar bar(total);
    const InterruptGuard interrupt;
    const std::size_t delivered = RunLineSweep(
        sweep,
        [&](std::size_t index, const TLineSweepPoint& point) {
            outcome.Points[index] = point;
            if (csv) {
                csvLines.push_back(LineSweepCsvRow(sweep, index, point));
                return;
            }
            bar.MakeRoomForLine();
            Print(LineSweepLine(sweep, index, point, symbol));
            std::fflush(stdout);
        },
        [&](std::size_t done, std::size_t) { bar.Show(done); }, &interrupt.Requested());
    bar.Clear();
    // An interrupted CSV gets a final row recording how many points were delivered.
    if (csv && delivered < total)
        csvLines.push_back(LineSweepCsvCancelled(sweep, delivered));
    // Exports are written even after an interruption, and a failed export returns FileFailure
    // ahead of Interrupted.
    bool written = !csv || WriteCsv(exports, csvLines);
    if (!exports.plot.isEmpty())
        written = (sweep.Axes.size() > 1 ? WritePlot(exports, LineSweepMap(outcome, request.Mapping))
                                         : WritePlot(exports, LineSweepChart(outcome))) &&
                  written;
    if (!written)
        return FileFailure;
    if (delivered < total) {
        PrintError("Interrupted: " + std::to_string(delivered) + " of " + std::to_string(total) + " runs shown");
        return Interrupted;
    }
    return Success;
}

int ExitCodeOf(const TLineResult& result)
{
    // Reaching the work limit is the only march outcome that gives a nonzero exit code here.
    return result.Outcome == TLineOutcome::WorkLimit ? CalculationFault : Success;
}

// The answers after one march of the line: the table, its accuracy, each
// zone's end and balance, the crossings, the exact series; the CSV and the
// plot.
int PrintLineAnswers(const LineRequest& request, const TExportRequest& exports, char symbol)
{
    const TLine& line = request.Line;
    // With the picture or the table on standard output, the answers go to
    // standard error before it, and the table along the line is left out.
    const bool answersOnOutput = exports.plot != "-" && exports.csv != "-";
    SetAnswerStream(exports.ReportStream());
    TLineQuery query;
    query.Target = request.Target;
    query.Exact.Rows = request.Exact;
    // The exact curves are only computed when a picture will draw them.
    query.Exact.Curves = request.Exact && !exports.plot.isEmpty();
    query.Table = answersOnOutput;
    const TLineReply reply = AnswerLine(line, query, symbol);
    if (reply.Failure) {
        PrintError(*reply.Failure);
        return CalculationFault;
    }
    auto say = [&](const std::string& text) {
        if (answersOnOutput)
            Print(text);
        else
            std::fprintf(exports.ReportStream(), "%s\n", text.c_str());
    };
    for (const std::string& text : reply.Table)
        Print(text);
    say(reply.Accuracy);
    for (const std::string& text : reply.ZoneEnds)
        say(text);
    for (const std::string& text : ZoneEndHeatLines(line, reply.Result, symbol))
        say(text);
    for (const std::string& text : reply.Balances)
        say(text);
    for (const std::string& text : reply.CrossingTexts)
        Print(text);
    for (const std::string& text : reply.ReheatTexts)
        Print(text);
    if (!reply.ExactNotShown.empty())
        Print(reply.ExactNotShown);
    // Checked after the crossings and reheat lines are printed, so those still appear before the
    // failure.
    if (reply.ExactFault) {
        PrintError("The line's march failed: " + *reply.ExactFault);
        return CalculationFault;
    }
    for (const std::string& text : reply.ExactTable)
        Print(text);
    // Both streams are flushed before the exports begin, so text already printed comes out ahead
    // of a picture or table written to standard output.
    std::fflush(stdout);
    std::fflush(stderr);
    bool exported = true;
    // The CSV is written before the plot, and the plot is still attempted when the CSV fails.
    if (!exports.csv.isEmpty())
        exported = WriteCsv(exports, LineCsv(line, reply.Result)) && exported;
    if (!exports.plot.isEmpty())
        exported = WritePlot(exports, LineChart(line, reply.Result, LineChartExtras(reply), QChar(symbol))) && exported;
    if (!exported)
        return FileFailure;
    // Exports come first, so even a march that reached the work limit leaves its CSV and picture;
    // only the exit code reports it.
    return ExitCodeOf(reply.Result);
}

int AnswerLineRequest(const LineRequest& request, const TExportRequest& exports, char symbol)
{
    // The sweep is tested first; ReadLineRequest never lets a sweep and a solve both be set.
    if (!request.Sweeps.empty())
        return PrintLineSweep(request, exports, symbol);
    if (!request.Solve)
        return PrintLineAnswers(request, exports, symbol);
    const TLineSolveReply solve = SolveLineQuestion(request.Line, *request.Solve, symbol);
    if (solve.Fault) {
        PrintError("The line's march failed: " + *solve.Fault);
        return CalculationFault;
    }
    Print(solve.Text);
    // A solve that finishes but cannot reach the target still prints its text; only a failed march
    // gives CalculationFault.
    return solve.Solve.Outcome == TLineSolveOutcome::MarchFailed ? CalculationFault : Success;
}

} // namespace

// Two keys a sweep often varies, as the help names them: a zone's
// coefficient and the wire's speed.
QString ExampleSweepKeys()
{
    const TLineKey& coefficient = LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient);
    QString speed;
    for (const TLineKey& key : LineKeysOf(TLineTable::Wire))
        if (key.Kind == TQuantityKind::Speed)
            speed = QString::fromUtf8(DottedKey(key));
    return QStringLiteral("%1.NAME.%2, %3").arg(TableName(TLineTable::Zone), coefficient.Name, speed);
}

void AddLineOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        "materials", "Print the materials a line file may name (material = \"carbon steel\") with their sources"));
    parser.addOption(QCommandLineOption(
        "line",
        "Answer across the line of zones described in FILE (TOML: [wire], [material], [[zone]]..., [solver]) "
        "instead of the window's one-zone run: a table along the line, each zone's end, and with --target, "
        "--exact, --solve speed or length:ZONE, --sweep KEY=FROM:TO:COUNT over any key of the file "
        "(" +
            ExampleSweepKeys() +
            ", ...; FROM and TO each a number and its unit, \"60 m/min\", or a number alone in the unit the file "
            "writes KEY in), --csv and --plot. Writes no result file",
        "FILE"));
    parser.addOption(QCommandLineOption(
        "map",
        "With --line, two --sweep keys and --plot: what the colour map shows at each point: mean (the exit mean, "
        "the default), end:ZONE (the mean at the zone's end), target (where the --of temperature reaches "
        "--target), speed or length:ZONE (the fastest speed or the zone's shortest length for --target, solved "
        "at each point and written to --csv)",
        "ANSWER"));
}

// --materials alone also brings the command here, without --line.
bool LineRequested(const QCommandLineParser& parser) { return parser.isSet("line") || parser.isSet("materials"); }

int AnswerLine(const QCommandLineParser& parser, char symbol)
{
    // The material list is printed and returns before any other option is checked.
    if (parser.isSet("materials")) {
        for (const std::string& text : MaterialLibraryLines())
            Print(text);
        return Success;
    }
    // Every option of the window's one-zone inputs is refused, because with --line the line file
    // holds every input.
    for (const TInputField& field : InputFields)
        if (parser.isSet(QString::fromLatin1(field.Option))) {
            PrintError(std::string("--") + field.Option +
                       " sets an input of the window's run; with --line the line file holds every input");
            return UsageError;
        }
    TExportRequest exports;
    QString exportError;
    if (!ReadExportOptions(parser, exports, exportError)) {
        PrintError(Local(exportError));
        return UsageError;
    }
    if (!exports.from.isEmpty()) {
        PrintError("--from reads a result file; it does not apply to --line");
        return UsageError;
    }
    const std::string file = Local(parser.value("line"));
    const TLineFileReading reading = ReadLineFile(file);
    if (!reading.Line) {
        PrintError(LineProblemText(file, reading.Problem));
        return InputRefused;
    }
    std::string error;
    std::optional<LineRequest> request = ReadLineRequest(parser, exports, *reading.Line, reading.Target, symbol, error);
    if (!request) {
        PrintError(error);
        return UsageError;
    }
    // The file name is set after the request is read; PrintBareUnits later quotes it.
    request->File = file;
    // Exceptions from the sweep, the solve or the march all end here as a calculation fault.
    try {
        return AnswerLineRequest(*request, exports, symbol);
    } catch (const std::exception& fault) {
        PrintError(std::string("The line's march failed: ") + fault.what());
        return CalculationFault;
    }
}
