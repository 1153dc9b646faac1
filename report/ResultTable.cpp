/*
 * Appends the march's table to the save file as text rows. ColumnNodes picks the node that each
 * shown column reports, RowLine formats one row from those nodes, and WriteResults writes every
 * row through one opened file, returning false only when the file cannot be opened for appending.
 */
#include <string>

#include "platform/DecimalSymbol.h"
#include "platform/TextFile.h"
#include "report/FixedNotation.h"
#include "report/ResultFile.h"

TColumnNodes ColumnNodes(std::int32_t layers)
{
    // Node c(k) is the last node at or inside (k - 1) tenths of the radius.
    TColumnNodes columns;
    columns[1] = 1;
    for (int k = 2; k < ShownColumns; ++k)
        columns[k] = ((k - 1) * layers) / 10 + 1;
    columns[ShownColumns] = layers + 1;
    return columns;
}

std::string RowLine(double z, const OneBasedArray<double, MaxNodes>& temperatures, double mean,
                    const TColumnNodes& columns, char decimalSeparator)
{
    std::string line = FormatFixed(5, 1, z, decimalSeparator);
    line += "  ";
    for (int k = 1; k <= ShownColumns; ++k) {
        line += FormatFixed(5, 1, temperatures[columns[k]], decimalSeparator);
        line += ' ';
    }
    line += FormatFixed(5, 1, mean, decimalSeparator);
    return line;
}

bool WriteResults(const std::string& saveFileName, const OneBasedArray<double, MaxRows>& Z,
                  const OneBasedArray<OneBasedArray<double, MaxNodes>, MaxRows>& T,
                  const OneBasedArray<double, MaxRows>& TAV, std::int32_t rowCount, std::int32_t layers)
{
    const TColumnNodes columns = ColumnNodes(layers);
    TextFile file;
    if (!file.Append(saveFileName))
        return false;
    // Read once, so every row of one write uses the same decimal symbol.
    const char separator = DecimalSymbol();
    for (int r = 1; r <= rowCount; ++r)
        file.WriteLine(RowLine(Z[r], T[r], TAV[r], columns, separator));
    file.Close();
    return true;
}
