/*
 * Reads, converts and prints physical quantities given with units. Reading trims the text and
 * parses the number with from_chars, then brings the rest to one canonical spelling and matches it
 * against the kind's table of units; the SI value is the number times the unit's factor plus its
 * offset. A TQuantity keeps the SI value and also the number as typed, with a pointer to its unit.
 * Showing it in the unit it was written in therefore repeats the typed number exactly, with no
 * round trip through SI. The shown unit follows the chosen system: as written, SI, or
 * calorie-based.
 */
#include "line/Units.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/NumberText.h"

namespace {

// The spelling a unit is compared in: "·" and runs of blanks as one blank,
// "²" "³" as digits, "℃", "ºC" and "degC" as "°C", "μ" as "µ", no blanks at
// the ends; then a whole unit typed without its sign ("C", "um") with it.
std::string Normalised(std::string_view unit)
{
    std::string text;
    // Each known spelling is tried in turn at the current position and consumes its own length;
    // any other byte is copied singly, with tabs turned into blanks, so multi-byte characters that
    // match nothing pass through unchanged.
    for (std::size_t at = 0; at < unit.size();) {
        const std::string_view rest = unit.substr(at);
        auto take = [&](std::string_view from, std::string_view to) {
            if (rest.substr(0, from.size()) != from)
                return false;
            text += to;
            at += from.size();
            return true;
        };
        if (take("\xC2\xB7", " ") || take("\xC2\xB2", "2") || take("\xC2\xB3", "3") ||
            take("\xE2\x84\x83", Units::CelsiusText) || take("\u00BAC", Units::CelsiusText) ||
            take("degC", Units::CelsiusText) || take("\u03BC", "\u00B5"))
            continue;
        text += unit[at] == '\t' ? ' ' : unit[at];
        ++at;
    }
    // A blank is kept only after a kept non-blank, so leading blanks and repeated blanks drop: "W
    // m2  K" becomes "W m2 K".
    std::string collapsed;
    for (const char c : text)
        if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' '))
            collapsed += c;
    // After collapsing, at most one trailing blank can remain, and this removes it.
    while (!collapsed.empty() && collapsed.back() == ' ')
        collapsed.pop_back();
    // Only a whole unit is completed this way; a "C" or "um" inside a longer spelling is left as
    // typed.
    if (collapsed == "C")
        return Units::CelsiusText;
    if (collapsed == "um")
        return "\u00B5m";
    return collapsed;
}

// Joins spellings with ", " and puts " or " before the last: three units a, b, c give "a, b or c",
// one gives "a", none gives an empty string.
std::string UnitList(std::span<const TUnit> units)
{
    std::string list;
    for (std::size_t k = 0; k < units.size(); ++k)
        list += (k == 0 ? "" : k + 1 == units.size() ? " or " : ", ") + std::string(units[k].Spelling);
    return list;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not matched again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string_view Units::Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The SI value is derived from the number, while the number and unit are kept for exact
// re-display; the unit pointer refers into a unit table.
TQuantity QuantityIn(double number, const TUnit& unit) { return {number * unit.Factor + unit.Offset, number, &unit}; }

// Records the SI value as the number written in the first unit of the kind's table.
TQuantity QuantityFromSi(double si, TQuantityKind kind) { return {si, si, &UnitsOf(kind).front()}; }

double ValueIn(const TQuantity& quantity, const TUnit& unit)
{
    // When the unit is the one the quantity was written in, the typed number is returned
    // untouched, with no round-off.
    if (quantity.Unit == &unit)
        return quantity.Number;
    // Inverts QuantityIn in long double: with factor 0.01 and offset 0, an SI value of 0.5 gives
    // 50.
    return static_cast<double>((static_cast<long double>(quantity.Si) - unit.Offset) / unit.Factor);
}

std::span<const TUnit> UnitsOf(TQuantityKind kind)
{
    // Emissivity, and any kind not listed, falls through to the pure-number table.
    switch (kind) {
    case TQuantityKind::Length:
        return Units::Lengths;
    case TQuantityKind::Speed:
        return Units::Speeds;
    case TQuantityKind::Temperature:
        return Units::Temperatures;
    case TQuantityKind::Density:
        return Units::Densities;
    case TQuantityKind::SpecificHeat:
        return Units::SpecificHeats;
    case TQuantityKind::Conductivity:
        return Units::Conductivities;
    case TQuantityKind::HeatTransferCoefficient:
        return Units::Coefficients;
    case TQuantityKind::LatentHeat:
        return Units::LatentHeats;
    case TQuantityKind::TemperatureDifference:
        return Units::TemperatureDifferences;
    case TQuantityKind::Emissivity:
        break;
    }
    return Units::PureNumbers;
}

const char* QuantityName(TQuantityKind kind)
{
    switch (kind) {
    case TQuantityKind::Length:
        return "length";
    case TQuantityKind::Speed:
        return "speed";
    case TQuantityKind::Temperature:
        return "temperature";
    case TQuantityKind::Density:
        return "density";
    case TQuantityKind::SpecificHeat:
        return "specific heat";
    case TQuantityKind::Conductivity:
        return "thermal conductivity";
    case TQuantityKind::HeatTransferCoefficient:
        return "heat-transfer coefficient";
    case TQuantityKind::LatentHeat:
        return "latent heat";
    case TQuantityKind::TemperatureDifference:
        return "temperature difference";
    case TQuantityKind::Emissivity:
        break;
    }
    return "emissivity";
}

std::string UnitListText(TQuantityKind kind) { return UnitList(UnitsOf(kind)); }

const TUnit& NumberUnit(TQuantityKind kind)
{
    // A bare temperature is read in Celsius; any other kind uses its table's first unit.
    return kind == TQuantityKind::Temperature ? Units::Celsius : UnitsOf(kind).front();
}

double NumberToSi(double value, TQuantityKind kind)
{
    const TUnit& unit = NumberUnit(kind);
    return value * unit.Factor + unit.Offset;
}

TQuantityReading ReadQuantity(std::string_view text, TQuantityKind kind, TBareNumber bare)
{
    const std::string_view trimmed = Units::Trimmed(text);
    const char* const first = trimmed.data();
    const char* const last = trimmed.data() + trimmed.size();
    double value = 0.0;
    const auto [end, status] = std::from_chars(first, last, value);
    const bool finite = status == std::errc() && std::isfinite(value);
    // A bare number counts only when the whole trimmed text parsed and the caller allows it;
    // otherwise a number without a unit is reported as having no unit.
    if (finite && end == last && bare == TBareNumber::InNumberUnit) {
        const TUnit& unit = NumberUnit(kind);
        return {value * unit.Factor + unit.Offset, {}, value, &unit};
    }
    // A difference is written on the temperature's scales, and its messages
    // name the scale it was read on.
    const std::string name =
        QuantityName(kind == TQuantityKind::TemperatureDifference ? TQuantityKind::Temperature : kind);
    // The article is chosen by the first letter alone: "an emissivity", but "a speed".
    const std::string article = name.find_first_of("aeiou") == 0 ? "an " : "a ";
    const std::string expected = "expected " + article + name + " in " + UnitListText(kind);
    // This covers text that does not start with a number, and also parsed infinities or NaNs.
    if (!finite)
        return {std::nullopt, expected + ": a number, then its unit, found \"" + std::string(text) + "\""};
    const std::string_view rest(end, static_cast<std::size_t>(last - end));
    // "0,142 mm": the number read is 0, and the rest is no unit.
    if (rest.size() > 1 && rest[0] == ',' && rest[1] >= '0' && rest[1] <= '9') {
        std::string pointed(trimmed);
        pointed[static_cast<std::size_t>(end - first)] = '.';
        return {std::nullopt,
                expected + ": the decimal symbol is a point, \"" + pointed + "\", found \"" + std::string(text) + "\""};
    }
    const std::string unit = Normalised(rest);
    if (unit.empty())
        return {std::nullopt, expected + ": \"" + std::string(text) + "\" has no unit"};
    // The SI value uses the matched unit, and the reading keeps the typed number and that unit.
    if (const TUnit* candidate = FindUnit(kind, unit))
        return {value * candidate->Factor + candidate->Offset, {}, value, candidate};
    return {std::nullopt, expected + ", found \"" + unit + "\""};
}

std::optional<TQuantity> QuantityOf(const TQuantityReading& reading)
{
    if (!reading.Si)
        return std::nullopt;
    return QuantityIn(reading.Number, *reading.Unit);
}

const TUnit* FindUnit(TQuantityKind kind, std::string_view spelling)
{
    // Both sides are normalised, so a table spelling matches any of the accepted typed forms.
    const std::string wanted = Normalised(spelling);
    for (const TUnit& candidate : UnitsOf(kind))
        if (wanted == Normalised(candidate.Spelling))
            return &candidate;
    return nullptr;
}

const TUnit& SystemUnit(TQuantityKind kind, TUnitSystem system)
{
    // Every system other than Calories, including AsWritten, picks SI units here; temperatures are
    // always Celsius and differences always the kelvin difference.
    const bool si = system != TUnitSystem::Calories;
    switch (kind) {
    case TQuantityKind::Length:
        return si ? Units::Metre : Units::Centimetre;
    case TQuantityKind::Speed:
        return si ? Units::MetrePerSecond : Units::MetrePerMinute;
    case TQuantityKind::Temperature:
        return Units::Celsius;
    case TQuantityKind::Density:
        return si ? Units::KilogramPerCubicMetre : Units::GramPerCubicCentimetre;
    case TQuantityKind::SpecificHeat:
        return si ? Units::JoulePerKilogramKelvin : Units::CaloriePerGramCelsius;
    case TQuantityKind::Conductivity:
        return si ? Units::WattPerMetreKelvin : Units::CaloriePerSecondCentimetreCelsius;
    case TQuantityKind::HeatTransferCoefficient:
        return si ? Units::WattPerSquareMetreKelvin : Units::CaloriePerSquareCentimetreSecondCelsius;
    case TQuantityKind::LatentHeat:
        return si ? Units::JoulePerKilogram : Units::CaloriePerGram;
    case TQuantityKind::TemperatureDifference:
        return Units::KelvinDifference;
    case TQuantityKind::Emissivity:
        break;
    }
    return Units::PureNumber;
}

TQuantity RoundedIn(const TQuantity& quantity, const TUnit& unit, int digits)
{
    // Rounding goes through text to the given number of significant digits and is parsed back, so
    // the quantity's number is exactly the decimal that would be shown.
    const std::string text = SignificantText(ValueIn(quantity, unit), digits);
    double number = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return QuantityIn(number, unit);
}

const TUnit& ShownUnit(TQuantityKind kind, TUnitSystem system, const TQuantity& quantity)
{
    if (system == TUnitSystem::AsWritten)
        return quantity.Unit ? *quantity.Unit : NumberUnit(kind);
    return SystemUnit(kind, system);
}

std::string UnitDisplayText(const TUnit& unit)
{
    std::string text = unit.Spelling;
    // Blanks inside the unit are products; a digit after a length is its power.
    ReplaceAll(text, "m2", "m\xC2\xB2");
    ReplaceAll(text, "m3", "m\xC2\xB3");
    ReplaceAll(text, " ", "\xC2\xB7");
    return text;
}

std::string WithUnit(const std::string& number, const TUnit& unit)
{
    // The pure number is recognised by address and gets neither a blank nor a unit.
    return &unit == &Units::PureNumber ? number : number + " " + unit.Spelling;
}

std::string QuantityShownText(const TQuantity& quantity, TQuantityKind kind, TUnitSystem system, int shownDigits)
{
    const TUnit& unit = ShownUnit(kind, system, quantity);
    // A quantity counts as written in the shown unit if it carries that unit, or if it has none
    // and the shown unit is the number unit; it is then printed as typed in shortest form, and
    // otherwise converted and rounded to shownDigits.
    const bool asWritten = quantity.Unit == &unit || (!quantity.Unit && &unit == &NumberUnit(kind));
    const double value = asWritten ? quantity.Number : ValueIn(quantity, unit);
    const std::string number = asWritten ? ShortestText(value) : SignificantText(value, shownDigits);
    // Emissivity is a pure number, so no unit text follows it.
    if (kind == TQuantityKind::Emissivity)
        return number;
    return number + " " + UnitDisplayText(unit);
}

namespace {

double SecondsPerMinute()
{
    // Computed once, on the first call, from the factor of metres per minute: the reciprocal of
    // that factor is the number of seconds in a minute.
    static const double seconds = 1.0 / Units::MetrePerMinute.Factor;
    return seconds;
}

} // namespace

// A rate per second times seconds per minute gives the rate per minute; PerSecond divides to undo
// it.
double Units::PerMinute(double perSecond) { return perSecond * SecondsPerMinute(); }

double Units::PerSecond(double perMinute) { return perMinute / SecondsPerMinute(); }
