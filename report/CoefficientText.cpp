/*
 * Shows a zone's heat-transfer coefficient as one line of text and reads such text back into a
 * zone. CoefficientText writes a constant as a quantity, and otherwise the model's name, with the
 * cross flow's air speed after " at " when the zone has one. ReadCoefficientModel matches the
 * start of the trimmed text against every known model name, longest first, then reads what follows
 * according to the model; ReadAirSpeed reads a speed after the cross flow's name. The zone that
 * results is built by WithCoefficient, which clears whatever belongs to a model other than the
 * chosen one.
 */
#include "report/CoefficientText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "line/Correlations.h"
#include "report/LineFileSchema.h"

namespace {

// The models shown by name. The constant is not among them because it is shown as a quantity.
constexpr std::array Models = {TCoefficientModel::SurfaceTable, TCoefficientModel::NaturalConvection,
                               TCoefficientModel::CrossFlow, TCoefficientModel::AxialFlow};

// Before the cross flow's air speed, as the text shows it.
constexpr std::string_view AirSpeedJoin = " at ";

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithName(std::string_view text, std::string_view name)
{
    // The size check comes first, so the comparison never reads past the text. The match ignores
    // case, so "Table" matches "table".
    if (text.size() < name.size() ||
        !std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) { return Lower(a) == Lower(b); }))
        return false;
    // A whole name: "tables" names no table.
    return text.size() == name.size() || !std::isalpha(static_cast<unsigned char>(text[name.size()]));
}

struct TModelName {
    std::string_view Name;
    TCoefficientModel Model;
};

// Every name of every model, the longest first, so that the name shown
// wins over the file's shorter one it begins with.
const std::vector<TModelName>& ModelNames()
{
    // Built once, on the first call. The order is shown names, then the file's correlation names,
    // then "table". stable_sort keeps that order among names of equal length, so the shown name
    // wins a tie. Longest first matters: "cross flow (Churchill-Bernstein) at 5 m/s" would
    // otherwise also match a shorter "cross flow" and leave "(Churchill-Bernstein) at 5 m/s" to be
    // read as the speed.
    static const std::vector<TModelName> names = [] {
        std::vector<TModelName> all;
        for (TCoefficientModel model : Models)
            all.push_back({CoefficientModelName(model), model});
        for (const LineFile::TCorrelation& correlation : LineFile::Correlations())
            all.push_back({correlation.Name, correlation.Model});
        all.push_back({"table", TCoefficientModel::SurfaceTable});
        std::stable_sort(all.begin(), all.end(),
                         [](const TModelName& a, const TModelName& b) { return a.Name.size() > b.Name.size(); });
        return all;
    }();
    return names;
}

const TLineKey& AirSpeedKey() { return LineKeyOfForm(TLineTable::Zone, TKeyForm::CrossFlow); }

// "5 m/s", "at 5 m/s" or ", 5 m/s" after the cross flow's name.
TCoefficientModelReading ReadAirSpeed(std::string_view rest, const TZone& zone)
{
    // The caller passes rest only when it is not empty, which front() needs. NamesModel stays true
    // even on an error, so the text is not then taken as a quantity.
    TCoefficientModelReading reading{true, std::nullopt, {}};
    if (rest.front() == ',')
        rest = Units::Trimmed(rest.substr(1));
    if (StartsWithName(rest, "at"))
        rest = Units::Trimmed(rest.substr(2));
    const TLineKey& key = AirSpeedKey();
    // A bare number is read in the air speed key's number unit, and the range check below uses the
    // SI value.
    const TQuantityReading speed = ReadQuantity(rest, key.Kind, TBareNumber::InNumberUnit);
    const std::optional<TQuantity> quantity = QuantityOf(speed);
    if (!quantity) {
        reading.Error = "the air speed: " + speed.Error;
        return reading;
    }
    if (const std::optional<std::string> problem = RangeProblem(key.Range, quantity->Si)) {
        reading.Error = "the air speed " + *problem;
        return reading;
    }
    // Gives a cross flow zone with this speed, its constant at 0 and any table gone.
    reading.Zone = WithCoefficient(zone, TCoefficientModel::CrossFlow, std::nullopt, {}, quantity);
    return reading;
}

} // namespace

std::string CoefficientText(const TZone& zone, TUnitSystem system, int shownDigits)
{
    const TLineKey& coefficient = LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient);
    if (zone.CoefficientModel == TCoefficientModel::Constant)
        return QuantityShownText(zone.HeatTransferCoefficient, coefficient.Kind, system, shownDigits);
    std::string text = CoefficientModelName(zone.CoefficientModel);
    // A cross flow without an air speed shows its name alone.
    if (zone.CoefficientModel == TCoefficientModel::CrossFlow && zone.AirSpeed)
        text += std::string(AirSpeedJoin) + QuantityShownText(*zone.AirSpeed, AirSpeedKey().Kind, system, shownDigits);
    return text;
}

TCoefficientModelReading ReadCoefficientModel(std::string_view text, const TZone& zone)
{
    const std::string_view typed = Units::Trimmed(text);
    const auto named = std::find_if(ModelNames().begin(), ModelNames().end(),
                                    [&](const TModelName& name) { return StartsWithName(typed, name.Name); });
    // An empty reading, with NamesModel false, no zone and no error, tells the caller to read the
    // text as a quantity.
    if (named == ModelNames().end())
        return {};
    TCoefficientModelReading reading{true, std::nullopt, {}};
    const std::string_view rest = Units::Trimmed(typed.substr(named->Name.size()));
    const std::string name = CoefficientModelName(named->Model);
    switch (named->Model) {
    // A table's points cannot be typed. The zone is kept as it is only when it already has a table
    // with points.
    case TCoefficientModel::SurfaceTable:
        if (!rest.empty())
            reading.Error = "a table's points are given in the coefficient's editor, not typed after its name";
        else if (zone.CoefficientModel != TCoefficientModel::SurfaceTable || zone.CoefficientTable.Empty())
            reading.Error = "the zone has no table to keep: give its points in the coefficient's editor";
        else
            reading.Zone = zone;
        return reading;
    case TCoefficientModel::CrossFlow:
        if (!rest.empty())
            return ReadAirSpeed(rest, zone);
        // The cross flow named alone reuses the zone's own air speed, and is refused when the zone
        // has none.
        if (!zone.AirSpeed)
            reading.Error = "the cross flow needs the speed of the air across the wire, as \"cross flow 5 m/s\"";
        else
            reading.Zone = WithCoefficient(zone, TCoefficientModel::CrossFlow, std::nullopt, {}, zone.AirSpeed);
        return reading;
    // The remaining named models (natural and axial convection) take nothing after their name.
    default:
        if (!rest.empty())
            reading.Error = "nothing follows " + name + ", found \"" + std::string(rest) + "\"";
        else
            reading.Zone = WithCoefficient(zone, named->Model, std::nullopt, {}, std::nullopt);
        return reading;
    }
}

TZone WithCoefficient(TZone zone, TCoefficientModel model, const std::optional<TQuantity>& constant,
                      TPropertyTable table, std::optional<TQuantity> airSpeed)
{
    const TLineKey& coefficient = LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient);
    zone.CoefficientModel = model;
    // As the line file reads a table or a correlation: the constant at 0.
    if (model != TCoefficientModel::Constant)
        zone.HeatTransferCoefficient = QuantityFromSi(0.0, coefficient.Kind);
    else if (constant)
        zone.HeatTransferCoefficient = *constant;
    // The table and the air speed survive only for their own model. Any other model gets an empty
    // table and no speed.
    zone.CoefficientTable = model == TCoefficientModel::SurfaceTable ? std::move(table) : TPropertyTable{};
    zone.AirSpeed = model == TCoefficientModel::CrossFlow ? std::move(airSpeed) : std::nullopt;
    return zone;
}
