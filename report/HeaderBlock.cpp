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

std::string HeaderLabel(int line)
{
    switch (line) {
    case 1: return Label("Density", 24, "(g/cm3)");
    case 2: return Label("Specific Heat", 15, Unit("(cal/g.", DegreeCelsius));
    case 3: return Label("Thermal Conductivity", 5, Unit("(cal/s.cm.", DegreeCelsius));
    case 4: return Label("Diameter", 26, "(cm)");
    case 5: return Label("Heat Transfer Coeff.", 4, Unit("(cal/cm2.s.", DegreeCelsius));
    case 6: return Label("Length", 28, "(cm)");
    case 7: return Label("Speed", 26, "(m/min)");
    case 8: return Label("Outer Temperature", 17, Unit("(", DegreeCelsius));
    case 9: return Label("Initial Temperature", 15, Unit("(", DegreeCelsius));
    case 10: return Label(std::string("Increment ") + std::string(CapitalDelta) + "z", 21, "(cm)");
    case 11: return Label("Number of Layers", 23, "");
    default: return {};
    }
}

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
    file.WriteLine(HeaderLabel(1) + number(c.Density, 5, 2));
    file.WriteLine(HeaderLabel(2) + number(c.SpecificHeat, 5, 2));
    file.WriteLine(HeaderLabel(3) + number(c.Conductivity, 7, 5));
    file.WriteLine(HeaderLabel(4) + number(c.Diameter, 7, 4));
    file.WriteLine(HeaderLabel(5) + number(c.HeatTransferCoeff, 7, 5));
    file.WriteLine(HeaderLabel(6) + number(c.Length, 6, 1));
    file.WriteLine(HeaderLabel(7) + number(c.Speed, 5, 1));
    file.WriteLine(HeaderLabel(8) + number(c.OuterTemperature, 5, 1));
    file.WriteLine(HeaderLabel(9) + number(c.InitialTemperature, 5, 1));
    file.WriteLine(HeaderLabel(10) + number(c.Increment, 6, 2));
    file.WriteLine(HeaderLabel(11) + std::to_string(c.Layers));
    file.WriteLine("");
    file.WriteLine("");
    file.WriteLine(ColumnTitles);
    file.Close();
    return true;
}
