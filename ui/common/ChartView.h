#pragma once
// A chart drawn at the widget's size, for every window that shows one; a
// click inside the plot area tells where, in the chart's units.

#include <QPointF>
#include <QWidget>

#include "plot/Chart.h"

class TChartView : public QWidget {
    Q_OBJECT
public:
    explicit TChartView(QWidget* parent);
    void SetChart(Chart chart);
    const Chart& CurrentChart() const { return chart_; }
    // Stale: drawn washed out under a note; the chart itself stays as it is.
    void SetState(ChartState state);
    ChartState State() const { return state_; }
    ChartLayout CurrentLayout() const;

signals:
    void Clicked(QPointF value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Chart chart_;
    ChartState state_ = ChartState::Current;
};
