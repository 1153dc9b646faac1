/*
 * Turns a line's quantities into field texts in a unit system, to six digits, and reads typed text
 * back into quantities. A reading holds either a quantity within its kind's range or an error that
 * begins with the kind's name. The default line is built from the input fields' default texts.
 */
#include "ui/line/LineWindowFields.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "calc/InputFields.h"
#include "line/ClassicLine.h"
#include "report/CoefficientText.h"

namespace {

// A converted value is shown to as many digits as an engineer reads; it
// is stored again only when typed over.
constexpr int ShownDigits = 6;

// A default text that from_chars cannot read leaves the value at 0.0.
double DefaultValue(int field)
{
    const std::string_view text = InputField(field).DefaultText;
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

QString UnitText(const TUnit& unit) { return QString::fromStdString(UnitDisplayText(unit)); }

QString QuantityFieldText(const TQuantity& quantity, TQuantityKind kind, TUnitSystem system)
{
    return QString::fromStdString(QuantityShownText(quantity, kind, system, ShownDigits));
}

QString CoefficientFieldText(const TZone& zone, TUnitSystem system)
{
    return QString::fromStdString(CoefficientText(zone, system, ShownDigits));
}

bool SameQuantity(const TQuantity& a, const TQuantity& b)
{
    // Bit for bit: a field is rewritten whenever what it shows would differ.
    return std::memcmp(&a.Si, &b.Si, sizeof a.Si) == 0 && std::memcmp(&a.Number, &b.Number, sizeof a.Number) == 0 &&
           a.Unit == b.Unit;
}

TFieldReading ReadQuantityField(const QString& text, TQuantityKind kind)
{
    const std::string typed = text.toStdString();
    // Surrounding blanks are trimmed first; a bare number is read in the kind's number unit.
    const TQuantityReading quantity = ReadQuantity(Units::Trimmed(typed), kind, TBareNumber::InNumberUnit);
    TFieldReading reading{QuantityOf(quantity), quantity.Error};
    if (!reading.Quantity)
        return reading;
    // A value out of range is dropped, so the caller gets only the error.
    if (const std::optional<std::string> problem = RangeProblem(kind, reading.Quantity->Si)) {
        reading.Error = std::string(QuantityName(kind)) + " " + *problem;
        reading.Quantity.reset();
    }
    return reading;
}

TLine DefaultLine()
{
    TInputConditions c;
    // Fills each real condition from DensityField to IncrementField through its member pointer;
    // the layer count is read as a real and truncated to an integer.
    for (int field = DensityField; field <= IncrementField; ++field)
        c.*InputField(field).Real = DefaultValue(field);
    c.Layers = static_cast<std::int32_t>(DefaultValue(LayersField));
    TLine line = LineOfConditions(c, TScheme::Accurate);
    // front() requires LineOfConditions to give at least one zone.
    line.Zones.front().Name = "air";
    return line;
}
