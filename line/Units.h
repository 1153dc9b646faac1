#pragma once
// Quantities of a line with their units, converted once to SI at the edge:
// a number with one of the units its quantity accepts ("0.142 mm",
// "66 m/min", "190 °C"), read without regard to the C library's locale.
// Inside the line everything is SI: m, m/s, K, kg/m³, J/(kg·K), W/(m·K),
// W/(m²·K). The calorie is the International Table calorie, 4.1868 J.
// Every quantity is read, converted and printed here, whoever shows it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr double JoulesPerCalorie = 4.1868; // International Table calorie
inline constexpr double KelvinAtZeroCelsius = 273.15;

enum class TQuantityKind {
    Length,
    Speed,
    Temperature,
    Density,
    SpecificHeat,
    Conductivity,
    HeatTransferCoefficient,
    LatentHeat,           // J/kg
    Emissivity,           // a pure number, 0 to 1
    TemperatureDifference // K, as many as degrees Celsius (the solver's tolerance)
};

// A unit of a quantity: SI value = value * Factor + Offset.
struct TUnit {
    const char* Spelling; // as docs/manual/line-files.md lists it
    double Factor;
    double Offset;
};

namespace Units {

// The degree Celsius as every text writes it.
inline constexpr char CelsiusText[] = "\u00B0C";

// The units of each quantity, its SI unit first. A quantity points at one of
// these, so a unit is compared by address.
// Fibres are measured in micrometres; the micro sign is U+00B5.
inline constexpr TUnit Lengths[] = {{"m", 1.0, 0.0}, {"cm", 0.01, 0.0}, {"mm", 0.001, 0.0}, {"\u00B5m", 0.000001, 0.0}};
inline constexpr TUnit Speeds[] = {{"m/s", 1.0, 0.0}, {"m/min", 1.0 / 60.0, 0.0}, {"cm/s", 0.01, 0.0}};
inline constexpr TUnit Temperatures[] = {{"K", 1.0, 0.0}, {CelsiusText, 1.0, KelvinAtZeroCelsius}};
inline constexpr TUnit Densities[] = {{"kg/m3", 1.0, 0.0}, {"g/cm3", 1000.0, 0.0}};
// cal/(g °C) = 4.1868 J / (0.001 kg K)
inline constexpr TUnit SpecificHeats[] = {{"J/(kg K)", 1.0, 0.0}, {"cal/(g \u00B0C)", JoulesPerCalorie * 1000.0, 0.0}};
// cal/(s cm °C) = 4.1868 W / (0.01 m K)
inline constexpr TUnit Conductivities[] = {{"W/(m K)", 1.0, 0.0},
                                           {"cal/(s cm \u00B0C)", JoulesPerCalorie * 100.0, 0.0}};
// cal/(cm2 s °C) = 4.1868 W / (1e-4 m2 K)
inline constexpr TUnit Coefficients[] = {{"W/(m2 K)", 1.0, 0.0},
                                         {"cal/(cm2 s \u00B0C)", JoulesPerCalorie * 10000.0, 0.0}};
// cal/g = 4.1868 J / 0.001 kg
inline constexpr TUnit LatentHeats[] = {
    {"J/kg", 1.0, 0.0}, {"kJ/kg", 1000.0, 0.0}, {"J/g", 1000.0, 0.0}, {"cal/g", JoulesPerCalorie * 1000.0, 0.0}};
inline constexpr TUnit PureNumbers[] = {{"1", 1.0, 0.0}};
// A difference has no offset: a kelvin and a degree Celsius are the same step.
inline constexpr TUnit TemperatureDifferences[] = {{"K", 1.0, 0.0}, {CelsiusText, 1.0, 0.0}};

inline constexpr const TUnit& Metre = Lengths[0];
inline constexpr const TUnit& Centimetre = Lengths[1];
inline constexpr const TUnit& Millimetre = Lengths[2];
inline constexpr const TUnit& Micrometre = Lengths[3];
inline constexpr const TUnit& MetrePerSecond = Speeds[0];
inline constexpr const TUnit& MetrePerMinute = Speeds[1];
inline constexpr const TUnit& CentimetrePerSecond = Speeds[2];
inline constexpr const TUnit& Kelvin = Temperatures[0];
inline constexpr const TUnit& Celsius = Temperatures[1];
inline constexpr const TUnit& KilogramPerCubicMetre = Densities[0];
inline constexpr const TUnit& GramPerCubicCentimetre = Densities[1];
inline constexpr const TUnit& JoulePerKilogramKelvin = SpecificHeats[0];
inline constexpr const TUnit& CaloriePerGramCelsius = SpecificHeats[1];
inline constexpr const TUnit& WattPerMetreKelvin = Conductivities[0];
inline constexpr const TUnit& CaloriePerSecondCentimetreCelsius = Conductivities[1];
inline constexpr const TUnit& WattPerSquareMetreKelvin = Coefficients[0];
inline constexpr const TUnit& CaloriePerSquareCentimetreSecondCelsius = Coefficients[1];
inline constexpr const TUnit& JoulePerKilogram = LatentHeats[0];
inline constexpr const TUnit& KilojoulePerKilogram = LatentHeats[1];
inline constexpr const TUnit& JoulePerGram = LatentHeats[2];
inline constexpr const TUnit& CaloriePerGram = LatentHeats[3];
inline constexpr const TUnit& PureNumber = PureNumbers[0];
inline constexpr const TUnit& KelvinDifference = TemperatureDifferences[0];
inline constexpr const TUnit& CelsiusDifference = TemperatureDifferences[1];

// Blanks and tabs off both ends.
std::string_view Trimmed(std::string_view text);

// A rate per second as a rate per minute (m/s to m/min), and back (cm/min to
// cm/s alike): speeds are shown per minute and computed per second. Bit for
// bit the product and the quotient by 60, as 1 / fl(1/60) is 60 exactly.
double PerMinute(double perSecond);
double PerSecond(double perMinute);

} // namespace Units

// A quantity in SI, with the number and unit it was written in: a file is
// written back in its own units, and the classic scheme takes the window's
// units without a round trip through SI.
struct TQuantity {
    double Si = 0.0;
    double Number = 0.0;         // in Unit
    const TUnit* Unit = nullptr; // one of UnitsOf(kind); nullptr only while unset
};

// number in unit (one of UnitsOf(kind)).
TQuantity QuantityIn(double number, const TUnit& unit);
// si in the quantity's SI unit (kelvin for a temperature).
TQuantity QuantityFromSi(double si, TQuantityKind kind);
// The quantity's value in unit: the number as written when that is its unit,
// else converted from SI once, in extended precision.
double ValueIn(const TQuantity& quantity, const TUnit& unit);

// The units a quantity accepts, its SI unit first.
std::span<const TUnit> UnitsOf(TQuantityKind kind);

// "length", "speed", ... for messages.
const char* QuantityName(TQuantityKind kind);

// The units a quantity accepts as a message lists them: "m, cm or mm".
std::string UnitListText(TQuantityKind kind);

// The unit of a bare number: SI, except temperatures, which a number gives in
// °C.
const TUnit& NumberUnit(TQuantityKind kind);

struct TQuantityReading {
    std::optional<double> Si;    // the value in SI when it could be read
    std::string Error;           // why not: "expected a length in m, cm or mm, found \"kg\""
    double Number = 0.0;         // as written, in Unit
    const TUnit* Unit = nullptr; // the unit it was written in
};

// Whether a text of a bare number is a quantity in its number unit (typed
// into a field, given to a sweep) or lacks its unit (a string of the line
// file, whose bare numbers are numbers of the file).
enum class TBareNumber { InNumberUnit, Refused };

// A number, blanks, then a unit of the quantity, or (where bare says so) a
// number alone in NumberUnit(kind); blanks and tabs around it aside. Units
// are matched after writing "·" as a blank, "²" and "³" as 2 and 3, "℃",
// "ºC" (the ordinal sign a keyboard gives for the degree) and "degC" as
// "°C", the Greek mu as the micro sign, and collapsing blanks, so
// "W/(m²·K)" and "W/(m2 K)" are one unit; a unit of "C" alone is "°C" and
// "um" is "µm", as engineers type them. Messages quote the text as given;
// a decimal comma ("0,142 mm") is refused with the hint that the decimal
// symbol is a point.
TQuantityReading ReadQuantity(std::string_view text, TQuantityKind kind, TBareNumber bare = TBareNumber::Refused);

// The quantity read as ReadQuantity reads it, in the unit it was written in.
std::optional<TQuantity> QuantityOf(const TQuantityReading& reading);

// The unit of kind spelt so (after the same normalisation as ReadQuantity),
// or nullptr. For text from outside; code names its units in Units::.
const TUnit* FindUnit(TQuantityKind kind, std::string_view spelling);

// A bare number of the quantity (in NumberUnit) in SI.
double NumberToSi(double value, TQuantityKind kind);

// The systems of units a quantity may be shown in. They convert what is
// shown only; the line keeps what was written.
enum class TUnitSystem {
    AsWritten, // each quantity in the unit its file or its field gave it
    Si,        // m, m/s, kg/m³, J/(kg·K), W/(m·K), W/(m²·K)
    Calories   // the main window's: cm, m/min, g/cm³, cal/(g·°C), cal/(s·cm·°C), cal/(cm²·s·°C)
};

// The unit of kind in a system other than AsWritten. Temperatures are in °C
// in both, as every answer gives them.
const TUnit& SystemUnit(TQuantityKind kind, TUnitSystem system);

// The quantity in unit, its number rounded to digits significant digits and
// its SI value that number's: a value carried over from another system
// without the conversion's last-digit noise.
TQuantity RoundedIn(const TQuantity& quantity, const TUnit& unit, int digits);

// The unit a quantity of kind is shown in under system; for AsWritten the
// quantity's own (its number unit while it has none).
const TUnit& ShownUnit(TQuantityKind kind, TUnitSystem system, const TQuantity& quantity);

// A unit as people read it: "W/(m²·K)" for "W/(m2 K)", in UTF-8.
// ReadQuantity reads it back to the same unit.
std::string UnitDisplayText(const TUnit& unit);

// A number and its unit as spelt, "0.5 m", or the number alone for a pure
// number: the form messages and the line file give a quantity.
std::string WithUnit(const std::string& number, const TUnit& unit);

// The quantity as shown under system: its number and unit as people read
// it; a pure number without a unit. Numbers always with '.', in full as
// written, else to shownDigits significant digits, so that a conversion
// shows no rounding noise.
std::string QuantityShownText(const TQuantity& quantity, TQuantityKind kind, TUnitSystem system, int shownDigits);
