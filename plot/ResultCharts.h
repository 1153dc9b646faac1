#pragma once
// The charts of a result: the cooling curves along the path (axis,
// surface and mean against Z, the surroundings as a reference line, time
// along the top) and the radial profile of one row. Built alike from a run
// (every node at full precision) or from a result file (its eleven
// columns as rounded there).

#include <QChar>
#include <QString>

#include <array>
#include <vector>

#include "calc/ExactSolution.h"
#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "plot/Chart.h"
#include "report/ResultFileReader.h"

struct ResultCurves {
    std::vector<double> z;       // cm, per row
    std::vector<double> axis;    // node 1
    std::vector<double> surface; // node Layers + 1
    std::vector<double> mean;    // TAV
    std::vector<double> radius;  // cm, of each point of a profile
    std::vector<int> nodes;      // the node of each point of a profile
    std::vector<std::vector<double>> profiles; // per row, at each radius
    double outerTemperature = 0.0;
    double initialTemperature = 0.0;
    double speed = 0.0;          // m/min
    int layers = 0;
};

ResultCurves CurvesOf(const TResultFileContents& contents);
ResultCurves CurvesOf(const TInputConditions& conditions, const TResultTable& table);

// Seconds per centimetre of path at the speed in m/min; 0 when the speed
// gives no time (shown as 0).
double SecondsPerCentimetre(double speed);

// markedRow (1-based, 0 for none) is drawn as a vertical line at its Z.
Chart CoolingChart(const ResultCurves& curves, QChar decimalSymbol, int markedRow = 0);
// The profile of row (1-based), on a temperature axis that covers every
// row, so that moving from row to row shows the change.
Chart ProfileChart(const ResultCurves& curves, QChar decimalSymbol, int row);

// The exact solution at the rows' z (ascending), leaving out the rows where
// its series does not settle (those nearest z = 0) rather than showing wrong
// values.
struct ExactCurves {
    std::vector<double> z;
    std::vector<double> axis;
    std::vector<double> surface;
    std::vector<double> mean;
};
ExactCurves ExactCurvesOf(const std::vector<double>& z, TExactSolution& exact);

// Adds the exact axis, surface and mean to a cooling chart: a darker shade
// of each quantity's colour, in a dash pattern none of the march's curves
// uses.
void AddExactCurves(Chart& chart, const ExactCurves& exact);

// Where the curves reach a target temperature, by quantity in the order of
// TargetQuantities; the exact crossings only when an exact solution is given.
struct TargetCrossings {
    double target = 0.0;
    std::array<TTargetCrossing, 3> march{};
    bool withExact = false;
    std::array<TTargetCrossing, 3> exact{};
    std::array<bool, 3> exactConverged{true, true, true};
};
TargetCrossings CrossingsOf(const ResultCurves& curves, const TInputConditions& conditions, double target,
                            TExactSolution* exact);

// Adds the target as a reference line and every crossing reached as a mark
// in its quantity's colour (the exact ones in the darker shade).
void AddTarget(Chart& chart, const TargetCrossings& crossings, QChar decimalSymbol);

// "Row 8 of 41: Z = 35.0 cm, t = 0.32 s"
QString RowDescription(const ResultCurves& curves, QChar decimalSymbol, int row);
