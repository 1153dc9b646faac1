#pragma once
// The line window's sweep results: the widget that draws the sweep's
// colour map (its charts are in plot/LineSweepCharts.h), and the sweep as
// CSV, with the command-line tool's columns.

#include <QSize>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "plot/ColourMap.h"
#include "plot/LineSweepCharts.h"

// Draws a colour map at the widget's size; until it is given one, the map
// of no sweep, which says to sweep two keys.
class TColourMapView : public QWidget {
    Q_OBJECT
public:
    explicit TColourMapView(QWidget* parent);
    void SetMap(TColourMap map);
    const TColourMap& CurrentMap() const { return map_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColourMap map_;
};

// The sweep as CSV lines: each key with its unit, the exit axis, surface
// and mean, the error estimate, with a target its crossing's z and zone,
// and a note.
std::vector<std::string> LineSweepCsv(const TLineSweepOutcome& outcome);
