/*
 * Holds a chart and its state, and repaints when either changes. The layout is recomputed from the
 * widget's current rectangle on every call, so a click maps through the same layout that painting
 * uses. A left click inside the plot is emitted as a value in chart units.
 */
#include "ui/common/ChartView.h"

#include <QMouseEvent>
#include <QPainter>

TChartView::TChartView(QWidget* parent) : QWidget(parent)
{
    // Small enough that the viewer at its smallest still lays out without overlap.
    setMinimumSize(360, 200);
    // Qt skips clearing the background, so what paintChart draws must cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChartView::SetChart(Chart chart)
{
    chart_ = std::move(chart);
    update();
}

void TChartView::SetState(ChartState state)
{
    // An unchanged state causes no repaint.
    if (state == state_)
        return;
    state_ = state;
    update();
}

ChartLayout TChartView::CurrentLayout() const
{
    return layOutChart(QRectF(rect()), chart_, const_cast<TChartView*>(this));
}

void TChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChart(painter, QRectF(rect()), chart_, state_);
}

void TChartView::mousePressEvent(QMouseEvent* event)
{
    const ChartLayout layout = CurrentLayout();
    if (event->button() == Qt::LeftButton && layout.plot.contains(event->position()))
        emit Clicked(layout.ToValue(event->position()));
    // The press is still passed on to the base handler.
    QWidget::mousePressEvent(event);
}
