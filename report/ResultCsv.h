#pragma once
// The result table as comma-separated values for spreadsheets and scripts:
// one header row with each column's name and unit, then one row per table
// row. Numbers are the shortest texts that read back to the same double,
// always with '.' (the header row names "°C" in UTF-8); rows end in CR LF.

#include <string>
#include <vector>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"
#include "report/ResultFileReader.h"

// Every node of a run, 1 to Layers + 1, as the march computed it.
std::vector<std::string> RunCsv(const TInputConditions& conditions, const TResultTable& table);

// A result file's own eleven columns, as rounded in the file; the header
// names the node each column shows out of how many.
std::vector<std::string> ResultFileCsv(const TResultFileContents& contents);

// The radius of node 1 ... layers + 1 in cm, as the march spaces them.
double NodeRadius(double diameter, int layers, int node);

// Writes the lines to a file (created or emptied), each ending in CR LF.
// Returns false with the reason when the file cannot be created; raises
// InOutError when a write fails.
bool WriteCsvFile(const std::string& name, const std::vector<std::string>& lines, std::string& reason);
