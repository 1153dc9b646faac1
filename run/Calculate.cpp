/*
 * Runs the march into a table on the heap, then appends its rows to the save file. A failed append
 * adds two box messages, which makes Appended false. The table is returned either way.
 */
#include "run/Calculate.h"

#include "calc/March.h"
#include "report/ResultFile.h"

TCalculation Calculate(const TInputConditions& conditions)
{
    TCalculation calculation;
    calculation.Table = std::make_unique<TResultTable>();
    TResultTable& table = *calculation.Table;
    MarchTable(conditions, table);
    if (!WriteResults(conditions.SaveFileName, table.Z, table.T, table.TAV, table.RowCount, conditions.Layers)) {
        calculation.Messages.push_back({TMessage::Kind::Box, std::string(ResultsNotAppendedMessage)});
        calculation.Messages.push_back({TMessage::Kind::Box, std::string(TableNotWrittenMessage)});
    }
    return calculation;
}
