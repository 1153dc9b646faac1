/*
 * Lays out the table's rows along a line and runs its march. The classic scheme goes straight to
 * MarchClassic; the accurate one first checks the section, then lets ControlledMarch call
 * MarchOnGrid on each grid it chooses, over the denser MarchPoints.
 */
#include "line/LineMarch.h"

#include "line/ErrorControl.h"
#include "line/LineMarchDriver.h"
#include "line/Section.h"

#include <stdexcept>

std::vector<TReportPoint> ReportPoints(const TLine& line)
{
    std::vector<TReportPoint> points{{0.0, 0}};
    double start = 0.0;
    for (std::size_t zone = 0; zone < line.Zones.size(); ++zone) {
        const double length = line.Zones[zone].Length.Si;
        const double end = start + length;
        const int index = static_cast<int>(zone);
        if (line.Solver.ReportInterval) {
            const double interval = line.Solver.ReportInterval->Si;
            // Rows closer to the end than a millionth of the interval would
            // only repeat it.
            for (std::int64_t k = 1;; ++k) {
                const double z = start + static_cast<double>(k) * interval;
                if (!(z < end - interval * 1e-6))
                    break;
                points.push_back({z, index});
            }
        } else {
            for (int k = 1; k < DefaultRowsPerZone; ++k)
                points.push_back({start + length * k / DefaultRowsPerZone, index});
        }
        points.push_back({end, index});
        start = end;
    }
    return points;
}

TLineResult MarchLine(const TLine& line, const std::atomic<bool>* cancel)
{
    if (line.Solver.Scheme == TScheme::Classic)
        return MarchClassic(line, cancel);
    const auto section = SectionOf(line);
    // A section that SectionOf rejects stops the march with its key and message joined.
    if (const auto* problem = std::get_if<TLineProblem>(&section))
        throw std::invalid_argument(problem->Key + ": " + problem->Message);
    const TMarchPoints marchPoints = MarchPoints(line);
    return ControlledMarch(marchPoints, line.Solver.Tolerance, [&](const TAccurateGrid& grid, TMarchKind kind) {
        return MarchOnGrid(line, marchPoints.Points, grid, kind, cancel);
    });
}
