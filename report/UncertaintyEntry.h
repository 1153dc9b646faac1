#pragma once
// An input's uncertainty as a person writes it, on the command line
// (--uncertain KEY=±X%) or in the line file's [uncertainty] table
// ("zone.trough.heat_transfer_coefficient" = "±20%"): read once here for
// both, against the line whose key it names.

#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "line/Line.h"
#include "report/LineFile.h"

// The line file's table of uncertainties.
inline constexpr std::string_view UncertaintyTableName = "uncertainty";

// A standard uncertainty of one quantity of the line.
struct TUncertainInput {
    std::string Key;         // the dotted key as given (FindLineKey reads it)
    double StandardSi = 0.0; // in the key's SI unit (a temperature's in K)
    std::string Text;        // as written ("±20%"), where it was read from a text
};

// Why key cannot carry an uncertainty into line's answers (it names no
// quantity that enters them: the solver's settings, a constant beside its
// table or correlation), or nothing when it can.
std::optional<std::string> UncertaintyKeyProblem(const TLine& line, std::string_view key);

// "±20%" (of the key's value), "±0.5 K" (a number and a unit of the key's
// quantity) or "±0.5" (in the unit the line writes the key in, else its
// number unit); "+-" for "±", blanks anywhere between, for a key without
// an UncertaintyKeyProblem. A temperature's uncertainty is a
// difference and takes no percentage. Nothing, with why in error ("expected
// ±X% or ±VALUE, found \"20%\""), when it cannot be used.
std::optional<TUncertainInput> ReadUncertainInput(const TLine& line, std::string_view key, std::string_view text,
                                                  std::string& error);

// ReadLineText and ReadLineFile, the [uncertainty] table's entries into
// uncertainty (when not null) once the line is read; a problem of an entry
// is the file's, at the entry's line and column.
TLineFileReading ReadLineText(std::string_view text, std::vector<TUncertainInput>* uncertainty);
TLineFileReading ReadLineFile(const std::string& path, std::vector<TUncertainInput>* uncertainty);

// WriteLineText's fresh file with the [uncertainty] table after it (none
// for no input), so that ReadLineText reads back the same inputs, bit for
// bit: each as written where that reads back to the same uncertainty on
// line, else as the shortest number in the unit the line writes its key
// in, else in its SI unit. An input whose key cannot carry one on line is
// left out.
std::string WriteLineText(const TLine& line, const std::optional<TQuantity>& target,
                          const std::vector<TUncertainInput>& uncertainty);
