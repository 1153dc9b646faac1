/*
 * Turns either a run's result table or a parsed result file into CSV lines, then writes them to a
 * file. Each builder first makes a header row naming every column with its node, radius and unit,
 * then one line per row. Fields are joined by AppendField, and numbers are written with
 * ShortestText. NodeRadius supplies the radii for the headers. WriteCsvFile sends each line
 * through TextFile's WriteLine.
 */
#include "report/ResultCsv.h"

#include "platform/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "line/Units.h"
#include "platform/TextFile.h"

namespace {

constexpr const char* Celsius = Units::CelsiusText;

std::string RadiusText(double radius)
{
    // A label, not data: six significant digits read better than the noise
    // of (m - 1) times the layer thickness.
    char text[32];
    // General format with six significant digits gives at most a sign, six digits, a point and an
    // exponent, well inside 32 bytes; the text runs up to result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, radius, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

void AppendField(std::string& line, const std::string& field)
{
    // A line that is still empty counts as having no field yet, so the first field gets no leading
    // comma.
    if (!line.empty())
        line += ',';
    line += field;
}

} // namespace

// For example, diameter 2 with 4 layers gives radius 1 and thickness 0.25, so node 1 is 0 (the
// axis), node 3 is 0.5 and node 5 is 1 (the surface).
double NodeRadius(double diameter, int layers, int node)
{
    // R and the layer thickness stored as doubles, as the march stores them.
    const double radius = static_cast<double>(static_cast<long double>(diameter) / 2);
    const double thickness = static_cast<double>(static_cast<long double>(radius) / layers);
    return static_cast<double>(static_cast<long double>(node - 1) * thickness);
}

std::vector<std::string> RunCsv(const TInputConditions& conditions, const TResultTable& table)
{
    // Nodes run from 1 at the axis to Layers + 1 at the surface.
    const int nodes = conditions.Layers + 1;
    std::vector<std::string> lines;
    // One line per table row plus the header row.
    lines.reserve(static_cast<std::size_t>(table.RowCount) + 1);
    std::string header = "Z (cm)";
    for (int m = 1; m <= nodes; ++m)
        AppendField(header, "node " + std::to_string(m) +
                                " r=" + RadiusText(NodeRadius(conditions.Diameter, conditions.Layers, m)) + " cm (" +
                                Celsius + ")");
    AppendField(header, std::string("TAV (") + Celsius + ")");
    lines.push_back(std::move(header));
    // The table's arrays are one-based, so rows run from 1 to RowCount.
    for (int r = 1; r <= table.RowCount; ++r) {
        std::string line = ShortestText(table.Z[r]);
        for (int m = 1; m <= nodes; ++m)
            AppendField(line, ShortestText(table.T[r][m]));
        AppendField(line, ShortestText(table.TAV[r]));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> ResultFileCsv(const TResultFileContents& contents)
{
    const TInputConditions& c = contents.Conditions;
    const std::string nodeCount = std::to_string(c.Layers + 1);
    std::vector<std::string> lines;
    lines.reserve(contents.Rows.size() + 1);
    std::string header = "Z (cm)";
    for (int k = 1; k <= 11; ++k) {
        // File column k shows node Columns[k], so the radius comes from that node, not from k.
        const int node = contents.Columns[k];
        AppendField(header, "T" + std::to_string(k) + " file column = node " + std::to_string(node) + " of " +
                                nodeCount + " r=" + RadiusText(NodeRadius(c.Diameter, c.Layers, node)) + " cm (" +
                                Celsius + ")");
    }
    AppendField(header, std::string("TAV (") + Celsius + ")");
    lines.push_back(std::move(header));
    for (const TResultRow& row : contents.Rows) {
        std::string line = ShortestText(row.Z);
        for (int k = 1; k <= 11; ++k)
            AppendField(line, ShortestText(row.T[k]));
        AppendField(line, ShortestText(row.TAV));
        lines.push_back(std::move(line));
    }
    return lines;
}

bool WriteCsvFile(const std::string& name, const std::vector<std::string>& lines, std::string& reason)
{
    TextFile file;
    if (!file.Rewrite(name)) {
        // errno is read right after the failed Rewrite, before any other call can change it.
        reason = std::strerror(errno);
        return false;
    }
    for (const std::string& line : lines)
        file.WriteLine(line);
    file.Close();
    return true;
}
