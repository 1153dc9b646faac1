#include "run/Calculate.h"

#include "calc/March.h"
#include "platform/MessageSink.h"
#include "report/ResultFile.h"

bool Calculate(const TInputConditions& conditions)
{
    TResultTable table;
    MarchTable(conditions, table);
    if (!WriteResults(conditions.SaveFileName, table.Z, table.T, table.TAV, table.RowCount, conditions.Layers)) {
        // "results" here, "result" in the writer's own message: both texts are the system's.
        ShowMessage("Can not write results to file");
        return false;
    }
    return true;
}
