#pragma once
// Reading back a result file that this program wrote: the eleven inputs of
// the header block and the table rows, with either decimal symbol ('.' or
// ',') and CR LF or LF line ends. Any other text is refused with the number
// of the first line that does not fit and what was expected there. Memory
// and time are bounded whatever the input: no result file is longer than
// MaxResultFileBytes, and nothing beyond that is ever read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calc/InputConditions.h"
#include "calc/ResultTable.h"

// The longest line the writers can produce is about 160 bytes (thirteen
// fields of the widest scientific form); the header has 14 lines.
inline constexpr std::size_t MaxResultLineBytes = 200;
inline constexpr int MaxResultFileLines = 14 + MaxRows;
inline constexpr std::size_t MaxResultFileBytes = MaxResultFileLines * (MaxResultLineBytes + 2);

// One table line: Z, the eleven columns T1 ... T11 and TAV, as the file
// shows them (rounded to one decimal, five significant digits).
struct TResultRow {
    double Z = 0.0;
    OneBasedArray<double, 11> T{};
    double TAV = 0.0;
};

struct TResultFileContents {
    // The eleven inputs as the file shows them; SaveFileName stays empty.
    TInputConditions Conditions;
    // The texts of the eleven values, exactly as the file holds them.
    std::vector<std::string> ValueTexts;
    // The decimal symbol of the file (the first one met; '.' when none).
    char DecimalSeparator = '.';
    // The node shown in each column T1 ... T11 (ColumnNodes of the layers).
    OneBasedArray<int, 11> Columns{};
    std::vector<TResultRow> Rows; // 1 to MaxRows rows, in file order
};

struct TResultFileError {
    int Line = 0;         // 1-based; 0 when the file as a whole could not be read
    std::string Expected; // what that line should have held, or why the file could not be read
    // "line 15: expected ..." (or the reason alone for Line 0).
    std::string Text() const;
};

// What to tell the user about a file that was refused: the reason it could
// not be read, or that it is not a result file and why.
std::string RefusalText(const std::string& name, const TResultFileError& error);

// Parses the bytes of a whole file.
bool ParseResultFile(std::string_view bytes, TResultFileContents& contents, TResultFileError& error);

// Reads at most MaxResultFileBytes + 1 bytes of the file and parses them; a
// longer file is refused at the first line past what a result file can hold.
bool ReadResultFile(const std::string& name, TResultFileContents& contents, TResultFileError& error);
