// vorelda-cli: one calculation without a window, with the window's texts,
// checks and messages. Messages and the error report go to standard error,
// one line each; success prints where the file was written.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "calc/InputFields.h"
#include "cli/AnswerOptions.h"
#include "cli/AnswerPrinting.h"
#include "cli/ExitCodes.h"
#include "cli/Export.h"
#include "cli/FitCommand.h"
#include "cli/LineCommand.h"
#include "cli/Printing.h"
#include "cli/SweepOutput.h"
#include "cli/UncertaintyCommand.h"
#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"
#include "run/AnswerText.h"
#include "run/InputChecks.h"
#include "run/RunSequence.h"

namespace {

int ExitCodeOf(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Completed:
        return Success;
    case RunOutcome::Refused:
        return InputRefused;
    case RunOutcome::FileNotCreated:
    case RunOutcome::TableNotAppended:
    case RunOutcome::WriteFailed:
        return FileFailure;
    case RunOutcome::CalculationFault:
        return CalculationFault;
    }
    return CalculationFault;
}

// The answers, the run and its exports, once the options are known to be
// usable. Every client marches once: the run's table serves the answers,
// the plot and the CSV.
int Answer(const TAnswerRequest& answers, const TExportRequest& exports, const TFieldTexts& texts, char symbol)
{
    if (!answers.Sweeps.empty()) {
        // A target outside the range of every combination is refused at
        // once; with a temperature swept, each line tells.
        TInputConditions base;
        const bool temperaturesSwept = std::any_of(answers.Sweeps.begin(), answers.Sweeps.end(), [](const auto& s) {
            return s.Field == OuterTemperatureField || s.Field == InitialTemperatureField;
        });
        if (answers.Target && !temperaturesSwept && ReadConditions(base, texts, symbol) &&
            !TargetWithinRange(*answers.Target, base)) {
            PrintError(TargetRefusalText(*answers.Target, base, symbol));
            return InputRefused;
        }
        return PrintSweep(answers, texts, symbol);
    }

    TInputConditions conditions;
    const TCheckResult check = CheckConditions(conditions, texts, symbol);
    const bool read = check.Passed() || check.Refusal->Check != InputCheck::Reading;
    auto refuseTarget = [&] {
        PrintError(TargetRefusalText(*answers.Target, conditions, symbol));
        return InputRefused;
    };
    if (answers.SolveSpeed) {
        if (!check.Passed()) {
            ShowMessage(check.Refusal->Message);
            return InputRefused;
        }
        if (!TargetWithinRange(*answers.Target, conditions))
            return refuseTarget();
        return PrintFastestSpeed(answers, conditions, symbol);
    }
    // A target with no answer is refused before the run, so that no file is
    // written for it; texts that cannot be read are left to the checks.
    if (answers.Target && read && !TargetWithinRange(*answers.Target, conditions))
        return refuseTarget();
    if (!check.Passed()) {
        ShowMessage(check.Refusal->Message);
        return InputRefused;
    }

    const TRunResult run = RunCheckedCalculation(conditions);
    ShowMessages(run.Messages);
    if (run.Outcome != RunOutcome::Completed)
        return ExitCodeOf(run.Outcome);
    std::error_code error;
    const std::filesystem::path written = std::filesystem::absolute(conditions.SaveFileName, error);
    std::fprintf(exports.ReportStream(), "Calculation is successfully finished ! Result written to %s\n",
                 error ? conditions.SaveFileName.c_str() : written.c_str());

    // The answers first, on standard output; the pictures and tables after.
    const TRunAnswers computed = AnswersOfRun(answers, conditions, *run.Table);
    PrintRunAnswers(computed, conditions, *run.Table, symbol);
    std::fflush(stdout);
    return ExportRun(exports, conditions, *run.Table, computed.ExactPath ? &*computed.ExactPath : nullptr,
                     computed.Targets ? &*computed.Targets : nullptr)
               ? Success
               : FileFailure;
}

} // namespace

namespace {

void AddOptions(QCommandLineParser& parser, char decimalSymbol)
{
    const TFieldTexts defaults = DefaultFieldTexts(decimalSymbol);
    parser.setApplicationDescription(
        "Computes how a round bar travelling through surroundings of fixed temperature cools or heats,\n"
        "and writes the result file. Numbers use the decimal symbol of the numeric locale (now '" +
        QString(QChar(decimalSymbol)) + "').");
    parser.addHelpOption();
    parser.addVersionOption();
    for (const TInputField& field : InputFields) {
        const QString defaultText = QString::fromLocal8Bit(defaults[static_cast<std::size_t>(field.Field)]);
        parser.addOption(QCommandLineOption(
            QString::fromLatin1(field.Option),
            QString::fromStdString(FieldHelp(field.Field)) + " (default " + defaultText + ")", "text", defaultText));
    }
    AddAnswerOptions(parser);
    AddExportOptions(parser);
    AddLineOptions(parser);
    AddUncertaintyOptions(parser);
    AddFitOptions(parser);
}

// The window's run from the field options, with its answers and exports.
int AnswerWindowRun(const QCommandLineParser& parser, char decimalSymbol)
{
    TExportRequest exports;
    QString exportError;
    if (!ReadExportOptions(parser, exports, exportError)) {
        std::fprintf(stderr, "%s\n", exportError.toLocal8Bit().constData());
        return UsageError;
    }
    if (!exports.from.isEmpty())
        return ExportFromFile(exports) ? Success : FileFailure;

    TFieldTexts texts;
    for (const TInputField& field : InputFields)
        texts[static_cast<std::size_t>(field.Field)] =
            parser.value(QString::fromLatin1(field.Option)).toLocal8Bit().toStdString();

    // The export and the answers share standard output, and a sweep or the
    // speed search writes no result file to draw.
    const bool answersReplaceTheRun = parser.isSet("sweep") || parser.isSet("solve");
    if (answersReplaceTheRun && !exports.plot.isEmpty()) {
        std::fprintf(stderr, "--plot draws the run's result file: it does not apply to --sweep or --solve\n");
        return UsageError;
    }
    if (parser.isSet("solve") && !exports.csv.isEmpty()) {
        std::fprintf(stderr, "--csv writes the run's table or a sweep's summary: it does not apply to --solve\n");
        return UsageError;
    }
    SetAnswerStream(exports.ReportStream());
    std::string answerError;
    const std::optional<TAnswerRequest> answers = ReadAnswerOptions(parser, decimalSymbol, answerError);
    if (!answers) {
        PrintError(answerError);
        return UsageError;
    }
    try {
        return Answer(*answers, exports, texts, decimalSymbol);
    } catch (...) {
        ReportCurrentException();
        return CalculationFault;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const auto application = CreateApplication(argc, argv);
    QCoreApplication::setApplicationName("vorelda-cli");
    QCoreApplication::setApplicationVersion(VORELDA_VERSION);

    const char decimalSymbol = DecimalSymbol();
    QCommandLineParser parser;
    AddOptions(parser, decimalSymbol);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", parser.errorText().toLocal8Bit().constData());
        return UsageError;
    }
    if (parser.isSet("help")) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return Success;
    }
    if (parser.isSet("version")) {
        std::printf("vorelda-cli %s\n", VORELDA_VERSION);
        return Success;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Unexpected argument: %s\n",
                     parser.positionalArguments().first().toLocal8Bit().constData());
        return UsageError;
    }
    if (FitRequested(parser))
        return AnswerFit(parser, decimalSymbol);
    if (LineRequested(parser) || UncertaintyAsked(parser))
        return AnswerLineWithUncertainty(parser, decimalSymbol);
    return AnswerWindowRun(parser, decimalSymbol);
}
