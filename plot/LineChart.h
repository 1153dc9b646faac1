#pragma once
// The charts of a line: axis, surface and mean along the line against z in
// m, each zone a shaded band with its name, its ambient as a step, time
// along the top; and the radial profile of one row against r in mm. A
// hollow or layered section's chart shows the bore in place of the axis,
// each interface and each layer's mean, and its profile the layers as
// named bands, the bore's hollow as a band of its own.

#include <QChar>

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "line/Line.h"
#include "line/LineAnswers.h"
#include "line/LineMarch.h"
#include "plot/Chart.h"
#include "plot/MeasuredPoints.h"
#include "run/LineQuestion.h"

// What the line's chart may show besides the march.
struct TLineChartExtras {
    // A target temperature (C), drawn across the plot, and where each
    // quantity reaches it (indexed by TLineQuantity), marked and labelled
    // with its z where reached.
    std::optional<double> Target;
    std::array<TLineCrossing, 3> Crossings{};
    // The exact series, (z in m, temperature in C); each drawn dashed in a
    // darker shade of its quantity's colour where it has two points or more.
    TLineCurve ExactAxis, ExactSurface, ExactMean;
    // A plant's measurements, drawn over the curves.
    std::vector<TMeasuredPoint> Measured;
};

// The target, its crossings and the exact curves of a line's answers.
TLineChartExtras LineChartExtras(const TLineReply& reply);

Chart LineChart(const TLine& line, const TLineResult& result, const TLineChartExtras& extras, QChar decimalSymbol);

// The temperature of every node of row against its radius in mm, on an axis
// fitted to the row's own range. nodeRadii: the result's NodeRadii (m), for
// a hollow or layered section; empty for a solid of one material, whose
// nodes lie at j R / layers.
Chart LineProfileChart(const TLine& line, const TLineRow& row, QChar decimalSymbol,
                       std::span<const double> nodeRadii = {});
