#pragma once
// A plant's measured temperatures on the chart along the line: each a
// circle in the colour of the curve of the temperature it names (mean,
// axis, surface or any other of the section's named temperatures) with its
// ±sigma as a bar, in the chart's units (z in m, temperature in °C); and a
// fit's residuals in sigmas against z.

#include <QChar>
#include <QColor>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line/Line.h"
#include "plot/Chart.h"
#include "report/MeasurementFile.h"
#include "run/LineFit.h"

struct TMeasuredPoint {
    double Z = 0.0;           // m
    double Temperature = 0.0; // °C
    double Sigma = 0.0;       // K; 0: no bar
    TMeasuredTemperature Of = TMeasuredTemperature::Mean;
    // The named temperature it is of (MeasuredNameOf) and the colour it is
    // drawn in; empty and invalid for a point of Of alone, drawn by Of.
    std::string Name;
    QColor Colour;
    friend bool operator==(const TMeasuredPoint&, const TMeasuredPoint&) = default;
};

// The measurements along the line: a time after entry placed at its z by the line's speed.
std::vector<TMeasuredPoint> MeasuredPoints(const TLine& line, const TMeasurements& measurements);

// The points as series of the chart: first the bars, unnamed, then a series
// of circles (no line between them) for each temperature measured, named
// for the legend ("Measured bore"; mean, axis and surface first); and a
// filled mark at each point.
void AddMeasuredPoints(Chart& chart, const std::vector<TMeasuredPoint>& points);

// Each measurement's residual (measured less fitted, in its sigmas) against
// its z, with lines at 0 and at ±2, named and coloured as on the line's chart.
// The colour of the curve LineChart draws for line's named temperature
// name (axis, surface and mean for every line), if it draws one.
std::optional<QColor> NamedCurveColour(const TLine& line, std::string_view name);

Chart ResidualChart(const TLineFit& fit, QChar decimalSymbol);
