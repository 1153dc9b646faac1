#pragma once
// The charts of a result: the cooling curves along the path (axis,
// surface and mean against Z, the surroundings as a reference line, time
// along the top) and the radial profile of one row. Built alike from a run
// (every node at full precision) or from a result file (its eleven
// columns as rounded there).

#include <QChar>
#include <QString>

#include <vector>

#include "calc/ExactSolution.h"
#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "plot/Chart.h"
#include "report/ResultFileReader.h"
#include "run/PathAnswers.h"

struct ResultCurves {
    std::vector<double> z;                     // cm, per row
    std::vector<double> axis;                  // node 1
    std::vector<double> surface;               // node Layers + 1
    std::vector<double> mean;                  // TAV
    std::vector<double> radius;                // cm, of each point of a profile
    std::vector<int> nodes;                    // the node of each point of a profile
    std::vector<std::vector<double>> profiles; // per row, at each radius
    double outerTemperature = 0.0;
    double initialTemperature = 0.0;
    double speed = 0.0; // m/min
    int layers = 0;
};

// The curves' columns, for the answers read off the path.
TPathColumns PathOf(const ResultCurves& curves);

ResultCurves CurvesOf(const TResultFileContents& contents);
ResultCurves CurvesOf(const TInputConditions& conditions, const TResultTable& table);

// Seconds per centimetre of path at the speed in m/min; 0 when the speed
// gives no time (shown as 0).
double SecondsPerCentimetre(double speed);

// The cooling (or heating) chart: axis, surface and mean along the path,
// the surroundings, and, when given, the exact solution (a darker shade of
// each quantity's colour, in a dash pattern none of the march's curves uses)
// and a target with the crossings reached (marks in the quantity's colour,
// the exact ones in the darker shade). markedRow (1-based, 0 for none) is
// drawn as a vertical line at its Z. The viewer and the command-line tool
// both draw this chart.
Chart CoolingChart(const ResultCurves& curves, QChar decimalSymbol, int markedRow = 0,
                   const TExactPath* exact = nullptr, const TTargetAnswers* target = nullptr);
// The profile of row (1-based), on a temperature axis fitted to the row's
// own range, or with wholeRun on one that covers every row and the
// surroundings, so that moving from row to row shows the change.
Chart ProfileChart(const ResultCurves& curves, QChar decimalSymbol, int row, bool wholeRun = false);

// The march minus the exact solution along the path for the mean, the axis
// and the surface, with the largest deviation of each marked and stated (z
// with zDecimals decimals).
Chart DeviationChart(const TDeviationPath& deviations, QChar decimalSymbol, int zDecimals);

// "Row 8 of 41: Z = 35.0 cm, t = 0.32 s"
QString RowDescription(const ResultCurves& curves, QChar decimalSymbol, int row);
