#pragma once
// The results viewer: a window of its own for one result file, opened by a
// double-click in the main window's file list. Tabs show the cooling curves
// along the path, the radial profile of a chosen row, the table and the
// inputs; the pictures and the table export as SVG, PNG and CSV through
// the same code as the command-line tool. Several may be open at once;
// they close with the main window.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "plot/Chart.h"
#include "plot/ChartExport.h"
#include "plot/ResultCharts.h"
#include "report/ResultFileReader.h"
#include "ui/common/ChartView.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableWidget;

class TResultsViewer : public QWidget {
    Q_OBJECT
public:
    TResultsViewer(const QString& path, TResultFileContents contents, QWidget* parent);

    // The file's absolute path, as given when opened.
    QString Path() const { return path_; }
    const TResultFileContents& Contents() const { return contents_; }
    const ResultCurves& Curves() const { return curves_; }

    // Reads the file again and shows what it now holds, on the same row
    // where it still exists. A file that no longer reads shows its message
    // and the viewer keeps what it showed.
    bool Reload();

    // The row shown in the profile and marked on the curves, 1-based.
    void SelectRow(int row);
    int SelectedRow() const { return row_; }

    // Asks for the file an export goes to (a save dialog); empty cancels.
    // Tests replace it.
    std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)> ChooseExportFile;

    void ExportPicture(ChartFormat format);
    void ExportCsv();

    // The crossings of the target shown, if one is.
    const std::optional<TTargetAnswers>& Crossings() const { return crossings_; }
    // Whether the curves come from the march repeated from the file's inputs
    // (full precision) rather than from the file's rounded values.
    bool FromMarch() const { return fromMarch_; }
    // The cooling chart as shown, with the row cursor at markedRow (0: none).
    Chart CoolingChartShown(int markedRow) const;

    QTabWidget* Tabs;
    QWidget* CoolingPage; // the chart with the exact solution and target controls
    TChartView* CoolingView;
    QCheckBox* ExactCheck;
    QLineEdit* TargetEdit;
    QLabel* CrossingsLabel;
    QWidget* ProfilePage; // the profile with its range toggle
    TChartView* ProfileView;
    QCheckBox* WholeRangeCheck;
    TChartView* DeviationView;
    QTableWidget* Table;
    QTableWidget* Inputs;
    QSlider* RowSlider;
    QLabel* RowLabel;
    QLabel* StatusLabel;
    QPushButton* ExportSvgButton;
    QPushButton* ExportPngButton;
    QPushButton* ExportCsvButton;
    // Opens the run's inputs as a one-zone line in a line window.
    QPushButton* OpenAsLineButton;

signals:
    // An export was written to path (absolute), for a list of its folder to show it.
    void FileWritten(const QString& path);

private:
    void BuildTabs();
    void BuildControls();
    void Connect();
    void Show(TResultFileContents contents);
    void FindCrossings();
    void DrawCooling();
    void FillTable();
    void FillInputs();
    void CopySelection() const;
    QString Suggestion(const QString& suffix) const;
    void Written(const QString& name);

    QString path_;
    TResultFileContents contents_;
    ResultCurves curves_;
    // Null when the file's inputs give no exact solution.
    std::unique_ptr<TExactSolution> exact_;
    TExactPath exactPath_;
    TDeviationPath deviations_;
    std::optional<TTargetAnswers> crossings_;
    bool fromMarch_ = false;
    int row_ = 0;
    QChar decimalSymbol_;
};

// Opens a viewer for the file, or brings forward (after reading it again)
// the one that already shows it. A file that is not a result file gets its
// message and no window; the result is then nullptr.
TResultsViewer* OpenResultsViewer(const QString& path, QWidget* mainWindow);

// Reads again every open viewer of this file (a relative name counts from
// the current directory).
void ReloadResultsViewers(const QString& path);

// The viewers open now, oldest first.
std::vector<TResultsViewer*> OpenResultsViewers();
