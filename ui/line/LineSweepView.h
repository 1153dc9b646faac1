#pragma once
// The line window's sweep results: over one key, the exit temperatures
// against the swept value as a Chart; over two, the exit mean as a colour
// map, drawn by one routine for the screen and for export. And the sweep as
// CSV, with the command-line tool's columns.

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "plot/Chart.h"
#include "run/LineSweep.h"

class QPainter;

// The points of a sweep as they arrive; refused points have no values.
struct TLineSweepOutcome {
    TLineSweepRequest Request;
    std::vector<std::optional<TLineSweepPoint>> Points; // in grid order, empty until delivered
};

// The exit axis, surface and mean against the first key's values (in the
// unit they were given in).
Chart LineSweepChart(const TLineSweepOutcome& outcome);

// The exit mean over two keys: the first across, the second up.
struct TColourMap {
    QString Title;
    QString XTitle;
    QString YTitle;
    QString ValueTitle;
    std::vector<double> X; // the cells' centres
    std::vector<double> Y;
    std::vector<double> Values; // X.size() * Y.size(), x varying slowest; NaN where none
};
TColourMap LineSweepMap(const TLineSweepOutcome& outcome);

// The colour of fraction 0..1 of the value range: dark blue to yellow,
// light rising with the value, so that a grey print still reads.
QColor MapColour(double fraction);

void paintColourMap(QPainter& painter, QRectF rect, const TColourMap& map);

// Draws a colour map at the widget's size.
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

// Writes the map as SVG or PNG (by name), whole or not at all.
bool WriteColourMapFile(const TColourMap& map, QSize size, const QString& fileName, QString& reason);

// The sweep as CSV lines: each key with its unit, the exit axis, surface
// and mean, the error estimate, with a target its crossing's z and zone,
// and a note.
std::vector<std::string> LineSweepCsv(const TLineSweepOutcome& outcome);
