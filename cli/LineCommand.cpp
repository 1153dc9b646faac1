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
#include "line/LineExact.h"
#include "line/LineMarch.h"
#include "platform/NumberText.h"
#include "plot/LineChart.h"
#include "report/LineCsv.h"
#include "report/LineFile.h"
#include "run/AnswerText.h"
#include "run/InputChecks.h"
#include "run/LineAnswerText.h"
#include "run/LineSweep.h"

namespace {

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

struct LineRequest {
    std::string File;
    TLine Line;
    std::optional<double> Target;
    TLineQuantity Quantity = TLineQuantity::Mean;
    bool Exact = false;
    std::optional<TLineSolveRequest> Solve;
    std::vector<TLineSweepAxis> Sweeps;
    unsigned Jobs = 0;
};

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

std::string ZoneNames(const TLine& line)
{
    std::string names;
    for (std::size_t k = 0; k < line.Zones.size(); ++k)
        names += (k ? ", \"" : "\"") + line.Zones[k].Name + "\"";
    return names;
}

// The answer options in the line's terms; nothing, with the reason, on a
// usage error.
std::optional<LineRequest> ReadLineRequest(const QCommandLineParser& parser, const TExportRequest& exports,
                                           TLine line, char symbol, std::string& error)
{
    LineRequest request;
    request.Line = std::move(line);
    auto fail = [&error](const std::string& text) {
        error = text;
        return std::nullopt;
    };
    if (parser.isSet("target")) {
        const std::string text = Local(parser.value("target"));
        request.Target = TextToReal(text, symbol);
        if (!request.Target)
            return fail("--target " + text + ": " + NotATemperatureText(symbol));
    }
    if (parser.isSet("of")) {
        const std::string text = Local(parser.value("of"));
        bool known = false;
        for (const TLineQuantity quantity : LineQuantities)
            if (text == LineQuantityName(quantity)) {
                request.Quantity = quantity;
                known = true;
            }
        if (!known)
            return fail("--of " + text + ": expected mean, axis or surface");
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
        solve.Target = *request.Target;
        request.Solve = solve;
    }
    for (const QString& value : parser.values("sweep")) {
        std::optional<TLineSweepAxis> axis = ReadLineSweep(Local(value), request.Line, error);
        if (!axis)
            return std::nullopt;
        for (const TLineSweepAxis& earlier : request.Sweeps)
            if (earlier.Key == axis->Key)
                return fail("--sweep " + axis->Key + " is given twice");
        request.Sweeps.push_back(std::move(*axis));
    }
    if (parser.isSet("jobs")) {
        const std::string text = Local(parser.value("jobs"));
        const std::optional<std::int32_t> jobs = TextToInteger(text);
        if (!jobs || *jobs < 1 || *jobs > 1024)
            return fail("--jobs " + text + ": expected a whole number from 1 to 1024");
        if (request.Sweeps.empty())
            return fail("--jobs needs --sweep");
        request.Jobs = static_cast<unsigned>(*jobs);
    }
    if (!request.Sweeps.empty() && request.Solve)
        return fail("--solve and --sweep cannot be combined");
    if (!request.Sweeps.empty() && request.Exact)
        return fail("--exact and --sweep cannot be combined");
    if ((request.Solve || !request.Sweeps.empty()) && !exports.plot.isEmpty())
        return fail("--plot draws the line's march: it does not apply to --sweep or --solve");
    if (request.Solve && !exports.csv.isEmpty())
        return fail("--csv writes the line's table or a sweep's summary: it does not apply to --solve");
    if (!request.Solve && request.Sweeps.empty() && (request.Target || request.Exact) &&
        (exports.plot == "-" || exports.csv == "-"))
        return fail("--target and --exact print to standard output: write the plot or the CSV to a file");
    return request;
}

int PrintLineSweep(const LineRequest& request, const TExportRequest& exports, char symbol)
{
    TLineSweepRequest sweep{request.Line, request.Sweeps, request.Target, request.Quantity, request.Jobs};
    const std::size_t total = LineSweepSize(sweep);
    if (total > MaxLineSweepRuns) {
        PrintError("A sweep runs at most " + std::to_string(MaxLineSweepRuns) + " combinations");
        return UsageError;
    }
    const bool csv = !exports.csv.isEmpty();
    std::vector<std::string> csvLines;
    if (csv)
        csvLines.push_back(LineSweepCsvHeader(sweep));
    if (!csv)
        Print(LineSweepHeader(sweep, symbol));
    ProgressBar bar(total);
    const InterruptGuard interrupt;
    const std::size_t delivered = RunLineSweep(
        sweep,
        [&](std::size_t index, const TLineSweepPoint& point) {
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
    if (csv && !WriteCsv(exports, csvLines))
        return FileFailure;
    if (delivered < total) {
        PrintError("Interrupted: " + std::to_string(delivered) + " of " + std::to_string(total) + " runs shown");
        return Interrupted;
    }
    return Success;
}

// The exact series at the rows and, for the chart, at evenly spaced points.
struct ExactAnswers {
    std::vector<TLineExactValues> Rows;
    TLineChartExtras Curves;
};

ExactAnswers ExactOf(const TLine& line, const TLineResult& result)
{
    ExactAnswers answers;
    TLineExact exact(line);
    std::vector<double> z;
    for (const TLineRow& row : result.Rows)
        z.push_back(row.Z);
    answers.Rows = LineExactAlongPath(z, exact);
    // Enough points for a smooth curve; each zone's end among them.
    std::vector<double> curve;
    const double length = exact.Length();
    const int points = 200;
    for (int k = 0; k <= points; ++k)
        curve.push_back(length * k / points);
    for (const double end : ZoneEnds(line))
        curve.push_back(end);
    std::sort(curve.begin(), curve.end());
    curve.erase(std::unique(curve.begin(), curve.end()), curve.end());
    const std::vector<TLineExactValues> values = LineExactAlongPath(curve, exact);
    for (std::size_t k = 0; k < curve.size(); ++k) {
        if (!values[k].Converged)
            continue;
        answers.Curves.ExactAxis.emplace_back(curve[k], values[k].Axis - KelvinAtZeroCelsius);
        answers.Curves.ExactSurface.emplace_back(curve[k], values[k].Surface - KelvinAtZeroCelsius);
        answers.Curves.ExactMean.emplace_back(curve[k], values[k].Mean - KelvinAtZeroCelsius);
    }
    return answers;
}

int ExitCodeOf(const TLineResult& result)
{
    return result.Outcome == TLineOutcome::WorkLimit ? CalculationFault : Success;
}

int AnswerLineRequest(const LineRequest& request, const TExportRequest& exports, char symbol)
{
    const TLine& line = request.Line;
    if (!request.Sweeps.empty())
        return PrintLineSweep(request, exports, symbol);
    if (request.Solve) {
        const TLineSolve solve = SolveLine(line, *request.Solve);
        Print(LineSolveText(line, *request.Solve, solve, symbol));
        return solve.Outcome == TLineSolveOutcome::MarchFailed ? CalculationFault : Success;
    }

    const TLineResult result = MarchLine(line);
    // With the picture or the table on standard output, the answers stay off it.
    const bool answersOnOutput = exports.plot != "-" && exports.csv != "-";
    auto say = [&](const std::string& text) {
        if (answersOnOutput)
            Print(text);
        else
            std::fprintf(exports.ReportStream(), "%s\n", text.c_str());
    };
    if (answersOnOutput)
        for (const std::string& text : LineTableLines(line, result, symbol))
            Print(text);
    say(LineAccuracyText(line, result, symbol));
    for (const std::string& text : ZoneEndLines(line, result, symbol))
        say(text);
    for (const std::string& text : ZoneBalanceLines(line, result, symbol))
        say(text);

    TLineChartExtras extras;
    if (request.Target) {
        extras.Target = *request.Target;
        for (const TLineQuantity quantity : LineQuantities) {
            const TLineCrossing crossing = LineCrossing(line, result, quantity, *request.Target);
            extras.Crossings[static_cast<std::size_t>(quantity)] = crossing;
            Print(LineCrossingText(line, quantity, *request.Target, crossing, symbol));
        }
    }
    const std::optional<std::string> beyond = BeyondConstantConvection(line);
    if (request.Exact && beyond)
        Print("exact series not shown: it holds for constant properties and convection at a constant coefficient, "
              "and " + *beyond);
    if (request.Exact && !beyond) {
        const ExactAnswers exact = ExactOf(line, result);
        Print("exact series beside the march (constant properties, convection):");
        for (const std::string& text : LineExactTableLines(line, result, exact.Rows, symbol))
            Print(text);
        extras.ExactAxis = exact.Curves.ExactAxis;
        extras.ExactSurface = exact.Curves.ExactSurface;
        extras.ExactMean = exact.Curves.ExactMean;
    }
    std::fflush(stdout);
    bool exported = true;
    if (!exports.csv.isEmpty())
        exported = WriteCsv(exports, LineCsv(line, result)) && exported;
    if (!exports.plot.isEmpty())
        exported = WritePlot(exports, LineChart(line, result, extras, QChar(symbol))) && exported;
    if (!exported)
        return FileFailure;
    return ExitCodeOf(result);
}

} // namespace

void AddLineOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        "materials", "Print the materials a line file may name (material = \"carbon steel\") with their sources"));
    parser.addOption(QCommandLineOption(
        "line",
        "Answer across the line of zones described in FILE (TOML: [wire], [material], [[zone]]..., [solver]) "
        "instead of the window's one-zone run: a table along the line, each zone's end, and with --target, "
        "--exact, --solve speed or length:ZONE, --sweep KEY=FROM:TO:COUNT over any key of the file "
        "(zone.NAME.heat_transfer_coefficient, wire.speed, ...), --csv and --plot. Writes no result file",
        "FILE"));
}

bool LineRequested(const QCommandLineParser& parser) { return parser.isSet("line") || parser.isSet("materials"); }

int AnswerLine(const QCommandLineParser& parser, char symbol)
{
    if (parser.isSet("materials")) {
        for (const std::string& text : MaterialLibraryLines())
            Print(text);
        return Success;
    }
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
    const std::optional<LineRequest> request = ReadLineRequest(parser, exports, *reading.Line, symbol, error);
    if (!request) {
        PrintError(error);
        return UsageError;
    }
    try {
        return AnswerLineRequest(*request, exports, symbol);
    } catch (const std::exception& fault) {
        PrintError(std::string("The line's march failed: ") + fault.what());
        return CalculationFault;
    }
}
