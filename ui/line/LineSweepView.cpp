/*
 * Draws a colour map in a widget that repaints whenever it is given a new map, and turns a sweep's
 * outcome into CSV lines: a header, a row for each point that was run, and a closing note when
 * some were not.
 */
#include "ui/line/LineSweepView.h"

#include <QPainter>

#include "plot/ChartExport.h"

TColourMapView::TColourMapView(QWidget* parent) : QWidget(parent), map_(LineSweepMap({}))
{
    setMinimumSize(360, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColourMapView::SetMap(TColourMap map)
{
    map_ = std::move(map);
    update();
}

void TColourMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintColourMap(painter, QRectF(rect()), map_);
}

std::vector<std::string> LineSweepCsv(const TLineSweepOutcome& outcome)
{
    std::vector<std::string> lines{LineSweepCsvHeader(outcome.Request)};
    for (std::size_t index = 0; index < outcome.Points.size(); ++index)
        if (outcome.Points[index]) // a cancelled sweep's points not run are left out
            lines.push_back(LineSweepCsvRow(outcome.Request, index, *outcome.Points[index]));
    // Each point run adds one row after the header, so fewer rows than points means the sweep
    // stopped early; the note is given the count of rows written.
    if (lines.size() - 1 < outcome.Points.size())
        lines.push_back(LineSweepCsvCancelled(outcome.Request, lines.size() - 1));
    return lines;
}
