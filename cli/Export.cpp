/*
 * Writes the tool's chart and CSV exports, either to a named file or to standard output when the
 * name is "-". ReadExportOptions turns --plot, --plot-size, --csv and --from into a
 * TExportRequest, adding default extensions and refusing bad combinations. ExportFromFile and
 * ExportRun then build the chart and the CSV lines from a result file or from a run, and hand them
 * to WritePlot and WriteCsv. Confirmation lines go to ReportStream, which moves to standard error
 * whenever either export occupies standard output, so exported bytes never mix with report text.
 * CreateApplication has to run first: it picks a GUI application only when the arguments ask for
 * --plot.
 */
#include "cli/Export.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"
#include "plot/ChartExport.h"
#include "plot/ResultCharts.h"
#include "report/ResultCsv.h"
#include "report/ResultFileReader.h"

namespace {

// The export's own options. ReadExportOptions refuses an empty value for any of them, and with
// --from it refuses every option not in this list.
const char* const ExportOptionNames[] = {"plot", "plot-size", "csv", "from"};

bool IsStandardOutput(const QString& name) { return name == QLatin1String("-"); }

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

void Report(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

// The absolute path with the platform's separators, as the "written to" lines show it.
QString Shown(const QString& name) { return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()); }

} // namespace

namespace {

// Shared by both WritePlot overloads; Picture is a Chart or a TColourMap, passed unchanged to
// WriteChart or WriteChartFile. The request must already have passed ReadExportOptions, because a
// file name is dereferenced through ChartFormatOf without a check here.
template <class Picture>
bool WritePicture(const TExportRequest& request, const Picture& chart)
{
    QString reason;
    if (IsStandardOutput(request.plot)) {
        // The QFile wraps the process's stdout instead of a path. Standard output always gets SVG,
        // and the flush result is checked too, so a failure that only shows when flushing is still
        // reported.
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) ||
            !WriteChart(chart, request.plotSize, ChartFormat::Svg, out, reason) || !out.flush()) {
            // Prefers the chart writer's reason; when it set none, the failure came from opening
            // or flushing the QFile, so that error text is used.
            Report(QStringLiteral("Cannot write the plot to standard output: %1")
                       .arg(reason.isEmpty() ? out.errorString() : reason));
            return false;
        }
        return true;
    }
    if (!WriteChartFile(chart, request.plotSize, *ChartFormatOf(request.plot), request.plot, reason)) {
        Report(QStringLiteral("Cannot write the plot \"%1\": %2").arg(request.plot, reason));
        return false;
    }
    // Goes to stdout normally, or to stderr when --csv is "-", so the confirmation never lands
    // inside the CSV.
    std::fprintf(request.ReportStream(), "Plot written to %s\n", Shown(request.plot).toLocal8Bit().constData());
    return true;
}

} // namespace

bool WritePlot(const TExportRequest& request, const Chart& chart) { return WritePicture(request, chart); }

bool WritePlot(const TExportRequest& request, const TColourMap& map) { return WritePicture(request, map); }

// On standard output each line is written raw and followed by "\r\n". Errors are only checked
// once, after every line, through fflush and ferror, so a failure partway through is reported at
// the end as a single message.
bool WriteCsv(const TExportRequest& request, const std::vector<std::string>& lines)
{
    if (IsStandardOutput(request.csv)) {
        for (const std::string& line : lines) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputs("\r\n", stdout);
        }
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            Report(QStringLiteral("Cannot write the table to standard output"));
            return false;
        }
        return true;
    }
    std::string reason;
    bool written = false;
    // A write that fails after the file was opened raises; report it alike.
    RunReportingErrors([&] { written = WriteCsvFile(Local(request.csv), lines, reason); });
    if (!written) {
        // When the write fails with no reason text set, nothing more is printed here; the result
        // is still false.
        if (!reason.empty())
            Report(QStringLiteral("Cannot write the CSV file \"%1\": %2")
                       .arg(request.csv, QString::fromLocal8Bit(reason)));
        return false;
    }
    std::fprintf(request.ReportStream(), "CSV written to %s\n", Shown(request.csv).toLocal8Bit().constData());
    return true;
}

std::FILE* TExportRequest::ReportStream() const
{
    // Example: "--csv -" with "--plot p.svg" gives stderr; "--plot p.svg" alone gives stdout.
    return IsStandardOutput(plot) || IsStandardOutput(csv) ? stderr : stdout;
}

// Scans argv itself before Qt parses anything, because the kind of application object has to be
// chosen before the parser exists.
std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv)
{
    bool drawing = false;
    // Scanning stops at "--", so a literal "--plot" after it does not count.
    for (int index = 1; index < argc && std::strcmp(argv[index], "--") != 0; ++index)
        drawing = drawing || std::strcmp(argv[index], "--plot") == 0 || std::strncmp(argv[index], "--plot=", 7) == 0;
    if (!drawing)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Set only when unset or empty, so a platform the user chose stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform's start-up notes (no session runtime folder, say) mean
    // nothing to a tool without windows; its output stays the tool's own.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // Every message except a fatal one is dropped while the handler is installed.
            if (type == QtFatalMsg)
                std::fprintf(stderr, "%s (%s)\n", text.toLocal8Bit().constData(), context.category);
        });
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    // Restoring the earlier handler straight after construction limits the filtering to messages
    // raised while the application starts.
    qInstallMessageHandler(previous);
    return application;
}

void AddExportOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(QStringLiteral("plot"),
                                        "Also draw the cooling curves: an SVG or PNG picture by the file's extension, "
                                        "SVG with .svg added to a name without one (- for SVG on standard output); "
                                        "with --line and --sweep, the sweep's chart or colour map",
                                        "file"));
    parser.addOption(QCommandLineOption(
        QStringLiteral("plot-size"), "Size of the picture in pixels, 400x300 to 4000x3000 (default 800x600)", "WxH"));
    parser.addOption(QCommandLineOption(QStringLiteral("csv"),
                                        "Also write the table as CSV: every node at full precision with the radius of "
                                        "each in the header row (- for standard output, the answers of --target and "
                                        "--exact then on standard error; .csv added to a name without an extension); "
                                        "with --sweep, the sweep's summary instead",
                                        "file"));
    parser.addOption(QCommandLineOption(QStringLiteral("from"),
                                        "Draw or tabulate an existing result file instead of calculating (only its "
                                        "eleven columns exist then)",
                                        "result-file"));
}

// Examples: "out" with "svg" gives "out.svg"; "out.png" and "-" come back unchanged, and so does
// an empty name, which keeps meaning "no export".
QString WithExtension(const QString& name, const char* extension)
{
    if (name.isEmpty() || IsStandardOutput(name) || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + QLatin1String(extension);
}

bool ReadExportOptions(const QCommandLineParser& parser, TExportRequest& request, QString& error)
{
    // Resets the request first, so nothing left from an earlier call survives a refusal.
    request = TExportRequest{};
    request.plot = WithExtension(parser.value(QStringLiteral("plot")), "svg");
    request.csv = WithExtension(parser.value(QStringLiteral("csv")), "csv");
    request.from = parser.value(QStringLiteral("from"));
    // Empty names stay empty through WithExtension, so "--csv=" is still caught here as a missing
    // file name.
    for (const char* name : ExportOptionNames)
        if (parser.isSet(QString::fromLatin1(name)) && parser.value(QString::fromLatin1(name)).isEmpty()) {
            error = QStringLiteral("--%1 needs a file name").arg(QString::fromLatin1(name));
            return false;
        }
    // A name with no extension has already become ".svg", so only an explicit extension can be
    // refused: "out.jpg" is refused, while "out" is accepted as "out.svg".
    if (!request.plot.isEmpty() && !IsStandardOutput(request.plot) && !ChartFormatOf(request.plot)) {
        error = QStringLiteral("--plot writes .svg or .png files, not \"%1\"").arg(request.plot);
        return false;
    }
    if (parser.isSet(QStringLiteral("plot-size"))) {
        if (request.plot.isEmpty()) {
            error = QStringLiteral("--plot-size needs --plot");
            return false;
        }
        // One to five digits on each side of "x" or "X". "1024x768" passes; "300x300" fails on the
        // width; text that does not match gives 0x0, which falls below the range and is refused
        // with the same message.
        static const QRegularExpression form(QStringLiteral("^([0-9]{1,5})[xX]([0-9]{1,5})$"));
        const QRegularExpressionMatch match = form.match(parser.value(QStringLiteral("plot-size")));
        const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (width < 400 || width > 4000 || height < 300 || height > 3000) {
            error = QStringLiteral("--plot-size takes WIDTHxHEIGHT from 400x300 to 4000x3000, not \"%1\"")
                        .arg(parser.value(QStringLiteral("plot-size")));
            return false;
        }
        request.plotSize = QSize(width, height);
    }
    // Only one export can own standard output.
    if (IsStandardOutput(request.plot) && IsStandardOutput(request.csv)) {
        error = QStringLiteral("--plot and --csv cannot both write to standard output");
        return false;
    }
    if (!request.from.isEmpty()) {
        if (!request.Any()) {
            error = QStringLiteral("--from needs --plot or --csv");
            return false;
        }
        // With --from, every option set on the command line must be an export option: "--from r
        // --plot p.svg --target 50" is refused, naming --target.
        for (const QString& name : parser.optionNames()) {
            bool ours = false;
            for (const char* option : ExportOptionNames)
                ours = ours || name == QLatin1String(option);
            if (!ours) {
                error = QStringLiteral("--from draws an existing result file: --%1 does not apply").arg(name);
                return false;
            }
        }
    }
    return true;
}

// Reads the result file and reports the refusal through RefusalText. When both exports are asked
// for, the CSV is still attempted after a failed plot.
bool ExportFromFile(const TExportRequest& request)
{
    TResultFileContents contents;
    TResultFileError error;
    const std::string name = Local(request.from);
    if (!ReadResultFile(name, contents, error)) {
        Report(QString::fromLocal8Bit(RefusalText(name, error)));
        return false;
    }
    bool written = true;
    if (!request.plot.isEmpty())
        written = WritePlot(request, CoolingChart(CurvesOf(contents), QChar::fromLatin1(DecimalSymbol())));
    if (!request.csv.isEmpty())
        written = WriteCsv(request, ResultFileCsv(contents)) && written;
    return written;
}

// A null exact or target leaves that layer out of the chart. The CSV gets the run's table alone,
// whichever of the two are given.
bool ExportRun(const TExportRequest& request, const TInputConditions& conditions, const TResultTable& table,
               const TExactPath* exact, const TTargetAnswers* target)
{
    bool written = true;
    if (!request.plot.isEmpty())
        written = WritePlot(
            request, CoolingChart(CurvesOf(conditions, table), QChar::fromLatin1(DecimalSymbol()), 0, exact, target));
    if (!request.csv.isEmpty())
        written = WriteCsv(request, RunCsv(conditions, table)) && written;
    return written;
}
