/*
 * Defines the one table of input fields and two helpers built on it. Each row describes one
 * FieldIndex, and InputField finds a row by its position in the table, so the rows must stay in
 * FieldIndex order. DefaultFieldTexts turns each row's default text into the text a run starts
 * with, writing the decimal symbol only in the real fields so the value reads back under the
 * running locale. FieldHelp adds the accepted range to the layers field's help text.
 */
#include "calc/InputFields.h"

#include "calc/ResultTable.h"

// The header's bytes for the degree-Celsius sign and the capital delta are
// the Shift-JIS pairs 81 8E and 83 A2.
const std::array<TInputField, FieldCount> InputFields = {{
    {DensityField, "density", "Density, g/cm3", "Density (g/cm3)", "Density", "g/cm\u00B3", "Density", 24, "(g/cm3)", 5,
     2, "1.05", false, "Value of Density is not correct", &TInputConditions::Density},
    {SpecificHeatField, "specific-heat", "Specific heat, cal/(g.C)", "Specific Heat (cal/g.\u2103)", "Specific heat",
     "cal/(g\u00B7\u2103)", "Specific Heat", 15, "(cal/g.\x81\x8E)", 5, 2, "0.4", false,
     "Value of Specific Heat is not correct", &TInputConditions::SpecificHeat},
    {ConductivityField, "conductivity", "Thermal conductivity, cal/(s.cm.C)", "Thermal Conductivity (cal/s.cm.\u2103)",
     "Thermal conductivity", "cal/(s\u00B7cm\u00B7\u2103)", "Thermal Conductivity", 5, "(cal/s.cm.\x81\x8E)", 7, 5,
     "0.00035", false, "Value of Thermal Conductivity is not correct", &TInputConditions::Conductivity},
    {DiameterField, "diameter", "Diameter of the bar, cm", "Diameter (cm)", "Diameter", "cm", "Diameter", 26, "(cm)", 7,
     4, "0.0142", true, "Value of Diameter is not correct", &TInputConditions::Diameter},
    {HeatTransferCoeffField, "heat-transfer-coefficient", "Surface heat-transfer coefficient, cal/(cm2.s.C)",
     "Heat Trans. Coeff. (cal/cm2.s.\u2103)", "Heat-transfer coefficient", "cal/(cm\u00B2\u00B7s\u00B7\u2103)",
     "Heat Transfer Coeff.", 4, "(cal/cm2.s.\x81\x8E)", 7, 5, "0.0039", false,
     "Value of Heat Transfer Coefficient is not correct", &TInputConditions::HeatTransferCoeff},
    {LengthField, "length", "Length of the path, cm", "Length (cm)", "Length", "cm", "Length", 28, "(cm)", 6, 1,
     "200.0", true, "Value of Length is not correct", &TInputConditions::Length},
    {SpeedField, "speed", "Travel speed, m/min", "Speed (m/min)", "Speed", "m/min", "Speed", 26, "(m/min)", 5, 1,
     "66.0", true, "Value of Speed is not correct", &TInputConditions::Speed},
    {OuterTemperatureField, "outer-temperature", "Temperature of the surroundings, C", "Outer Temperature (\u2103)",
     "Outer temperature", "\u2103", "Outer Temperature", 17, "(\x81\x8E)", 5, 1, "28.0", true,
     "Value of Outer Temperature is not correct", &TInputConditions::OuterTemperature},
    {InitialTemperatureField, "initial-temperature", "Initial temperature of the bar, C",
     "Initial Temperature (\u2103)", "Initial temperature", "\u2103", "Initial Temperature", 15, "(\x81\x8E)", 5, 1,
     "190.0", true, "Value of Initial Temperature is not correct", &TInputConditions::InitialTemperature},
    {IncrementField, "increment", "Axial increment, cm", "Increment \u0394z (cm)", "Increment \u0394z", "cm",
     "Increment \x83\xA2z", 21, "(cm)", 6, 2, "5.0", true, "Value of Increment \xCE\x94z is not correct",
     &TInputConditions::Increment},
    {LayersField, "layers", "Number of layers", "Number of Layers", "Number of layers", "", "Number of Layers", 23, "",
     0, 0, "10", true, "Value of Number of Layers is not correct", nullptr},
    {SaveFileNameField, "output", "Result file; a relative name is relative to the current folder", "",
     "Save file name", "", "", 0, "", 0, 0, "result.txt", true, "Save File Name is not correct", nullptr},
}};

// Each text is stored at the slot named by the row's Field. For example, with ',' as the symbol,
// the Density default "1.05" becomes "1,05" at index 0.
TFieldTexts DefaultFieldTexts(char decimalSymbol)
{
    TFieldTexts texts;
    for (const TInputField& field : InputFields) {
        std::string text = field.DefaultText;
        // Only Density through Increment are reals. So the Layers default "10" keeps its form, and
        // "result.txt" is never turned into "result,txt".
        if (IsRealField(field.Field))
            for (char& c : text)
                if (c == '.')
                    c = decimalSymbol;
        texts[static_cast<std::size_t>(field.Field)] = std::move(text);
    }
    return texts;
}

// The field must be a valid FieldIndex, because InputField indexes the std::array with operator[]
// and does no bounds check.
std::string FieldHelp(int field)
{
    std::string help = InputField(field).Help;
    // Only the layers field gets a range. With MinLayers at 3, the help reads "Number of layers, 3
    // to " followed by MaxLayers. Every other field returns its Help text unchanged.
    if (field == LayersField)
        help += ", " + std::to_string(MinLayers) + " to " + std::to_string(MaxLayers);
    return help;
}
