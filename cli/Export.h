#pragma once
// The command-line tool's pictures and tables: the cooling-curve chart as
// SVG or PNG (--plot, --plot-size) and the table as CSV (--csv), of the run
// just made or of an existing result file (--from). "-" is standard output.

#include <QSize>
#include <QString>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "run/PathAnswers.h"

class QCommandLineParser;
class QCoreApplication;

struct TExportRequest {
    QString plot; // empty: no picture
    QSize plotSize{800, 600};
    QString csv;  // empty: no table
    QString from; // empty: the run just made
    bool Any() const { return !plot.isEmpty() || !csv.isEmpty(); }
    // Where the tool's own report lines go: standard error while standard
    // output carries a picture or a table.
    std::FILE* ReportStream() const;
};

// The application object: a QGuiApplication when the arguments ask for a
// picture (drawing text needs one), a QCoreApplication otherwise. The tool
// never shows a window, so unless the user chose a platform, Qt's
// offscreen one draws the pictures, display or not.
std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv);

void AddExportOptions(QCommandLineParser& parser);

// An export's file name with the format's extension ("csv", "svg") added
// where it has none; standard output ("-") and any other extension as given.
QString WithExtension(const QString& name, const char* extension);

// Reads and checks the export options; false with the reason on a usage
// error.
bool ReadExportOptions(const QCommandLineParser& parser, TExportRequest& request, QString& error);

struct Chart;
struct TColourMap;

// Each returns false after reporting on standard error what failed.
// The chart to the request's --plot (SVG on standard output for "-"), the
// lines to its --csv.
bool WritePlot(const TExportRequest& request, const Chart& chart);
bool WritePlot(const TExportRequest& request, const TColourMap& map);
bool WriteCsv(const TExportRequest& request, const std::vector<std::string>& lines);
bool ExportFromFile(const TExportRequest& request);
// The run's table; the chart with the exact solution and the target's
// crossings when they are given, as the viewer draws them.
bool ExportRun(const TExportRequest& request, const TInputConditions& conditions, const TResultTable& table,
               const TExactPath* exact = nullptr, const TTargetAnswers* target = nullptr);
