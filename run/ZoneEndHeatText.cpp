#include "run/ZoneEndHeatText.h"

#include "line/Units.h"
#include "line/ZoneEndHeat.h"
#include "platform/NumberText.h"
#include "run/AnswerText.h"
#include "run/LineAnswerText.h"

namespace {

const TUnit& Millimetre = Units::Lengths[2];
const TUnit& DegreeCelsius = Units::Temperatures[1];

std::string Millimetres(double metres, char symbol)
{
    return WithUnit(FiguresText(ValueIn(QuantityFromSi(metres, TQuantityKind::Length), Millimetre), 4, symbol),
                    Millimetre);
}

std::string Degrees(const TQuantity& temperature, char symbol)
{
    return Figure(ValueIn(temperature, DegreeCelsius), symbol) + " " + Units::CelsiusText;
}

std::string Kilojoules(double joules, const char* per, char symbol)
{
    return FiguresText(joules / 1000.0, 4, symbol) + " kJ/" + per;
}

std::string HeatLine(const TLine& line, const TZoneEndHeat& end, char symbol)
{
    const TZone& zone = line.Zones[static_cast<std::size_t>(end.Zone)];
    return "heat left at the end of " + ZoneText(line, end.Zone) + ", down to its ambient " +
           Degrees(zone.AmbientTemperature, symbol) + ": " + Kilojoules(end.PerKilogram, "kg", symbol) + ", " +
           Kilojoules(end.PerMetre, "m", symbol);
}

std::string MoltenLine(const TLine& line, const TZoneEndHeats& heats, const TZoneEndHeat& end, char symbol)
{
    std::string text = "still above the solidus at the end of " + ZoneText(line, end.Zone) + ": ";
    for (std::size_t m = 0; m < heats.LatentLayers.size(); ++m) {
        const auto k = static_cast<std::size_t>(heats.LatentLayers[m]);
        const TSectionLayer& layer = heats.Section.Layers[k];
        if (m > 0)
            text += "; ";
        if (heats.Section.Layers.size() > 1)
            text += "layer " + std::to_string(k + 1) + " \"" + layer.Name + "\" ";
        text += Millimetres(end.Molten[m], symbol) + " of " + Millimetres(layer.Outer - layer.Inner, symbol) +
                " (solidus " + Degrees(layer.Material.SolidusTemperature, symbol) + ")";
    }
    return text;
}

std::string SolidificationLine(const TLine& line, const TSolidification& found, char symbol)
{
    if (!found.Reached)
        return "the section is still above its solidus somewhere at the line's end (" +
               FiguresText(ZoneEnds(line).back(), 4, symbol) + " m)";
    if (found.Z == 0.0)
        return "the whole section is below its solidus from the line's start";
    return "the whole section is below its solidus from z = " + FiguresText(found.Z, 4, symbol) +
           " m, t = " + FiguresText(found.Z / line.Wire.Speed.Si, 4, symbol) + " s, in " + ZoneText(line, found.Zone) +
           " (within " + SignificantText(found.Accuracy, 2, symbol) + " m, " +
           (found.FromPath ? "from the march's steps" : "between the table's rows") + ")";
}

} // namespace

std::vector<std::string> ZoneEndHeatLines(const TLine& line, const TLineResult& result, char symbol)
{
    const std::optional<TZoneEndHeats> heats = ZoneEndHeatsOf(line, result);
    std::vector<std::string> lines;
    if (!heats || (heats->Section.Plain() && heats->LatentLayers.empty()))
        return lines;
    for (const TZoneEndHeat& end : heats->Ends)
        lines.push_back(HeatLine(line, end, symbol));
    if (heats->LatentLayers.empty())
        return lines;
    for (const TZoneEndHeat& end : heats->Ends)
        lines.push_back(MoltenLine(line, *heats, end, symbol));
    lines.push_back(SolidificationLine(line, heats->Solidification, symbol));
    return lines;
}
