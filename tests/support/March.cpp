/*
 * Marches the conditions into a table made on the heap by MarchTable and hands back ownership.
 */
#include "tests/support/March.h"

#include "calc/March.h"

std::unique_ptr<TResultTable> March(const TInputConditions& conditions)
{
    auto table = std::make_unique<TResultTable>();
    MarchTable(conditions, *table);
    return table;
}
