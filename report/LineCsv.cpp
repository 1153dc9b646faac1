#include "report/LineCsv.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "line/LineAnswers.h"
#include "line/NamedTemperatures.h"
#include "line/Section.h"
#include "platform/NumberText.h"

namespace {

constexpr const char* Celsius = Units::CelsiusText;

std::string RadiusText(double radius)
{
    // A label, not data: six significant digits, as RunCsv names its nodes.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, radius, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string Quoted(std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void AppendField(std::string& line, const std::string& field)
{
    if (!line.empty())
        line += ',';
    line += field;
}

// The layer each node of a section lies in, from the inside out: a node on
// an interface of perfect contact lies in both ("conductor/insulation").
std::vector<std::string> NodeLayers(const TLine& line, const TLineResult& result)
{
    const auto read = SectionOf(line);
    const TSection* section = std::get_if<TSection>(&read);
    std::vector<std::string> layers(result.NodeRadii.size());
    if (!section)
        return layers;
    auto name = [&](std::size_t k) {
        const std::string& written = section->Layers[k].Name;
        return written.empty() ? "layer " + std::to_string(k + 1) : written;
    };
    std::size_t layer = 0;
    for (std::size_t j = 0; j < layers.size(); ++j) {
        const bool shared = layer < result.Interfaces.size() && result.Interfaces[layer].Inner == j &&
                            result.Interfaces[layer].Outer == j;
        layers[j] = shared ? name(layer) + "/" + name(layer + 1) : name(layer);
        if (layer < result.Interfaces.size() && result.Interfaces[layer].Inner == j)
            ++layer;
    }
    return layers;
}

// A section's: each node at its radius with its layer, then every named
// temperature, then each one's error estimate.
std::vector<std::string> SectionCsv(const TLine& line, const TLineResult& result)
{
    const std::vector<TNamedTemperature> named = NamedTemperatures(line);
    const std::vector<std::string> layers = NodeLayers(line, result);
    std::string header = "z (m),zone";
    for (std::size_t j = 0; j < result.NodeRadii.size(); ++j)
        AppendField(header, Quoted("node " + std::to_string(j + 1) + " r=" + RadiusText(result.NodeRadii[j] * 1000.0) +
                                   " mm " + layers[j] + " (" + Celsius + ")"));
    for (const TNamedTemperature& temperature : named)
        AppendField(header, Quoted(temperature.Name + " (" + Celsius + ")"));
    for (const TNamedTemperature& temperature : named)
        AppendField(header, Quoted(temperature.Name + " error estimate (K)"));
    std::vector<std::string> lines{header};
    for (const TLineRow& row : result.Rows) {
        std::string text = ShortestText(row.Z);
        const auto zone = static_cast<std::size_t>(row.Zone);
        AppendField(text, zone < line.Zones.size() ? Quoted(line.Zones[zone].Name) : std::string());
        for (const double node : row.Nodes)
            AppendField(text, ShortestText(node));
        for (const TNamedTemperature& temperature : named)
            AppendField(text, ShortestText(NamedValue(result, row, temperature)));
        for (const TNamedTemperature& temperature : named) {
            const double error = NamedError(row, temperature);
            AppendField(text, std::isnan(error) ? std::string() : ShortestText(error));
        }
        lines.push_back(std::move(text));
    }
    return lines;
}

} // namespace

std::vector<std::string> LineCsv(const TLine& line, const TLineResult& result)
{
    if (!result.NodeRadii.empty() && !OfOneSolidMaterial(line))
        return SectionCsv(line, result);
    std::vector<std::string> lines;
    lines.reserve(result.Rows.size() + 1);
    const std::size_t nodes =
        result.Rows.empty() ? static_cast<std::size_t>(result.Layers) + 1 : result.Rows.front().Nodes.size();
    const int layers = static_cast<int>(nodes) - 1;
    const double radius = line.Wire.Diameter.Si / 2;
    std::string header = "z (m),zone";
    for (std::size_t j = 0; j < nodes; ++j) {
        // Numbered from 1 at the axis, as RunCsv numbers the window's nodes.
        const double r = layers > 0 ? radius * static_cast<double>(j) / layers : 0.0;
        AppendField(header, "node " + std::to_string(j + 1) + " r=" + RadiusText(r * 1000.0) + " mm (" + Celsius + ")");
    }
    AppendField(header, std::string("mean (") + Celsius + ")");
    // In the order of TLineRow::Error.
    for (int q = 0; q < 3; ++q)
        AppendField(header, std::string(LineQuantityName(static_cast<TLineQuantity>(q))) + " error estimate (K)");
    lines.push_back(std::move(header));
    for (const TLineRow& row : result.Rows) {
        std::string text = ShortestText(row.Z);
        const auto zone = static_cast<std::size_t>(row.Zone);
        AppendField(text, zone < line.Zones.size() ? Quoted(line.Zones[zone].Name) : std::string());
        for (const double node : row.Nodes)
            AppendField(text, ShortestText(node));
        AppendField(text, ShortestText(row.Mean));
        for (const double error : row.Error)
            AppendField(text, std::isnan(error) ? std::string() : ShortestText(error));
        lines.push_back(std::move(text));
    }
    return lines;
}
