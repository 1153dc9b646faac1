#pragma once
// The accurate scheme's error control. A cheap damped pilot and the same
// steps on half its layers predict a grid: its layers from the radial error,
// which falls as 1 / N², and its steps part by part from the pilot's third
// differences along the path. The answer is then compared with a run of half
// its layers and steps (Richardson: second order, so the finer's error is a
// third of their difference) and, where that misses the tolerance, a third
// run with the coarser's layers on the finer's steps splits the estimate
// into its radial and axial parts, each refined by its own factor within the
// bounded work (MaxAccurateLayers, MaxAccurateWork). The points it marches
// on are LineMarch.h's MarchPoints, made here.

#include "line/GridMarch.h"

// The answer on points, within tolerance or as close as the bounds let
// (WorkLimit): the rows at points.Rows alone, each with its estimate, and
// the path of the reported run. Every march through march; the first that
// comes back Cancelled is returned as it is.
TLineResult ControlledMarch(const TMarchPoints& points, double tolerance, const TGridMarch& march);
