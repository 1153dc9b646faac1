#pragma once
// Lines for the tests: the window's conditions as a one-zone line in the
// window's own units, and lines of given Biot and Fourier numbers in SI.

#include "calc/InputConditions.h"
#include "calc/Target.h"
#include "line/Line.h"
#include "line/LineAnswers.h"

// The quantity number in the unit spelt so.
TQuantity In(double number, TQuantityKind kind, const char* unit);

// The conditions as a one-zone line written in the window's units:
// line/ClassicLine.h's LineOfConditions, marched by scheme.
TLine WindowLine(const TInputConditions& conditions, TScheme scheme);

// A steel-like bar of 10 mm at 1 m/min from 400 C into 20 C, one zone whose
// coefficient gives the Biot number and whose length the Fourier number.
TLine BiotFourierLine(double biot, double fourier, double tolerance);

// A copy of line whose zone is split in two at fraction of its length, both
// parts alike.
TLine SplitZone(const TLine& line, double fraction);

// The single-zone series' name of a line quantity.
TargetQuantity ExactQuantity(TLineQuantity quantity);
