#include <string>

#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"
#include "platform/TextFile.h"
#include "report/FixedNotation.h"
#include "report/ResultFile.h"

namespace {

// Every label is 42 bytes: name, blanks, the unit in parentheses ending at
// byte 38, " =  ". The unit-less last label puts "=" at byte 40 as well.
std::string Label(std::string_view name, int blanks, std::string_view unit)
{
    std::string label(name);
    label.append(static_cast<std::size_t>(blanks), ' ');
    label += unit;
    label += unit.empty() ? "=  " : " =  ";
    return label;
}

std::string Unit(std::string_view before, std::string_view symbol = {}, std::string_view after = ")")
{
    std::string unit(before);
    unit += symbol;
    unit += after;
    return unit;
}

} // namespace

bool WriteHeader(const TInputConditions& c)
{
    TextFile file;
    if (!file.Rewrite(c.SaveFileName)) {
        ShowMessage("File can not open!");
        return false;
    }
    const char separator = DecimalSymbol();
    auto number = [separator](double value, int precision, int digits) {
        return FixedNotation(value, precision, digits, separator);
    };
    const std::string increment = std::string("Increment ") + std::string(CapitalDelta) + "z";

    file.WriteLine(Label("Density", 24, "(g/cm3)") + number(c.Density, 5, 2));
    file.WriteLine(Label("Specific Heat", 15, Unit("(cal/g.", DegreeCelsius)) + number(c.SpecificHeat, 5, 2));
    file.WriteLine(Label("Thermal Conductivity", 5, Unit("(cal/s.cm.", DegreeCelsius)) + number(c.Conductivity, 7, 5));
    file.WriteLine(Label("Diameter", 26, "(cm)") + number(c.Diameter, 7, 4));
    file.WriteLine(Label("Heat Transfer Coeff.", 4, Unit("(cal/cm2.s.", DegreeCelsius)) +
                   number(c.HeatTransferCoeff, 7, 5));
    file.WriteLine(Label("Length", 28, "(cm)") + number(c.Length, 6, 1));
    file.WriteLine(Label("Speed", 26, "(m/min)") + number(c.Speed, 5, 1));
    file.WriteLine(Label("Outer Temperature", 17, Unit("(", DegreeCelsius)) + number(c.OuterTemperature, 5, 1));
    file.WriteLine(Label("Initial Temperature", 15, Unit("(", DegreeCelsius)) + number(c.InitialTemperature, 5, 1));
    file.WriteLine(Label(increment, 21, "(cm)") + number(c.Increment, 6, 2));
    file.WriteLine(Label("Number of Layers", 23, "") + std::to_string(c.Layers));
    file.WriteLine("");
    file.WriteLine("");
    file.WriteLine("   Z    T1    T2    T3    T4    T5    T6    T7    T8    T9    T10   T11   TAV");
    file.Close();
    return true;
}
