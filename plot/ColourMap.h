#pragma once
// A grid of values over two axes drawn as colours, as a value like a Chart:
// a cell around each pair of the axes' values in the colour of its value,
// hatched where there is none, the axes' ticks and titles, and the scale of
// colours beside the cells. One routine draws it on any QPainter.

#include <QChar>
#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

struct TColourMap {
    QString Title;
    QString XTitle; // with its unit, as a chart's axis title
    QString YTitle;
    QString ValueTitle;         // the scale's
    std::vector<double> X;      // the cells' centres across
    std::vector<double> Y;      // and up
    std::vector<double> Values; // X.size() * Y.size(), x varying slowest; NaN where none
    QString Note;               // written in place of the cells while there are none
    QChar DecimalSymbol = QLatin1Char('.');
};

// The colour of fraction 0..1 of the value range: dark blue to yellow,
// light rising with the value, so that a grey print still reads.
QColor MapColour(double fraction);

void paintColourMap(QPainter& painter, QRectF rect, const TColourMap& map);
