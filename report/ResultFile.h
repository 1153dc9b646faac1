#pragma once
// The result file: the 14-line header block that repeats the inputs, then one
// line per result row. Bytes as written here: ASCII, the user's decimal
// symbol, the degree-Celsius sign and the capital delta as their Shift-JIS
// byte pairs, CR LF after every line.

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/InputConditions.h"
#include "calc/InputFields.h"
#include "calc/ResultTable.h"

inline constexpr std::string_view DegreeCelsius = "\x81\x8E";
inline constexpr std::string_view CapitalDelta = "\x83\xA2";

// The header block's lines 1 ... 11 hold the inputs up to the layer count,
// in the order of the fields.
inline constexpr int HeaderValueLines = LayersField + 1;

// The 42-byte label of value line 1 ... 11 of the header block.
std::string HeaderLabel(int line);

// The value of line 1 ... 11 as the header writes it.
std::string HeaderValueText(const TInputConditions& conditions, int line, char decimalSeparator);

// Line 14 of the header block.
inline constexpr std::string_view ColumnTitles =
    "   Z    T1    T2    T3    T4    T5    T6    T7    T8    T9    T10   T11   TAV";

// What the user is told when the header's file cannot be created.
inline constexpr std::string_view HeaderNotCreatedMessage = "File can not open!";

// Creates or empties the file named by SaveFileName and writes the header
// block. Returns false when the file cannot be created (the caller tells the
// user HeaderNotCreatedMessage); raises InOutError when a write or the close
// fails.
bool WriteHeader(const TInputConditions& conditions);

// The file shows eleven temperature columns, T1 (the axis) ... T11 (the surface).
inline constexpr int ShownColumns = 11;
using TColumnNodes = OneBasedArray<int, ShownColumns>;

// The nodes shown in the columns T1 ... T11 for the layer count N (3 .. 100).
TColumnNodes ColumnNodes(std::int32_t layers);

// One table line: Z, two blanks, T1 ... T11 each followed by a blank, TAV.
std::string RowLine(double z, const OneBasedArray<double, MaxNodes>& temperatures, double mean,
                    const TColumnNodes& columns, char decimalSeparator);

// What the user is told when the table's file cannot be opened. "result"
// here, "results" in the calculation's message after it: both as the system
// words them.
inline constexpr std::string_view ResultsNotAppendedMessage = "Can not write result to file";

// Appends rows 1 .. rowCount to the existing file. Returns false when it
// cannot be opened (the caller tells the user ResultsNotAppendedMessage);
// raises InOutError when a write or the close fails.
bool WriteResults(const std::string& saveFileName, const OneBasedArray<double, MaxRows>& Z,
                  const OneBasedArray<OneBasedArray<double, MaxNodes>, MaxRows>& T,
                  const OneBasedArray<double, MaxRows>& TAV, std::int32_t rowCount, std::int32_t layers);
