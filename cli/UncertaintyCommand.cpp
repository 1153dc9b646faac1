#include "cli/UncertaintyCommand.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/LineCommand.h"
#include "cli/Printing.h"
#include "cli/SweepProgress.h"
#include "line/LineAnswers.h"
#include "report/LineFile.h"
#include "run/AnswerText.h"
#include "run/InputChecks.h"
#include "run/LineAnswerText.h"
#include "run/LineUncertainty.h"

namespace {

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The largest check the tool runs: a few minutes of a long line on eight cores.
constexpr std::size_t MostDraws = 100000;

std::optional<std::uint64_t> WholeNumber(const std::string& text)
{
    std::uint64_t value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The file's uncertainties, each replaced by an --uncertain of the same key.
bool ReadInputs(const QCommandLineParser& parser, const TLine& line, std::vector<TUncertainInput>& inputs,
                std::string& error)
{
    for (const QString& value : parser.values("uncertain")) {
        const std::string text = Local(value);
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) {
            error = "--uncertain " + text + ": expected KEY=\u00B1X% or KEY=\u00B1VALUE";
            return false;
        }
        std::string why;
        std::optional<TUncertainInput> input =
            ReadUncertainInput(line, text.substr(0, equals), text.substr(equals + 1), why);
        if (!input) {
            error = "--uncertain " + text + ": " + why;
            return false;
        }
        const TKeyInLine key = *FindLineKey(line, input->Key);
        bool replaced = false;
        for (TUncertainInput& earlier : inputs) {
            const TKeyInLine other = *FindLineKey(line, earlier.Key);
            if (other.Key == key.Key && other.Zone == key.Zone) {
                earlier = *input;
                replaced = true;
            }
        }
        if (!replaced)
            inputs.push_back(std::move(*input));
    }
    return true;
}

// --target, --of and --solve as the line's answers read them (they have
// been checked there by the time these are used).
void ReadQuestion(const QCommandLineParser& parser, const TLine& line, char symbol, TLineUncertaintyRequest& request)
{
    if (parser.isSet("target"))
        request.Target = TextToReal(Local(parser.value("target")), symbol);
    const std::optional<TNamedTemperature> named =
        parser.isSet("of") ? FindNamedTemperature(line, Local(parser.value("of"))) : std::nullopt;
    if (!parser.isSet("solve") || !request.Target)
        return;
    TLineSolveRequest solve;
    if (named)
        solve.Named = *named;
    solve.Target = *request.Target;
    const std::string text = Local(parser.value("solve"));
    if (text.rfind("length:", 0) == 0) {
        solve.Unknown = TLineUnknown::ZoneLength;
        const std::string name = text.substr(7);
        for (std::size_t k = 0; k < line.Zones.size(); ++k)
            if (line.Zones[k].Name == name || std::to_string(k + 1) == name)
                solve.Zone = static_cast<int>(k);
    }
    request.Solve = solve;
}

// --monte-carlo and --seed; false, with the message, on a usage error.
bool ReadMonteCarlo(const QCommandLineParser& parser, std::optional<TMonteCarloRequest>& monteCarlo, std::string& error)
{
    if (parser.isSet("monte-carlo")) {
        const std::string text = Local(parser.value("monte-carlo"));
        const std::optional<std::uint64_t> draws = WholeNumber(text);
        if (!draws || *draws < 2 || *draws > MostDraws) {
            error =
                "--monte-carlo " + text + ": expected a whole number of draws from 2 to " + std::to_string(MostDraws);
            return false;
        }
        monteCarlo = TMonteCarloRequest{static_cast<std::size_t>(*draws), 1, 0};
    }
    if (parser.isSet("seed")) {
        const std::string text = Local(parser.value("seed"));
        const std::optional<std::uint64_t> seed = WholeNumber(text);
        if (!seed) {
            error = "--seed " + text + ": expected a whole number from 0";
            return false;
        }
        if (!monteCarlo) {
            error = "--seed needs --monte-carlo";
            return false;
        }
        monteCarlo->Seed = *seed;
    }
    return true;
}

std::optional<int> ZoneNamed(const TLine& line, const std::string& name)
{
    for (std::size_t k = 0; k < line.Zones.size(); ++k)
        if (line.Zones[k].Name == name || std::to_string(k + 1) == name)
            return static_cast<int>(k);
    return std::nullopt;
}

// --target, --of and --solve, checked as the line's answers check them.
bool ReadCheckedQuestion(const QCommandLineParser& parser, const TLine& line,
                         const std::optional<TQuantity>& fileTarget, char symbol, TAnswerUncertaintyOptions& options,
                         std::string& error)
{
    if (fileTarget)
        options.Target = ValueIn(*fileTarget, Units::Celsius);
    if (parser.isSet("target")) {
        const std::string text = Local(parser.value("target"));
        options.Target = TextToReal(text, symbol);
        if (!options.Target) {
            error = "--target " + text + ": " + NotATemperatureText(symbol);
            return false;
        }
    }
    std::optional<TNamedTemperature> named;
    if (parser.isSet("of")) {
        const std::string text = Local(parser.value("of"));
        named = FindNamedTemperature(line, text);
        if (!named || !options.Target) {
            error = named ? "--of needs --target" : "--of " + text + ": expected " + NamedTemperatureChoices(line);
            return false;
        }
    }
    if (!parser.isSet("solve"))
        return true;
    const std::string text = Local(parser.value("solve"));
    TLineSolveRequest solve;
    if (text.rfind("length:", 0) == 0) {
        const std::optional<int> zone = ZoneNamed(line, text.substr(7));
        if (!zone) {
            error = "--solve " + text + ": no zone \"" + text.substr(7) + "\"";
            return false;
        }
        solve.Unknown = TLineUnknown::ZoneLength;
        solve.Zone = *zone;
    } else if (text != "speed") {
        error = "--solve " + text + ": expected speed or length:ZONE";
        return false;
    }
    if (!options.Target) {
        error = "--solve " + text + " needs --target";
        return false;
    }
    if (named)
        solve.Named = *named;
    solve.Target = *options.Target;
    options.Solve = solve;
    return true;
}

int PrintUncertainty(const TLine& line, const TLineUncertaintyRequest& request,
                     const std::optional<TMonteCarloRequest>& monteCarlo, char symbol)
{
    const InterruptGuard interrupt;
    const TLineUncertainty linear = PropagateLineUncertainty(line, request, symbol, &interrupt.Requested());
    if (linear.Failure) {
        PrintError(*linear.Failure);
        return CalculationFault;
    }
    if (linear.Cancelled) {
        PrintError("Interrupted");
        return Interrupted;
    }
    for (const std::string& text : LineUncertaintyLines(line, request, linear, symbol))
        Print(text);
    std::fflush(stdout);
    if (!monteCarlo)
        return Success;
    return PrintMonteCarlo(line, request, linear, *monteCarlo, symbol, &interrupt.Requested());
}

} // namespace

int PrintMonteCarlo(const TLine& line, const TLineUncertaintyRequest& request, const TLineUncertainty& linear,
                    const TMonteCarloRequest& monteCarlo, char symbol, const std::atomic<bool>* cancel)
{
    ProgressBar bar(monteCarlo.Samples);
    const TLineMonteCarlo check = MonteCarloLineUncertainty(
        line, request, linear, monteCarlo, [&](std::size_t done, std::size_t) { bar.Show(done); }, cancel);
    bar.Clear();
    for (const std::string& text : LineMonteCarloLines(line, request, linear, monteCarlo, check, symbol))
        Print(text);
    return check.Cancelled ? Interrupted : Success;
}

bool AnswerOptionsGiven(const QCommandLineParser& parser)
{
    return parser.isSet("target") || parser.isSet("of") || parser.isSet("solve") || UncertaintyAsked(parser);
}

std::optional<TAnswerUncertaintyOptions> ReadAnswerUncertaintyOptions(const QCommandLineParser& parser,
                                                                      const TLine& line,
                                                                      const std::optional<TQuantity>& fileTarget,
                                                                      std::vector<TUncertainInput> fileInputs,
                                                                      char symbol, std::string& error)
{
    TAnswerUncertaintyOptions options;
    if (!ReadCheckedQuestion(parser, line, fileTarget, symbol, options, error) ||
        !ReadInputs(parser, line, options.Given, error))
        return std::nullopt;
    options.Inputs = std::move(fileInputs);
    if (!ReadInputs(parser, line, options.Inputs, error) || !ReadMonteCarlo(parser, options.MonteCarlo, error))
        return std::nullopt;
    return options;
}

void AddUncertaintyOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        "uncertain",
        "With --line: the standard uncertainty of one input, KEY=\u00B1X% of its value or KEY=\u00B1VALUE "
        "(a number and its unit, or a number alone in the unit the file writes KEY in; +- for \u00B1). Repeat "
        "for more inputs; one given here replaces the file's [uncertainty] entry of its key. Each answer is "
        "then given with its standard uncertainty and the inputs' shares",
        "KEY=\u00B1X"));
    parser.addOption(QCommandLineOption(
        "monte-carlo",
        "With uncertain inputs: check the linear propagation by N draws of the inputs on every core, and give "
        "each answer's 95 % range",
        "N"));
    parser.addOption(QCommandLineOption("seed", "With --monte-carlo: the draws' seed (default 1)", "S"));
}

bool UncertaintyAsked(const QCommandLineParser& parser)
{
    return parser.isSet("uncertain") || parser.isSet("monte-carlo") || parser.isSet("seed");
}

int AnswerLineWithUncertainty(const QCommandLineParser& parser, char symbol)
{
    const bool asked = UncertaintyAsked(parser);
    if (!parser.isSet("line") || parser.isSet("materials")) {
        if (asked) {
            PrintError("--uncertain, --monte-carlo and --seed need --line");
            return UsageError;
        }
        return AnswerLine(parser, symbol);
    }
    std::vector<TUncertainInput> inputs;
    const TLineFileReading reading = ReadLineFile(Local(parser.value("line")), &inputs);
    if (!reading.Line)
        return AnswerLine(parser, symbol);
    // Beside a sweep, a table or a picture, the file's table is left unused.
    const bool elsewhere = parser.isSet("sweep") || parser.isSet("csv") || parser.isSet("plot");
    if (asked && elsewhere) {
        PrintError("--uncertain and --monte-carlo give the uncertainty of the line's answers: they do not apply to "
                   "--sweep, --csv or --plot");
        return UsageError;
    }
    if (elsewhere)
        inputs.clear();
    std::string error;
    if (!ReadInputs(parser, *reading.Line, inputs, error)) {
        PrintError(error);
        return UsageError;
    }
    std::optional<TMonteCarloRequest> monteCarlo;
    if (!ReadMonteCarlo(parser, monteCarlo, error)) {
        PrintError(error);
        return UsageError;
    }
    if (monteCarlo && inputs.empty()) {
        PrintError("--monte-carlo needs an uncertain input: --uncertain KEY=\u00B1X or the file's [uncertainty]");
        return UsageError;
    }
    const int answered = AnswerLine(parser, symbol);
    if (inputs.empty() || answered != Success)
        return answered;
    TLineUncertaintyRequest request;
    request.Covariance = IndependentCovariance(inputs);
    ReadQuestion(parser, *reading.Line, symbol, request);
    try {
        return PrintUncertainty(*reading.Line, request, monteCarlo, symbol);
    } catch (const std::exception& fault) {
        PrintError(std::string("The line's march failed: ") + fault.what());
        return CalculationFault;
    }
}
