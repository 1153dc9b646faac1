#pragma once
// The line window's charts, a tab each: the temperatures along the line
// (a click on it picks the row of the radial profile), the radial profile
// of one row of the table, and the sweep's page beside them.

#include <QTabWidget>

#include <memory>

#include "plot/Chart.h"

class QLabel;
class QSlider;
class TChartView;
struct TLineAnswers;

class TLineChartsPanel final : public QTabWidget {
    Q_OBJECT
public:
    explicit TLineChartsPanel(QWidget* parent);

    // The answers in the charts, the profile kept where it was along the line.
    void Show(std::shared_ptr<const TLineAnswers> answers);
    // Whether the answers shown are those of the line as it stands; stale
    // charts are drawn so on screen, never in a picture written.
    void ShowStale(bool stale);
    // The chart along the line, or the profile's on its tab.
    const Chart& ChartShown() const;

private:
    void ShowProfile();
    void PickRow(double z);

    std::shared_ptr<const TLineAnswers> answers_; // the answers shown; null before the first
    TChartView* lineView_;
    QWidget* profilePage_;
    TChartView* profileView_;
    QSlider* profileSlider_;
    QLabel* profileLabel_;
};
