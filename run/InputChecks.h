#pragma once
// The input checks: the twelve field texts of the main window become the run's
// TInputConditions, which fourteen checks then validate. Free of any toolkit
// and of any message box, so the window, the command-line tool and the sweeps
// share them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/InputConditions.h"
#include "calc/InputFields.h"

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

// The reading of the texts, then checks 1 ... 14 in their order.
enum class InputCheck : int {
    Reading,
    Density,
    SpecificHeat,
    Conductivity,
    Diameter,
    HeatTransferCoeff,
    Length,
    Speed,
    OuterTemperature,
    InitialTemperature,
    Increment,
    LayersAtLeast,
    SaveFileName,
    LayersAtMost,
    IncrementCount
};

// The first check that failed and the one message the user is told.
struct TCheckRefusal {
    InputCheck Check = InputCheck::Reading;
    std::string Message;
    friend bool operator==(const TCheckRefusal&, const TCheckRefusal&) = default;
};

// What the checks found: nothing when every check passed.
struct TCheckResult {
    std::optional<TCheckRefusal> Refusal;
    bool Passed() const { return !Refusal; }
};

// Reading and the fourteen checks; stops at the first failure and returns
// it. Shows nothing: the clients tell the user.
TCheckResult CheckConditions(TInputConditions& conditions, const TFieldTexts& texts);
TCheckResult CheckConditions(TInputConditions& conditions, const TFieldTexts& texts, char decimalSeparator);
