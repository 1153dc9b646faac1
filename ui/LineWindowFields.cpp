/*
 * Converts between the line window's text fields and the quantities of a TLine. ReadQuantityField
 * parses typed text as a quantity of a given kind, then rejects values outside that kind's range.
 * QuantityFieldText turns a quantity back into text at ShownDigits digits. LineOfConditions builds
 * a line from plain numbers in fixed units: cm, Celsius, m/min, g/cm3 and the calorie system's
 * units, with one convective zone. DefaultLine fills those numbers from the input fields' default
 * texts, then renames the zone and changes the scheme.
 */
#include "ui/LineWindowFields.h"

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "calc/InputFields.h"

namespace {

// A converted value is shown to as many digits as an engineer reads; it
// is stored again only when typed over.
constexpr int ShownDigits = 6;

// For LineOfConditions, until it names its units in Units:: itself.
const TUnit& UnitSpelt(TQuantityKind kind, const char* spelling)
{
    // A spelling that is not found for the kind is a programming error, so this throws rather than
    // returning some other unit.
    const TUnit* unit = FindUnit(kind, spelling);
    if (!unit)
        throw std::logic_error(std::string("no unit ") + spelling + " of " + QuantityName(kind));
    return *unit;
}

const char* const CelsiusSpelling = Units::CelsiusText;

const char* SystemSpelling(TQuantityKind kind, TUnitSystem system) { return SystemUnit(kind, system).Spelling; }

double DefaultValue(int field)
{
    const std::string_view text = InputField(field).DefaultText;
    double value = 0.0;
    // from_chars leaves value untouched when the text does not start with a number, so such a
    // default reads as 0.0. Anything after the leading number is ignored, and leading spaces are
    // not skipped.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

QString UnitText(const TUnit& unit) { return QString::fromStdString(UnitDisplayText(unit)); }

QString QuantityFieldText(const TQuantity& quantity, TQuantityKind kind, TUnitSystem system)
{
    return QString::fromStdString(QuantityShownText(quantity, kind, system, ShownDigits));
}

// Unlike ==, memcmp tells 0.0 from -0.0 and finds a NaN equal to a NaN with the same bits.
bool SameQuantity(const TQuantity& a, const TQuantity& b)
{
    // Bit for bit: a field is rewritten whenever what it shows would differ.
    return std::memcmp(&a.Si, &b.Si, sizeof a.Si) == 0 && std::memcmp(&a.Number, &b.Number, sizeof a.Number) == 0 &&
           a.Unit == b.Unit;
}

TFieldReading ReadQuantityField(const QString& text, TQuantityKind kind)
{
    const std::string typed = text.toStdString();
    const TQuantityReading quantity = ReadQuantity(Units::Trimmed(typed), kind, TBareNumber::InNumberUnit);
    TFieldReading reading{QuantityOf(quantity), quantity.Error};
    // On a parse failure the reading already holds the parser's error and no quantity, so there is
    // nothing to range-check.
    if (!reading.Quantity)
        return reading;
    // The range is checked on the SI value, so one limit holds whatever unit was typed. An
    // out-of-range value becomes an error prefixed with the quantity's name, and its quantity is
    // dropped.
    if (const std::optional<std::string> problem = RangeProblem(kind, reading.Quantity->Si)) {
        reading.Error = std::string(QuantityName(kind)) + " " + *problem;
        reading.Quantity.reset();
    }
    return reading;
}

TLine LineOfConditions(const TInputConditions& c)
{
    // Each unit is looked up by its spelling, so a spelling unknown to its kind throws while the
    // line is being built.
    auto in = [](double number, TQuantityKind kind, const char* unit) { return QuantityIn(number, UnitSpelt(kind, unit)); };
    TLine line;
    line.Wire.Diameter = in(c.Diameter, TQuantityKind::Length, "cm");
    line.Wire.InitialTemperature = in(c.InitialTemperature, TQuantityKind::Temperature, CelsiusSpelling);
    line.Wire.Speed = in(c.Speed, TQuantityKind::Speed, "m/min");
    line.Material.Density = in(c.Density, TQuantityKind::Density, "g/cm3");
    // Specific heat, conductivity and the zone's coefficient take whatever units the calorie
    // system spells for them.
    line.Material.SpecificHeat = in(c.SpecificHeat, TQuantityKind::SpecificHeat, SystemSpelling(TQuantityKind::SpecificHeat, TUnitSystem::Calories));
    line.Material.Conductivity = in(c.Conductivity, TQuantityKind::Conductivity, SystemSpelling(TQuantityKind::Conductivity, TUnitSystem::Calories));
    line.Zones.push_back(ConvectiveZone(
        "zone 1", in(c.Length, TQuantityKind::Length, "cm"),
        in(c.HeatTransferCoeff, TQuantityKind::HeatTransferCoefficient,
           SystemSpelling(TQuantityKind::HeatTransferCoefficient, TUnitSystem::Calories)),
        in(c.OuterTemperature, TQuantityKind::Temperature, CelsiusSpelling)));
    line.Solver.Scheme = TScheme::Classic;
    line.Solver.Layers = c.Layers;
    line.Solver.Increment = in(c.Increment, TQuantityKind::Length, "cm");
    return line;
}

TLine DefaultLine()
{
    TInputConditions c;
    // Every field from DensityField to IncrementField is real-valued and is written through the
    // member pointer that its InputField names. Layers is an integer field and is read separately;
    // the cast truncates, so a default of "20.7" would give 20.
    for (int field = DensityField; field <= IncrementField; ++field)
        c.*InputField(field).Real = DefaultValue(field);
    c.Layers = static_cast<std::int32_t>(DefaultValue(LayersField));
    TLine line = LineOfConditions(c);
    // LineOfConditions named the zone "zone 1" and chose Classic. The defaults override both, so
    // the default line differs from one built from the same conditions.
    line.Zones.front().Name = "air";
    line.Solver.Scheme = TScheme::Accurate;
    return line;
}
