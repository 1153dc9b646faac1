#include "ui/line/LineWindowFields.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "calc/InputFields.h"
#include "platform/NumberText.h"

namespace {

const TUnit& UnitSpelt(TQuantityKind kind, const char* spelling)
{
    const TUnit* unit = FindUnit(kind, spelling);
    if (!unit)
        throw std::logic_error(std::string("no unit ") + spelling + " of " + QuantityName(kind));
    return *unit;
}

// A converted value is shown to as many digits as an engineer reads; it
// is stored again only when typed over.
constexpr int ShownDigits = 6;

const char* CelsiusSpelling = "\xC2\xB0" "C";

// The spelling of each quantity's unit in the two systems.
const char* SystemSpelling(TQuantityKind kind, TUnitSystem system)
{
    const bool si = system == TUnitSystem::Si;
    switch (kind) {
    case TQuantityKind::Length:
        return si ? "m" : "cm";
    case TQuantityKind::Speed:
        return si ? "m/s" : "m/min";
    case TQuantityKind::Temperature:
        return CelsiusSpelling;
    case TQuantityKind::Density:
        return si ? "kg/m3" : "g/cm3";
    case TQuantityKind::SpecificHeat:
        return si ? "J/(kg K)" : "cal/(g \xC2\xB0" "C)";
    case TQuantityKind::Conductivity:
        return si ? "W/(m K)" : "cal/(s cm \xC2\xB0" "C)";
    case TQuantityKind::HeatTransferCoefficient:
        return si ? "W/(m2 K)" : "cal/(cm2 s \xC2\xB0" "C)";
    case TQuantityKind::LatentHeat:
        return si ? "J/kg" : "cal/g";
    case TQuantityKind::Emissivity:
        break;
    }
    return "1";
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

double DefaultValue(int field)
{
    const std::string_view text = InputField(field).DefaultText;
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

const TUnit& ShownUnit(TQuantityKind kind, TUnitSystem system, const TQuantity& quantity)
{
    if (system == TUnitSystem::AsWritten)
        return quantity.Unit ? *quantity.Unit : NumberUnit(kind);
    return UnitSpelt(kind, SystemSpelling(kind, system));
}

QString UnitText(const TUnit& unit)
{
    QString text = QString::fromUtf8(unit.Spelling);
    // Blanks inside the unit are products; a digit after a length is its power.
    text.replace(QStringLiteral("m2"), QStringLiteral("m\u00B2"));
    text.replace(QStringLiteral("m3"), QStringLiteral("m\u00B3"));
    text.replace(QLatin1Char(' '), QChar(0x00B7));
    return text;
}

QString QuantityFieldText(const TQuantity& quantity, TQuantityKind kind, TUnitSystem system)
{
    const TUnit& unit = ShownUnit(kind, system, quantity);
    const bool asWritten = quantity.Unit == &unit || (!quantity.Unit && &unit == &NumberUnit(kind));
    const double value = asWritten ? quantity.Number : ValueIn(quantity, unit);
    const QString number = QString::fromStdString(asWritten ? ShortestText(value) : SignificantText(value, ShownDigits));
    if (kind == TQuantityKind::Emissivity)
        return number;
    return number + QLatin1Char(' ') + UnitText(unit);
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
    const std::string_view trimmed = Trimmed(typed);
    TFieldReading reading;
    double number = 0.0;
    const auto [end, status] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    if (!trimmed.empty() && status == std::errc() && end == trimmed.data() + trimmed.size() && std::isfinite(number)) {
        reading.Quantity = QuantityIn(number, NumberUnit(kind));
    } else {
        const TQuantityReading quantity = ReadQuantity(trimmed, kind);
        if (!quantity.Si) {
            reading.Error = quantity.Error;
            return reading;
        }
        reading.Quantity = QuantityIn(quantity.Number, *quantity.Unit);
    }
    if (const std::optional<std::string> problem = RangeProblem(kind, reading.Quantity->Si)) {
        reading.Error = std::string(QuantityName(kind)) + " " + *problem;
        reading.Quantity.reset();
    }
    return reading;
}

TLine LineOfConditions(const TInputConditions& c)
{
    auto in = [](double number, TQuantityKind kind, const char* unit) { return QuantityIn(number, UnitSpelt(kind, unit)); };
    TLine line;
    line.Wire.Diameter = in(c.Diameter, TQuantityKind::Length, "cm");
    line.Wire.InitialTemperature = in(c.InitialTemperature, TQuantityKind::Temperature, CelsiusSpelling);
    line.Wire.Speed = in(c.Speed, TQuantityKind::Speed, "m/min");
    line.Material.Density = in(c.Density, TQuantityKind::Density, "g/cm3");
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
    for (int field = DensityField; field <= IncrementField; ++field)
        c.*InputField(field).Real = DefaultValue(field);
    c.Layers = static_cast<std::int32_t>(DefaultValue(LayersField));
    TLine line = LineOfConditions(c);
    line.Zones.front().Name = "air";
    line.Solver.Scheme = TScheme::Accurate;
    return line;
}
