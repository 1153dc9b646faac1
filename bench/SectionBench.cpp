// The accurate march on sections: the PE pipe and the three-layer cable
// answered to 0.01 K, and each one's reported run alone on the grid its
// answer chose, for the time per node-step beside BM_LineFibreFinalGrid's.
// With VORELDA_SECTION_PEER naming what bench/peer/section_peer.py wrote,
// each answer also counts the peer's time over its own and the largest
// difference of their zone ends (bench/peer/section_compare.sh).

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "line/LineMarch.h"

namespace {

TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }
TQuantity Celsius(double value) { return Si(value + KelvinAtZeroCelsius, TQuantityKind::Temperature); }

TMaterial Material(double conductivity, double density, double specificHeat)
{
    TMaterial m;
    m.Density = Si(density, TQuantityKind::Density);
    m.SpecificHeat = Si(specificHeat, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(conductivity, TQuantityKind::Conductivity);
    return m;
}

TZone Zone(const char* name, double length, double h, double ambient)
{
    return ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                          Celsius(ambient));
}

TLine BaseLine(double diameter, double speed, std::vector<TZone> zones)
{
    TLine line;
    line.Wire.Diameter = Si(diameter, TQuantityKind::Length);
    line.Wire.InitialTemperature = Celsius(200.0);
    line.Wire.Speed = Si(speed, TQuantityKind::Speed);
    line.Zones = std::move(zones);
    line.Solver.Tolerance = 0.01;
    return line;
}

// A PE pipe of 110 mm with an 80 mm bore of still air at 60 C, into water.
const TLine& PipeLine()
{
    static const TLine line = [] {
        TLine pipe = BaseLine(0.110, 0.1, {Zone("water", 60.0, 1000.0, 20.0)});
        pipe.Material = Material(0.4, 950.0, 2000.0);
        pipe.Wire.Bore = Si(0.080, TQuantityKind::Length);
        pipe.BoreSurface = TBoreSurface{Si(5.0, TQuantityKind::HeatTransferCoefficient), Celsius(60.0)};
        return pipe;
    }();
    return line;
}

TLayer Layer(const char* name, const TMaterial& material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = material;
    layer.OuterDiameter = Si(outerDiameter, TQuantityKind::Length);
    return layer;
}

// Copper to 1 mm, PE to 2 mm, PVC to 2.6 mm, through water and air.
const TLine& CableLine()
{
    static const TLine line = [] {
        TLine cable = BaseLine(0.0052, 1.0, {Zone("water", 10.0, 500.0, 20.0), Zone("air", 10.0, 10.0, 25.0)});
        cable.Layers = {Layer("conductor", Material(400.0, 8900.0, 385.0), 0.002),
                        Layer("insulation", Material(0.4, 950.0, 2000.0), 0.004),
                        Layer("jacket", Material(0.17, 1400.0, 1000.0), 0.0052)};
        return cable;
    }();
    return line;
}

struct TPeerAnswer {
    double Seconds = 0.0;
    int Layers = 0;
    std::vector<std::array<double, 4>> ZoneEnds; // z (m), bore, surface, mean (C)
};

// The peer's lines for one case: "case NAME seconds S layers N" and one
// "end NAME z bore surface mean" per zone; nothing without the variable.
TPeerAnswer ReadPeer(const std::string& name)
{
    TPeerAnswer peer;
    const char* file = std::getenv("VORELDA_SECTION_PEER");
    if (!file)
        return peer;
    std::ifstream in(file);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        std::string key, which, word;
        fields >> key >> which;
        if (which != name)
            continue;
        if (key == "case")
            fields >> word >> peer.Seconds >> word >> peer.Layers;
        if (key == "end") {
            std::array<double, 4> end{};
            for (double& value : end)
                fields >> value;
            peer.ZoneEnds.push_back(end);
        }
    }
    return peer;
}

// The peer's time over the answer's, and the largest difference of bore,
// surface and mean at the zone ends (K), NaN on another radial grid.
void CountPeer(benchmark::State& state, const std::string& name, const TLineResult& result, double seconds)
{
    const TPeerAnswer peer = ReadPeer(name);
    if (peer.Seconds <= 0.0)
        return;
    state.counters["peer / ours"] = peer.Seconds / seconds;
    const double none = std::numeric_limits<double>::quiet_NaN();
    double largest = 0.0;
    for (const auto& end : peer.ZoneEnds) {
        const auto row = std::find_if(result.Rows.begin(), result.Rows.end(),
                                      [&](const TLineRow& r) { return std::fabs(r.Z - end[0]) < 1e-9; });
        if (row == result.Rows.end()) {
            state.counters["peer difference (K)"] = none;
            return;
        }
        largest = std::max({largest, std::fabs(row->Axis() - end[1]), std::fabs(row->Surface() - end[2]),
                            std::fabs(row->Mean - end[3])});
    }
    state.counters["peer difference (K)"] = peer.Layers == result.Layers ? largest : none;
}

void Answer(benchmark::State& state, const std::string& name, const TLine& line)
{
    TLineResult result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        result = MarchLine(line);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (result.Outcome != TLineOutcome::WithinTolerance)
        state.SkipWithError("the answer is not within tolerance");
    state.counters["layers"] = result.Layers;
    state.counters["steps"] = static_cast<double>(result.Steps);
    state.counters["marches"] = result.Marches;
    state.counters["largest error"] = result.LargestError;
    CountPeer(state, name, result, elapsed.count() / static_cast<double>(state.iterations()));
}

// The steps of each interval of the reported run, counted on its path.
TAccurateGrid GridOf(const TLineResult& result, const std::vector<TReportPoint>& points)
{
    TAccurateGrid grid{result.Layers, {}};
    std::size_t entry = 1;
    for (std::size_t s = 0; s + 1 < points.size(); ++s) {
        std::int64_t steps = 0;
        while (entry < result.Path.Z.size()) {
            ++steps;
            if (result.Path.Z[entry++] == points[s + 1].Z)
                break;
        }
        grid.Steps.push_back(steps);
    }
    return grid;
}

void FinalGrid(benchmark::State& state, const TLine& line)
{
    const std::vector<TReportPoint> points = MarchPoints(line).Points;
    const TAccurateGrid grid = GridOf(MarchLine(line), points);
    TLineResult result;
    for (auto _ : state) {
        result = MarchAccurate(line, points, grid, true);
        benchmark::DoNotOptimize(result.Rows.back().Mean);
    }
    std::int64_t steps = 0;
    for (const std::int64_t s : grid.Steps)
        steps += s;
    // Node-steps counted as the fibre's are, layers times steps.
    const double nodeSteps = grid.Layers * static_cast<double>(steps);
    state.counters["layers"] = grid.Layers;
    state.counters["nodes"] = static_cast<double>(result.Rows.back().Nodes.size());
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["per node-step"] =
        benchmark::Counter(nodeSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LinePipe(benchmark::State& state) { Answer(state, "pipe", PipeLine()); }
void BM_LineCable(benchmark::State& state) { Answer(state, "cable", CableLine()); }
void BM_LinePipeFinalGrid(benchmark::State& state) { FinalGrid(state, PipeLine()); }
void BM_LineCableFinalGrid(benchmark::State& state) { FinalGrid(state, CableLine()); }

} // namespace

BENCHMARK(BM_LinePipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineCable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinePipeFinalGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineCableFinalGrid)->Unit(benchmark::kMillisecond);
