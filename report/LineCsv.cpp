#include "report/LineCsv.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "line/LineAnswers.h"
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

} // namespace

std::vector<std::string> LineCsv(const TLine& line, const TLineResult& result)
{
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
