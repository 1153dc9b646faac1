// vorelda-cli: one calculation without a window, with the window's texts,
// checks and messages. Messages and the error report go to standard error,
// one line each; success prints where the file was written.

#include <cstdio>
#include <filesystem>
#include <string>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "cli/Answers.h"
#include "cli/ExitCodes.h"
#include "cli/Export.h"
#include "platform/DecimalSymbol.h"
#include "run/InputChecks.h"
#include "run/RunSequence.h"

namespace {

struct FieldOption {
    int field;
    const char* name;
    const char* description;
};

// In the order of the reading.
constexpr FieldOption FieldOptions[] = {
    {DensityField, "density", "Density, g/cm3"},
    {SpecificHeatField, "specific-heat", "Specific heat, cal/(g.C)"},
    {ConductivityField, "conductivity", "Thermal conductivity, cal/(s.cm.C)"},
    {DiameterField, "diameter", "Diameter of the bar, cm"},
    {HeatTransferCoeffField, "heat-transfer-coefficient", "Surface heat-transfer coefficient, cal/(cm2.s.C)"},
    {LengthField, "length", "Length of the path, cm"},
    {SpeedField, "speed", "Travel speed, m/min"},
    {OuterTemperatureField, "outer-temperature", "Temperature of the surroundings, C"},
    {InitialTemperatureField, "initial-temperature", "Initial temperature of the bar, C"},
    {IncrementField, "increment", "Axial increment, cm"},
    {LayersField, "layers", "Number of layers, 3 to 100"},
    {SaveFileNameField, "output", "Result file; a relative name is relative to the current folder"},
};

} // namespace

int main(int argc, char* argv[])
{
    const auto application = CreateApplication(argc, argv);
    QCoreApplication::setApplicationName("vorelda-cli");
    QCoreApplication::setApplicationVersion(VORELDA_VERSION);

    const char decimalSymbol = DecimalSymbol();
    const TFieldTexts defaults = DefaultFieldTexts(decimalSymbol);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Computes how a round bar travelling through surroundings of fixed temperature cools or heats,\n"
        "and writes the result file. Numbers use the decimal symbol of the numeric locale (now '" +
        QString(QChar(decimalSymbol)) + "').");
    parser.addHelpOption();
    parser.addVersionOption();
    for (const FieldOption& option : FieldOptions) {
        const QString defaultText = QString::fromLocal8Bit(defaults[static_cast<std::size_t>(option.field)]);
        parser.addOption(QCommandLineOption(QString::fromLatin1(option.name),
                                            QString::fromLatin1(option.description) + " (default " + defaultText + ")",
                                            "text", defaultText));
    }
    AddAnswerOptions(parser);
    AddExportOptions(parser);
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
        std::fprintf(stderr, "Unexpected argument: %s\n", parser.positionalArguments().first().toLocal8Bit().constData());
        return UsageError;
    }

    TExportRequest exports;
    QString exportError;
    if (!ReadExportOptions(parser, exports, exportError)) {
        std::fprintf(stderr, "%s\n", exportError.toLocal8Bit().constData());
        return UsageError;
    }
    if (!exports.from.isEmpty())
        return ExportFromFile(exports) ? Success : FileFailure;

    TFieldTexts texts;
    for (const FieldOption& option : FieldOptions)
        texts[static_cast<std::size_t>(option.field)] =
            parser.value(QString::fromLatin1(option.name)).toLocal8Bit().toStdString();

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
    if (!answersReplaceTheRun && (parser.isSet("target") || parser.isSet("exact")) &&
        (exports.plot == "-" || exports.csv == "-")) {
        std::fprintf(stderr, "--target and --exact print to standard output: write the plot or the CSV to a file\n");
        return UsageError;
    }
    if (const std::optional<int> answered = AnswerInsteadOfRun(parser, texts))
        return *answered;

    TInputConditions conditions;
    const RunOutcome outcome = RunCalculation(conditions, texts, [&conditions, &exports] {
        std::error_code error;
        const std::filesystem::path written = std::filesystem::absolute(conditions.SaveFileName, error);
        std::fprintf(exports.ReportStream(), "Calculation is successfully finished ! Result written to %s\n",
                    error ? conditions.SaveFileName.c_str() : written.c_str());
    });
    switch (outcome) {
    case RunOutcome::Completed:
    {
        // The answers first, on standard output; the pictures and tables after.
        const int answered = AnswerAfterRun(parser, conditions);
        if (answered != Success)
            return answered;
        return ExportRun(exports, conditions) ? Success : FileFailure;
    }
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
