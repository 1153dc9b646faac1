/*
 * Runs the calibration command. It reads a line file and a measurement file, fits the values named
 * by --fit to the measurements, and prints the fit. It can also write the line back with the
 * fitted values, and answer further questions about the fitted line with their uncertainties.
 * AnswerFit checks the options in a fixed order, and ReadFittedQuestion reads the answer options
 * before any fitting starts, so a usage error is reported before the fit's work. One
 * InterruptGuard covers both FitLine and PrintFittedAnswers, so Ctrl-C stops either one with the
 * Interrupted exit code.
 */
#include "cli/FitCommand.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSaveFile>
#include <QString>

#include <exception>
#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/Printing.h"
#include "cli/SweepProgress.h"
#include "cli/UncertaintyCommand.h"
#include "platform/InputFile.h"
#include "report/LineFile.h"
#include "report/LineFileEdit.h"
#include "report/MeasurementFile.h"
#include "run/LineFit.h"
#include "run/LineFitAnswers.h"

namespace {

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The options of the line's other answers, which do not go with a fit.
constexpr const char* OtherAnswers[] = {"exact", "sweep", "map", "jobs", "csv", "plot"};

// Reads the line file's text again and edits it with LineToWrite(fit), keeping the target it had.
// Each loss the edit reports is printed, and the file is still written.
bool WriteFitted(const std::string& path, const std::string& lineFile, const TLineFit& fit)
{
    std::string original;
    std::string reason;
    ReadFileStart(lineFile, MaxLineFileBytes + 1, original, reason);
    const TLineFileReading reading = ReadLineText(original);
    const TLineFileEdit edit = EditLineText(original, LineToWrite(fit), reading.Target);
    for (const std::string& loss : edit.Losses)
        PrintError("--write-fitted " + path + ": written anew, without " + loss);
    // QSaveFile writes to a temporary file, and commit replaces the destination only when
    // everything succeeded, so a failed write leaves an existing file at that path as it was.
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    // A short write counts as a failure, just like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(edit.Text.data(), static_cast<qint64>(edit.Text.size())) != static_cast<qint64>(edit.Text.size()) ||
        !file.commit()) {
        PrintError("cannot write " + path + ": " + Local(file.errorString()));
        return false;
    }
    return true;
}

// The answer options beside the fit, read before it runs; false, with the
// exit code, where they are refused.
bool ReadFittedQuestion(const QCommandLineParser& parser, char symbol, const std::string& file, const TLine& line,
                        const std::vector<std::string>& keys, std::optional<TAnswerUncertaintyOptions>& options,
                        int& code)
{
    // Returns true with options left empty when no answer option is given; AnswerFit then skips
    // the answers.
    if (!AnswerOptionsGiven(parser))
        return true;
    std::vector<TUncertainInput> fileInputs;
    // Reads the line file again, this time collecting its uncertain inputs, which NotFitted takes
    // into account with the fitted keys.
    const TLineFileReading reading = ReadLineFile(file, &fileInputs);
    if (!reading.Line) {
        PrintError(LineProblemText(file, reading.Problem));
        code = InputRefused;
        return false;
    }
    std::string error;
    options =
        ReadAnswerUncertaintyOptions(parser, line, reading.Target, NotFitted(line, keys, fileInputs), symbol, error);
    if (!options) {
        PrintError(error);
        code = UsageError;
        return false;
    }
    // Each --uncertain input is checked against the fitted keys; the first clash refuses the whole
    // command with a usage error.
    for (const TUncertainInput& given : options->Given)
        if (const std::optional<std::string> clash = FittedAndUncertain(line, keys, {given})) {
            PrintError("--uncertain " + given.Key + ": " + *clash);
            code = UsageError;
            return false;
        }
    return true;
}

// The fitted line's answers and their uncertainties, the check's beside them.
int PrintFittedAnswers(const TLineFit& fit, const TAnswerUncertaintyOptions& options, char symbol,
                       const std::atomic<bool>* cancel)
{
    const TFitAnswers answers = AnswerFittedLine(fit, {options.Target, options.Solve, options.Inputs}, symbol, cancel);
    if (answers.Failure) {
        PrintError(*answers.Failure);
        return CalculationFault;
    }
    if (answers.Cancelled) {
        PrintError("Interrupted");
        return Interrupted;
    }
    for (const std::string& line : FitAnswersLines(fit, answers, symbol))
        Print(line);
    std::fflush(stdout);
    // With --solve, only a failed march counts as a failure; without it, only reaching the work
    // limit does. The lines are still printed in both cases, and the failure only changes the exit
    // code at the end.
    const bool failed = (answers.Solve && answers.Solve->Solve.Outcome == TLineSolveOutcome::MarchFailed) ||
                        (!answers.Solve && answers.Answers.Result.Outcome == TLineOutcome::WorkLimit);
    // The Monte Carlo pass runs only when it was asked for and a linear estimate exists. Its only
    // effect on the exit code is Interrupted; otherwise the earlier failure decides.
    if (options.MonteCarlo && answers.Linear &&
        PrintMonteCarlo(fit.Line, answers.Uncertainty, *answers.Linear, *options.MonteCarlo, symbol, cancel) ==
            Interrupted)
        return Interrupted;
    return failed ? CalculationFault : Success;
}

} // namespace

void AddFitOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        "measured",
        "With --line and --fit: the measured temperatures, a CSV file with a header naming its columns: z (m, cm "
        "or mm) or t (s), temperature (\u00B0C or K), of (mean, axis or surface; mean when absent), sigma (K; "
        "estimated from the residuals when absent)",
        "FILE"));
    parser.addOption(QCommandLineOption(
        "fit",
        "With --line and --measured: fit the value of KEY, any number of the line file "
        "(zone.2.heat_transfer_coefficient, zone.1.emissivity, material.conductivity, ...), to the measurements; "
        "repeat it for each value",
        "KEY"));
    parser.addOption(QCommandLineOption(
        "write-fitted", "With --fit: write the line with the fitted values to FILE, the rest as the line file has it",
        "FILE"));
}

// Any one of the three options sends the command to AnswerFit, which then demands the others it
// needs.
bool FitRequested(const QCommandLineParser& parser)
{
    return parser.isSet("measured") || parser.isSet("fit") || parser.isSet("write-fitted");
}

// Checks run in this order: --line, --measured, --fit, the answers a fit refuses, the line file,
// the answer options, then the measurement file. The first problem decides the exit code.
int AnswerFit(const QCommandLineParser& parser, char symbol)
{
    if (!parser.isSet("line")) {
        PrintError("--measured, --fit and --write-fitted calibrate a line: they need --line FILE");
        return UsageError;
    }
    if (!parser.isSet("measured")) {
        PrintError("--fit needs --measured FILE, the measured temperatures");
        return UsageError;
    }
    if (!parser.isSet("fit")) {
        PrintError("--measured needs --fit KEY, the value to fit");
        return UsageError;
    }
    for (const char* option : OtherAnswers)
        if (parser.isSet(option)) {
            PrintError(std::string("--") + option + " does not apply to --fit");
            return UsageError;
        }
    const std::string file = Local(parser.value("line"));
    const TLineFileReading reading = ReadLineFile(file);
    if (!reading.Line) {
        PrintError(LineProblemText(file, reading.Problem));
        return InputRefused;
    }
    std::vector<std::string> keys;
    for (const QString& key : parser.values("fit"))
        keys.push_back(Local(key));
    std::optional<TAnswerUncertaintyOptions> answers;
    // The code variable lives only inside this check; ReadFittedQuestion fills it when it refuses.
    if (int code = Success; !ReadFittedQuestion(parser, symbol, file, *reading.Line, keys, answers, code))
        return code;
    const std::string measuredFile = Local(parser.value("measured"));
    const TMeasurementReading measured = ReadMeasurementFile(measuredFile);
    if (!measured.Measurements) {
        PrintError(MeasurementProblemText(measuredFile, measured.Problem));
        return InputRefused;
    }
    // Any exception from fitting, printing, writing or answering ends here as a calculation fault.
    try {
        // The guard lasts for the whole block, so its flag is still valid for PrintFittedAnswers
        // after the fit.
        const InterruptGuard interrupt;
        const TLineFitReply reply = FitLine(*reading.Line, *measured.Measurements, keys, &interrupt.Requested());
        if (reply.Cancelled) {
            PrintError("Interrupted");
            return Interrupted;
        }
        if (!reply.Fit) {
            // A refusal with a positive RefusalLine belongs to a row of the measurement file and
            // is worded with that file's name; otherwise the refusal text is printed alone.
            PrintError(reply.RefusalLine > 0 ? MeasurementProblemText(measuredFile, {reply.RefusalLine, reply.Refusal})
                                             : reply.Refusal);
            return InputRefused;
        }
        for (const std::string& line : LineFitLines(*reply.Fit, symbol))
            Print(line);
        std::fflush(stdout);
        // The fitted line is written after the fit is printed; if writing fails, the command
        // returns FileFailure and no answers are given.
        if (parser.isSet("write-fitted") && !WriteFitted(Local(parser.value("write-fitted")), file, *reply.Fit))
            return FileFailure;
        if (answers)
            return PrintFittedAnswers(*reply.Fit, *answers, symbol, &interrupt.Requested());
    } catch (const std::exception& fault) {
        PrintError(std::string("The line's march failed: ") + fault.what());
        return CalculationFault;
    }
    return Success;
}
