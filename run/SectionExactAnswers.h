#pragma once
// The exact series beside the march for a hollow or layered section: where
// it applies (constant properties in every layer, constant convection on
// the outer surface and the bore, no radiation), its rows and curves in the
// reply's solid-line form, and a table with the march's largest departure
// over every temperature it reports.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "line/Line.h"
#include "line/LineExact.h"
#include "line/LineMarch.h"
#include "line/SectionExact.h"
#include "run/LineQuestion.h"

// Why the series does not apply to a line whose section is hollow or
// layered, worded as BeyondConstantConvection words a solid's ("layer 2
// \"insulation\"'s properties change with temperature", "zone 1 \"air\"
// radiates (emissivity 0.8)"), or nothing where it applies.
std::optional<std::string> BeyondSectionSeries(const TLine& line);

// A section's values as the reply's rows carry them: the innermost radius
// (the bore, or the axis) as Axis, the mean weighted by rho c as the march's.
TLineExactValues SectionRowValues(const TSection& section, const TSectionExactValues& values);

// The largest |march - series| over every temperature of the row: the
// innermost radius, surface, mean, each interface's nodes and each layer's mean (K);
// NaN where the series did not settle.
double SectionDeparture(const TSection& section, const TLineResult& result, const TLineRow& row,
                        const TSectionExactValues& exact);

// The exact series at the march's rows and along the chart for a line
// whose section the series applies to, into reply (ExactRows, ExactCurves,
// ExactTable, or ExactFault): the section's counterpart of the solid's.
void AddSectionExact(const TLine& line, const TLineExactRequest& request, char decimalSymbol, TLineReply& reply,
                     const std::atomic<bool>* cancel);
