#pragma once
// The march of a test's conditions, as the program runs it.

#include <memory>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"

// The table of validated conditions, on the heap: a table is about 0.8 MB,
// too large for a test's stack.
std::unique_ptr<TResultTable> March(const TInputConditions& conditions);
