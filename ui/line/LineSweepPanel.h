#pragma once
// The line window's sweep: one key of the line over a range, or two over a
// grid, every combination marched on every core, with progress and Cancel;
// the exit temperatures as a chart, or the answer chosen (the exit mean, a
// zone's end, where the target is reached, a speed or length solved at each
// point) as a colour map, drawn as the points come in (a few times a second,
// not at every point), and the points as CSV.

#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "plot/ChartExport.h"
#include "ui/line/LineSweepView.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TBackgroundJob;
class TChartView;
class TLineDocument;

class TLineSweepPanel final : public QWidget {
    Q_OBJECT
public:
    // target: the target typed, in °C; none when there is none to use.
    TLineSweepPanel(TLineDocument& document, std::function<std::optional<double>()> target, QWidget* parent);

    // The keys of the line in both boxes, each keeping its key where the
    // line still has it; refill: their ranges from the line's values again.
    void FillKeys(bool refill);
    // Starts the sweep of the keys and ranges shown; false, with the reason
    // beside the sweep, when they cannot be used.
    bool Start();
    void Cancel();
    void RequestStop();
    // Forgets the sweep shown (and one running): it was of the line before.
    void Clear();
    bool Running() const;
    // The sweep's points so far.
    const TLineSweepOutcome& Outcome() const { return sweep_; }
    // The answer the map shows, as chosen; the sweep solves at each point
    // when the choice is a solve.
    TLineSweepMapping Mapping() const;
    // The chart or the map shown, as an SVG or PNG picture.
    bool WritePicture(const QString& name, ChartFormat format, QSize size, QString& reason) const;

signals:
    // Export CSV was clicked.
    void ExportRequested();

private:
    // A row of the page: the key, its range and its count.
    struct TRange {
        QComboBox* Key = nullptr;
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
        QSpinBox* Count = nullptr;
    };

    void AddRange(QGridLayout* grid, int row, QWidget* first, TRange& range);
    QHBoxLayout* BuildRun();
    QStackedWidget* BuildViews();
    bool ReadAxis(const TRange& range, TLineSweepRequest& request);
    void Run(const TLineSweepRequest& request, std::size_t total);
    void Arrived(std::size_t index, const TLineSweepPoint& point);
    void Finish(std::size_t delivered, std::size_t total);
    void Failed(const QString& reason);
    void ShowSweep();
    void FillAnswers();
    // The solve the chosen answer asks of each point, if it is one.
    std::optional<TLineSolveRequest> ChosenSolve(double target) const;

    // An answer the map may show; a solve's unknown where it is one.
    struct TAnswerChoice {
        TLineSweepMapping Mapping;
        std::optional<TLineUnknown> Unknown;
        int Zone = 0;
    };

    TLineDocument& document_;
    std::function<std::optional<double>()> target_;
    TBackgroundJob* job_;
    TLineSweepOutcome sweep_;
    QTimer chartTimer_; // draws the points that came in since the last drawing
    std::array<TRange, 2> ranges_;
    QCheckBox* secondCheck_;
    QComboBox* answerCombo_;
    std::vector<TAnswerChoice> answers_;
    QPushButton* runButton_;
    QPushButton* cancelButton_;
    QPushButton* exportButton_;
    QProgressBar* progress_;
    QLabel* status_;
    QStackedWidget* views_;
    TChartView* chartView_;
    TColourMapView* mapView_;
};
