#pragma once
// The inputs of a run, described once: each field's place among the texts,
// its option in the command-line tool, its caption in the window, its name
// and unit wherever answers show it, its label and number form in the result
// file's header, its default text and the message of its check. The header
// writer, the reader, the checks, the tool, the window and the viewer all
// read this table, so a field is added by adding a row.

#include <array>
#include <cstddef>
#include <string>

#include "calc/InputConditions.h"

// The fields in reading order, which is also the order of the header block.
enum FieldIndex : int {
    DensityField,
    SpecificHeatField,
    ConductivityField,
    DiameterField,
    HeatTransferCoeffField,
    LengthField,
    SpeedField,
    OuterTemperatureField,
    InitialTemperatureField,
    IncrementField,
    LayersField,
    SaveFileNameField
};

inline constexpr std::size_t FieldCount = 12;

// The texts of a run in the order of FieldIndex.
using TFieldTexts = std::array<std::string, FieldCount>;

// The fewest layers a run accepts (the most is MaxLayers).
inline constexpr int MinLayers = 3;

struct TInputField {
    FieldIndex Field;
    const char* Option;             // the tool's option, and the name a sweep varies
    const char* Help;               // the tool's description of the option
    const char* Caption;            // the window's label (UTF-8)
    const char* Name;               // in sentences and the viewer's inputs
    const char* Unit;               // for display (UTF-8); empty when the value has none
    const char* HeaderName;         // the header label's name, as the file's bytes
    int HeaderBlanks;               // blanks between the name and the unit
    const char* HeaderUnit;         // "(unit)" as the file's bytes; empty when none
    int Precision;                  // of the header's FixedNotation; 0 for a whole number or a text
    int Digits;                     // decimals in the header
    const char* DefaultText;        // the window's default, written with '.'
    bool Editable;                  // the window shows the four material values only
    const char* CheckMessage;       // when the value is not accepted
    double TInputConditions::*Real; // where a real value is stored; nullptr otherwise
};

extern const std::array<TInputField, FieldCount> InputFields;

inline const TInputField& InputField(int field) { return InputFields[static_cast<std::size_t>(field)]; }

// The fields that hold a real number: Density ... Increment.
inline constexpr bool IsRealField(int field) { return field >= DensityField && field <= IncrementField; }

// The tool's description of a field's option, with the layers' range.
std::string FieldHelp(int field);

// The default texts, each real written with the given decimal symbol ("1.05"
// becomes "1,05" where the symbol is a comma), so that the defaults can be
// read back wherever the program runs.
TFieldTexts DefaultFieldTexts(char decimalSymbol);
