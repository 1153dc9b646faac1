#pragma once
// The line file's [uncertainty] table read against the line it names keys
// of, for the file's reader alone (it sees toml++): each entry's input in
// the order of the file, and each problem with its place.

#include <string>
#include <vector>

#include <toml++/toml.h>

#include "report/LineFileNodes.h"
#include "report/UncertaintyEntry.h"

struct TUncertaintyTableProblem {
    std::string Key;
    LineFile::TPlace Place;
    std::string Message;
};

struct TUncertaintyTable {
    std::vector<TUncertainInput> Inputs;
    std::vector<TUncertaintyTableProblem> Problems;
};

TUncertaintyTable ReadUncertaintyTable(const toml::table& root, const TLine& line);
