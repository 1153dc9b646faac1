#include <string>

#include "platform/DecimalSymbol.h"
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

} // namespace

std::string HeaderLabel(int line)
{
    if (line < 1 || line > HeaderValueLines)
        return {};
    const TInputField& field = InputField(line - 1);
    return Label(field.HeaderName, field.HeaderBlanks, field.HeaderUnit);
}

std::string HeaderValueText(const TInputConditions& c, int line, char separator)
{
    const TInputField& field = InputField(line - 1);
    if (field.Real)
        return FixedNotation(c.*field.Real, field.Precision, field.Digits, separator);
    return std::to_string(c.Layers);
}

bool WriteHeader(const TInputConditions& c)
{
    TextFile file;
    if (!file.Rewrite(c.SaveFileName))
        return false;
    const char separator = DecimalSymbol();
    for (int line = 1; line <= HeaderValueLines; ++line)
        file.WriteLine(HeaderLabel(line) + HeaderValueText(c, line, separator));
    file.WriteLine("");
    file.WriteLine("");
    file.WriteLine(ColumnTitles);
    file.Close();
    return true;
}
