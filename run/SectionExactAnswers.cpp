#include "run/SectionExactAnswers.h"

#include <cmath>
#include <exception>
#include <limits>
#include <variant>

#include "line/Units.h"
#include "platform/NumberText.h"
#include "run/LineAnswerText.h"

namespace {

// Why a material's properties keep the series out, its subject named.
std::optional<std::string> BeyondMaterial(const TMaterial& m, const std::string& subject)
{
    if (Varies(m.DensityTable) || Varies(m.SpecificHeatTable) || Varies(m.ConductivityTable))
        return m.Library.empty() ? subject + "'s properties change with temperature"
                                 : "the properties of " + m.Library + " change with temperature";
    if (m.LatentHeat && m.LatentHeat->Si > 0.0)
        return subject + " releases latent heat";
    return std::nullopt;
}

} // namespace

std::optional<std::string> BeyondSectionSeries(const TLine& line)
{
    if (line.Layers.empty()) {
        if (auto beyond = BeyondMaterial(line.Material, "the material"))
            return beyond;
    }
    for (std::size_t k = 0; k < line.Layers.size(); ++k) {
        const TLayer& layer = line.Layers[k];
        if (auto beyond = BeyondMaterial(layer.Material, "layer " + std::to_string(k + 1) + " \"" + layer.Name + "\""))
            return beyond;
    }
    // The zones' reasons are a solid's: asked of the line with a solid
    // section of one constant material.
    TLine solid;
    solid.Zones = line.Zones;
    return BeyondConstantConvection(solid);
}

TLineExactValues SectionRowValues(const TSection& section, const TSectionExactValues& values)
{
    TLineExactValues row;
    row.Axis = values.Bore;
    row.Surface = values.Surface;
    row.Mean = values.Converged ? CapacityWeightedMean(section, values) : values.Mean;
    row.Terms = values.Terms;
    row.Converged = values.Converged;
    return row;
}

double SectionDeparture(const TSection& section, const TLineResult& result, const TLineRow& row,
                        const TSectionExactValues& exact)
{
    if (!exact.Converged)
        return std::numeric_limits<double>::quiet_NaN();
    double largest = 0.0;
    auto compare = [&](double march, double series) {
        largest = std::max(largest, std::fabs(march - (series - KelvinAtZeroCelsius)));
    };
    compare(row.Axis(), exact.Bore);
    compare(row.Surface(), exact.Surface);
    compare(row.Mean, CapacityWeightedMean(section, exact));
    for (std::size_t k = 0; k < exact.LayerMeans.size() && k < row.LayerMeans.size(); ++k)
        compare(row.LayerMeans[k], exact.LayerMeans[k]);
    for (std::size_t k = 0; k < exact.Interfaces.size() && k < result.Interfaces.size(); ++k) {
        compare(row.Nodes.at(result.Interfaces[k].Inner), exact.Interfaces[k].Inside);
        compare(row.Nodes.at(result.Interfaces[k].Outer), exact.Interfaces[k].Outside);
    }
    return largest;
}

namespace {

// The line under the table: the largest departure over every temperature
// the march reports, where the table's own column covers three.
std::string DepartureLine(const TSection& section, const TLineResult& result,
                          const std::vector<TSectionExactValues>& exact, char symbol)
{
    double largest = -1.0;
    double where = 0.0;
    for (std::size_t r = 0; r < result.Rows.size() && r < exact.size(); ++r) {
        const double departure = SectionDeparture(section, result, result.Rows[r], exact[r]);
        if (departure > largest) {
            largest = departure;
            where = result.Rows[r].Z;
        }
    }
    if (largest < 0.0)
        return "the series settles at no row of the table";
    std::string over = std::string(section.Hollow() ? "bore" : "axis") + ", surface, mean";
    if (section.Layers.size() > 1)
        over += ", each interface's nodes and each layer's mean";
    return "largest march - exact over every temperature (" + over + "): " + SignificantText(largest, 2, symbol) +
           " K at z = " + DecimalText(where, 4, symbol) + " m";
}

} // namespace

void AddSectionExact(const TLine& line, const TLineExactRequest& request, char symbol, TLineReply& reply,
                     const std::atomic<bool>* cancel)
{
    std::vector<TSectionExactValues> rows;
    TSection section;
    try {
        section = std::get<TSection>(SectionOf(line));
        TSectionExact exact(line, cancel);
        if (request.Rows) {
            std::vector<double> z;
            z.reserve(reply.Result.Rows.size());
            for (const TLineRow& row : reply.Result.Rows)
                z.push_back(row.Z);
            rows = SectionExactAlongPath(z, exact);
            for (const TSectionExactValues& values : rows)
                reply.ExactRows.push_back(SectionRowValues(section, values));
        }
        if (request.Curves && !exact.Cancelled()) {
            const std::vector<double> z = ExactCurvePositions(line);
            const std::vector<TSectionExactValues> values = SectionExactAlongPath(z, exact);
            for (std::size_t k = 0; k < z.size(); ++k) {
                if (!values[k].Converged)
                    continue;
                const TLineExactValues point = SectionRowValues(section, values[k]);
                reply.ExactCurves.Axis.emplace_back(z[k], point.Axis - KelvinAtZeroCelsius);
                reply.ExactCurves.Surface.emplace_back(z[k], point.Surface - KelvinAtZeroCelsius);
                reply.ExactCurves.Mean.emplace_back(z[k], point.Mean - KelvinAtZeroCelsius);
            }
        }
    } catch (const std::exception& fault) {
        reply.ExactRows.clear();
        reply.ExactCurves = {};
        reply.ExactFault = fault.what();
        return;
    }
    if (request.Rows) {
        reply.ExactTable = {"exact series beside the march (constant properties, convection):"};
        for (std::string& text : LineExactTableLines(line, reply.Result, reply.ExactRows, symbol))
            reply.ExactTable.push_back(std::move(text));
        reply.ExactTable.push_back(DepartureLine(section, reply.Result, rows, symbol));
    }
}
