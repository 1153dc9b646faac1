#pragma once
// The input checks: the twelve field texts of the main window become the run's
// TInputConditions, which fourteen checks then validate. Free of any toolkit,
// so the window and the command-line tool share them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/InputConditions.h"

// The texts in reading order: Edit1, Edit2, Edit3, Edit4, Edit5, Edit7, Edit8,
// Edit9, Edit11, Edit6, Edit10, Edit12 (Density ... Increment, Layers,
// SaveFileName).
using TFieldTexts = std::array<std::string, 12>;

enum FieldIndex : int {
    DensityField, SpecificHeatField, ConductivityField, DiameterField, HeatTransferCoeffField,
    LengthField, SpeedField, OuterTemperatureField, InitialTemperatureField, IncrementField,
    LayersField, SaveFileNameField
};

// The window's default texts, each real written with the given decimal
// symbol ("1.05" becomes "1,05" where the symbol is a comma), so that the
// defaults can be read back wherever the program runs.
TFieldTexts DefaultFieldTexts(char decimalSymbol);

// Blanks, an optional sign, digits with at most one decimal separator, an
// optional exponent, blanks. Fails (nullopt) on any other text and on a
// magnitude beyond the double range; a magnitude below it gives a denormal or
// zero. Independent of the C library's locale.
std::optional<double> TextToReal(std::string_view text, char decimalSeparator);
std::optional<double> TextToReal(std::string_view text); // the user's decimal symbol

// Leading blanks, an optional sign, then decimal digits or a hexadecimal
// number after "$", "x", "X", "0x" or "0X" (taken as 32 bits), then the end.
std::optional<std::int32_t> TextToInteger(std::string_view text);

// Stores each field as soon as its text is converted; stops at the first text
// that fails and returns false, leaving that field and the later ones as they
// were.
bool ReadConditions(TInputConditions& conditions, const TFieldTexts& texts, char decimalSeparator);

// Reading and the fourteen checks. Shows the one message of the first failure
// and returns false, or returns true and shows nothing.
bool CheckConditions(TInputConditions& conditions, const TFieldTexts& texts);
