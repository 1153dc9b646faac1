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
#include "platform/InputFile.h"
#include "report/LineFile.h"
#include "report/LineFileEdit.h"
#include "report/MeasurementFile.h"
#include "run/LineFit.h"

namespace {

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The options of the line's other answers, which a fit replaces.
constexpr const char* OtherAnswers[] = {"target", "of",  "exact", "solve",     "sweep",       "map",
                                        "jobs",   "csv", "plot",  "uncertain", "monte-carlo", "seed"};

bool WriteFitted(const std::string& path, const std::string& lineFile, const TLineFit& fit)
{
    std::string original;
    std::string reason;
    ReadFileStart(lineFile, MaxLineFileBytes + 1, original, reason);
    const TLineFileReading reading = ReadLineText(original);
    const TLineFileEdit edit = EditLineText(original, LineToWrite(fit), reading.Target);
    for (const std::string& loss : edit.Losses)
        PrintError("--write-fitted " + path + ": written anew, without " + loss);
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(edit.Text.data(), static_cast<qint64>(edit.Text.size())) != static_cast<qint64>(edit.Text.size()) ||
        !file.commit()) {
        PrintError("cannot write " + path + ": " + Local(file.errorString()));
        return false;
    }
    return true;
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

bool FitRequested(const QCommandLineParser& parser)
{
    return parser.isSet("measured") || parser.isSet("fit") || parser.isSet("write-fitted");
}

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
    const std::string measuredFile = Local(parser.value("measured"));
    const TMeasurementReading measured = ReadMeasurementFile(measuredFile);
    if (!measured.Measurements) {
        PrintError(MeasurementProblemText(measuredFile, measured.Problem));
        return InputRefused;
    }
    std::vector<std::string> keys;
    for (const QString& key : parser.values("fit"))
        keys.push_back(Local(key));
    try {
        const TLineFitReply reply = FitLine(*reading.Line, *measured.Measurements, keys);
        if (!reply.Fit) {
            PrintError(reply.RefusalLine > 0 ? MeasurementProblemText(measuredFile, {reply.RefusalLine, reply.Refusal})
                                             : reply.Refusal);
            return InputRefused;
        }
        for (const std::string& line : LineFitLines(*reply.Fit, symbol))
            Print(line);
        std::fflush(stdout);
        if (parser.isSet("write-fitted") && !WriteFitted(Local(parser.value("write-fitted")), file, *reply.Fit))
            return FileFailure;
    } catch (const std::exception& fault) {
        PrintError(std::string("The line's march failed: ") + fault.what());
        return CalculationFault;
    }
    return Success;
}
