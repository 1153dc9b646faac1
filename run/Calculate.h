#pragma once
// The calculation of a run: the march, then the table writer.

#include "calc/InputConditions.h"

// Returns false, after the writer's message and "Can not write results to
// file", when the table could not be appended. Floating-point faults and
// failed writes propagate.
bool Calculate(const TInputConditions& conditions);
