// Calibrating the example lines: three values fitted to twelve measured
// means (the line's own answer at the truth), from a file a quarter off.
// The marches each fit takes are the figure that matters; its time follows.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "line/LineMarch.h"
#include "report/LineFile.h"
#include "run/LineFit.h"
#include "run/LineFitAnswers.h"

namespace {

TLine ExampleLine(const char* name)
{
    const TLineFileReading reading = ReadLineFile(std::string(VORELDA_LINES) + "/" + name);
    if (!reading.Line)
        throw std::runtime_error(reading.Problem.Message);
    return *reading.Line;
}

// Four rows of each zone's table, from its start.
TMeasurements MeasuredMeans(const TLine& truth, const std::vector<std::size_t>& rows)
{
    const TLineResult result = MarchLine(truth);
    TMeasurements measured{TMeasurementPlace::Position, true, {}};
    for (const std::size_t k : rows)
        measured.Rows.push_back({static_cast<int>(k + 1), result.Rows[k].Z, result.Rows[k].Mean + KelvinAtZeroCelsius,
                                 TMeasuredTemperature::Mean, 0.1});
    return measured;
}

void FitFromAQuarterOff(benchmark::State& state, const char* name, const std::vector<std::string>& keys)
{
    const TLine truth = ExampleLine(name);
    // The first rows of each zone, where its coefficient shows.
    const TMeasurements measured = MeasuredMeans(truth, {1, 3, 5, 7, 11, 12, 13, 14, 21, 23, 25, 27});
    TLine guess = truth;
    for (const std::string& key : keys) {
        TQuantity* quantity = FindQuantity(guess, key);
        *quantity = QuantityIn(quantity->Number * 0.75, *quantity->Unit);
    }
    int marches = 0;
    for (auto _ : state) {
        const TLineFitReply reply = FitLine(guess, measured, keys);
        if (!reply.Fit)
            state.SkipWithError(reply.Refusal.c_str());
        else
            marches = reply.Fit->Marches;
    }
    state.counters["marches"] = marches;
}

void BM_FitFibreCoefficients(benchmark::State& state)
{
    FitFromAQuarterOff(
        state, "fibre.toml",
        {"zone.1.heat_transfer_coefficient", "zone.2.heat_transfer_coefficient", "zone.3.heat_transfer_coefficient"});
}

// The rod's air zones take their coefficients from a correlation: the
// spray's coefficient and the emissivities in air are fitted.
void BM_FitSteelRodRadiation(benchmark::State& state)
{
    FitFromAQuarterOff(state, "steel-rod.toml",
                       {"zone.2.heat_transfer_coefficient", "zone.1.emissivity", "zone.3.emissivity"});
}

// The fit, then the fitted line's answers with the fit's uncertainty: the
// propagation's marches beside the fit's.
void BM_FitThenAnswerFibre(benchmark::State& state)
{
    const std::vector<std::string> keys = {"zone.1.heat_transfer_coefficient", "zone.2.heat_transfer_coefficient",
                                           "zone.3.heat_transfer_coefficient"};
    const TLine truth = ExampleLine("fibre.toml");
    const TMeasurements measured = MeasuredMeans(truth, {1, 3, 5, 7, 11, 12, 13, 14, 21, 23, 25, 27});
    int marches = 0;
    int propagation = 0;
    for (auto _ : state) {
        const TLineFitReply reply = FitLine(truth, measured, keys);
        if (!reply.Fit) {
            state.SkipWithError(reply.Refusal.c_str());
            break;
        }
        const TFitAnswers answers = AnswerFittedLine(*reply.Fit, {30.0, std::nullopt, {}}, '.');
        marches = reply.Fit->Marches;
        propagation = answers.Linear ? answers.Linear->Marches : 0;
    }
    state.counters["marches"] = marches;
    state.counters["propagation marches"] = propagation;
}

} // namespace

BENCHMARK(BM_FitThenAnswerFibre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitFibreCoefficients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitSteelRodRadiation)->Unit(benchmark::kMillisecond)->Iterations(2);
