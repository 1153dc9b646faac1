// Fitting a line's inputs to measured temperatures: synthetic measurements
// made by a refined run of a small line of the test's own (its answer at a
// tolerance a thousand times below the noise) plus Gaussian noise of known
// sigma, from fixed seeds, fitted from a line file that starts elsewhere.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "report/LineFile.h"
#include "run/LineFit.h"

namespace {

// A thin steel wire through air, water and air again: each zone's
// coefficient shows in the temperatures of its zone. The marks in braces
// are replaced by the values of a TWireValues.
const char* const WireTemplate = R"(
[wire]
diameter = "1 mm"
initial_temperature = "{initial} °C"
speed = "1 m/s"

[material]
density = 7800
specific_heat = 500
conductivity = 40

[[zone]]
name = "air"
length = "2 m"
heat_transfer_coefficient = {h1}
ambient_temperature = {ambient}

[[zone]]
name = "water"
length = "{water} m"
heat_transfer_coefficient = {h2}
ambient_temperature = 20

[[zone]]
name = "air again"
length = "1 m"
heat_transfer_coefficient = {h3}
ambient_temperature = 25

[solver]
tolerance = {tolerance}
)";

struct TWireValues {
    double H1 = 200.0;
    double H2 = 2000.0;
    double H3 = 100.0;
    double Ambient = 20.0;
    double Initial = 300.0;
    double Water = 1.0;
    double Tolerance = 0.01;
};

std::string Replaced(std::string text, const std::string& name, double value)
{
    const std::string mark = "{" + name + "}";
    std::string number = std::to_string(value);
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), number);
    return text;
}

std::string WireText(const TWireValues& v)
{
    std::string text = WireTemplate;
    text = Replaced(text, "h1", v.H1);
    text = Replaced(text, "h2", v.H2);
    text = Replaced(text, "h3", v.H3);
    text = Replaced(text, "ambient", v.Ambient);
    text = Replaced(text, "initial", v.Initial);
    text = Replaced(text, "water", v.Water);
    return Replaced(text, "tolerance", v.Tolerance);
}

TLine WireLine(const TWireValues& values)
{
    const TLineFileReading reading = ReadLineText(WireText(values));
    EXPECT_TRUE(reading.Line) << reading.Problem.Message;
    return *reading.Line;
}

// The truth: the mean at every third of a metre but the start (twelve
// rows, six in the first zone), from the line marched at 1e-4 K.
std::vector<TMeasurement> TrueMeans(const TWireValues& truth)
{
    TWireValues refined = truth;
    refined.Tolerance = 1e-4;
    TLine line = WireLine(refined);
    line.Solver.ReportInterval = QuantityIn(1.0 / 3.0, Units::Metre);
    const TLineResult result = MarchLine(line);
    EXPECT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    std::vector<TMeasurement> rows;
    for (std::size_t k = 1; k < result.Rows.size(); ++k)
        rows.push_back({static_cast<int>(k + 1), result.Rows[k].Z, result.Rows[k].Mean + KelvinAtZeroCelsius,
                        TMeasuredTemperature::Mean, 0.0});
    return rows;
}

TMeasurements Noisy(std::vector<TMeasurement> rows, double sigma, std::mt19937& random, bool sigmaGiven = true)
{
    std::normal_distribution<double> noise(0.0, sigma);
    for (TMeasurement& row : rows) {
        row.Temperature += noise(random);
        row.Sigma = sigmaGiven ? sigma : 0.0;
    }
    return {TMeasurementPlace::Position, sigmaGiven, rows};
}

const std::string H1 = "zone.1.heat_transfer_coefficient";
const std::string H2 = "zone.2.heat_transfer_coefficient";
const std::string H3 = "zone.3.heat_transfer_coefficient";

// The file's guesses, a quarter below the truth.
TWireValues Guess(TWireValues values)
{
    values.H1 *= 0.75;
    values.H2 *= 0.75;
    values.H3 *= 0.75;
    return values;
}

TEST(LineFit, FitsEachCoefficientWithinItsStandardErrors)
{
    const TWireValues truth;
    std::mt19937 random(20261217);
    const TLineFitReply reply = FitLine(WireLine(Guess(truth)), Noisy(TrueMeans(truth), 0.5, random), {H1, H2, H3});
    ASSERT_TRUE(reply.Fit) << reply.Refusal;
    const TLineFit& fit = *reply.Fit;
    const double expected[] = {truth.H1, truth.H2, truth.H3};
    ASSERT_EQ(fit.Values.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const TFittedValue& value = fit.Values[k];
        EXPECT_TRUE(value.Identifiable) << value.Key;
        EXPECT_LT(std::fabs(value.Value - expected[k]), 2.0 * value.StandardError) << value.Key;
        EXPECT_LT(value.Low, value.Value);
        EXPECT_GT(value.High, value.Value);
        // The fitted line holds the value the fit gives.
        EXPECT_EQ(FindQuantity(fit.Line, value.Key)->Si, value.Value);
    }
    EXPECT_TRUE(fit.FitsTheMeasurements);
    EXPECT_EQ(fit.Degrees, 12 - 3);
    // The covariance's diagonal is the squared standard errors, in the keys'
    // order, and it is symmetric.
    ASSERT_EQ(fit.Covariance.Keys, (std::vector<std::string>{H1, H2, H3}));
    for (std::size_t a = 0; a < 3; ++a) {
        EXPECT_NEAR(std::sqrt(fit.Covariance.At(a, a)), fit.Values[a].StandardError, 1e-9 * fit.Values[a].Value);
        for (std::size_t b = 0; b < 3; ++b)
            EXPECT_NEAR(fit.Covariance.At(a, b), fit.Covariance.At(b, a), 1e-12 * std::fabs(fit.Covariance.At(a, a)));
    }
    // Three coefficients from twelve measurements within sixty marches, the
    // grid's choice and the confirmation at the line's tolerance included.
    EXPECT_LT(fit.Marches, 60);
    EXPECT_LT(fit.ConfirmedDifference, 0.1 * 0.5);
}

// Over many draws the intervals cover the truth as often as they say and
// the standard errors are the spread of the fitted values.
TEST(LineFit, IntervalsCoverTheTruthAndErrorsMatchTheSpread)
{
    TWireValues truth;
    truth.Water = 0.5;
    const std::vector<TMeasurement> means = TrueMeans(truth);
    TWireValues start = Guess(truth);
    start.H3 = truth.H3; // held, and right
    const TLine guess = WireLine(start);
    std::mt19937 random(7);
    constexpr int Draws = 200;
    const double expected[] = {truth.H1, truth.H2};
    int covered[2] = {0, 0};
    std::vector<double> values[2];
    double errors[2] = {0.0, 0.0};
    for (int draw = 0; draw < Draws; ++draw) {
        const TLineFitReply reply = FitLine(guess, Noisy(means, 1.0, random), {H1, H2});
        ASSERT_TRUE(reply.Fit) << reply.Refusal;
        for (std::size_t k = 0; k < 2; ++k) {
            const TFittedValue& value = reply.Fit->Values[k];
            ASSERT_TRUE(value.Identifiable);
            covered[k] += value.Low <= expected[k] && expected[k] <= value.High ? 1 : 0;
            values[k].push_back(value.Value);
            errors[k] += value.StandardError / Draws;
        }
    }
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_GE(covered[k], 0.90 * Draws) << k;
        EXPECT_LE(covered[k], 0.99 * Draws) << k;
        double mean = 0.0;
        for (const double v : values[k])
            mean += v / Draws;
        double variance = 0.0;
        for (const double v : values[k])
            variance += (v - mean) * (v - mean) / (Draws - 1);
        EXPECT_NEAR(errors[k] / std::sqrt(variance), 1.0, 0.10) << k;
    }
}

// The water cools the wire to the water's temperature whatever its
// coefficient above a least one: measured only before and after, that
// coefficient has a lower bound and no upper one.
TEST(LineFit, ACoefficientSeenOnlyAfterEquilibriumIsNotIdentifiable)
{
    TWireValues truth;
    truth.H2 = 20000.0;
    std::vector<TMeasurement> means = TrueMeans(truth);
    std::erase_if(means, [](const TMeasurement& m) { return m.Place > 2.0 && m.Place < 3.0; });
    std::mt19937 random(11);
    const TLineFitReply reply = FitLine(WireLine(truth), Noisy(means, 0.2, random), {H1, H2});
    ASSERT_TRUE(reply.Fit) << reply.Refusal;
    const TFittedValue& air = reply.Fit->Values[0];
    const TFittedValue& water = reply.Fit->Values[1];
    EXPECT_TRUE(air.Identifiable);
    EXPECT_FALSE(water.Identifiable);
    EXPECT_EQ(water.Value, truth.H2);
    ASSERT_TRUE(water.LowerBound);
    EXPECT_LT(*water.LowerBound, truth.H2);
    EXPECT_FALSE(water.UpperBound);
    EXPECT_EQ(reply.Fit->Fitted, (std::vector<std::size_t>{0}));
    const std::vector<std::string> lines = LineFitLines(*reply.Fit, '.');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[2].find(H2 + ": not identifiable from these measurements"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("no upper bound"), std::string::npos) << lines[2];
}

// The wire held entering 10 K too warm: the coefficients cannot make up
// for it, and χ²/dof says so.
TEST(LineFit, AWrongHeldValueShowsInChiSquare)
{
    const TWireValues truth;
    TWireValues wrong = Guess(truth);
    wrong.Initial = 310.0;
    std::mt19937 random(5);
    const TLineFitReply reply = FitLine(WireLine(wrong), Noisy(TrueMeans(truth), 0.5, random), {H1, H2, H3});
    ASSERT_TRUE(reply.Fit) << reply.Refusal;
    EXPECT_FALSE(reply.Fit->FitsTheMeasurements);
    EXPECT_GT(reply.Fit->ChiSquare / reply.Fit->Degrees, 10.0);
    const std::vector<std::string> lines = LineFitLines(*reply.Fit, '.');
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Warning: the fitted line does not fit the measurements", 0) == 0;
    }));
}

// Without sigma in the file the residuals give it: s² = χ²/(m − p).
TEST(LineFit, EstimatesSigmaFromTheResidualsWhereTheFileGivesNone)
{
    const TWireValues truth;
    std::mt19937 random(3);
    const TLineFitReply reply =
        FitLine(WireLine(Guess(truth)), Noisy(TrueMeans(truth), 0.5, random, false), {H1, H2, H3});
    ASSERT_TRUE(reply.Fit) << reply.Refusal;
    const TLineFit& fit = *reply.Fit;
    EXPECT_TRUE(fit.SigmaEstimated);
    EXPECT_NEAR(fit.EstimatedSigma, 0.5, 0.25);
    double sum = 0.0;
    for (const TFittedMeasurement& m : fit.Measurements)
        sum += m.Residual() * m.Residual();
    EXPECT_NEAR(sum, static_cast<double>(fit.Degrees), 1e-6 * fit.Degrees);
    for (const TFittedValue& value : fit.Values)
        EXPECT_GT(value.StandardError, 0.0);
}

TEST(LineFit, RefusesWhatItCannotFit)
{
    const TWireValues truth;
    const TLine line = WireLine(truth);
    std::mt19937 random(1);
    const TMeasurements measured = Noisy(TrueMeans(truth), 0.5, random);
    TMeasurements beyond = measured;
    beyond.Rows[3].Place = 4.5;
    TMeasurements two = measured;
    two.Rows.resize(2);
    TMeasurements byTime = measured;
    byTime.Place = TMeasurementPlace::Time;
    struct TCase {
        std::vector<std::string> Keys;
        const TMeasurements* Measured;
        const char* Refusal;
        int Line;
    } cases[] = {
        {{"zone.1.height"}, &measured, "--fit zone.1.height: the line has no such key", 0},
        {{"zone.1.name"}, &measured, "--fit zone.1.name: not a number of the line", 0},
        {{H1, H1}, &measured, "--fit zone.1.heat_transfer_coefficient is given twice", 0},
        {{"zone.2.length"}, &measured, "--fit zone.2.length: a zone's length moves the ends of the zones", 0},
        {{"zone.1.emissivity"}, &measured, "--fit zone.1.emissivity: the fit starts from the file's value", 0},
        {{"wire.speed"}, &byTime, "--fit wire.speed: the measurements are placed by their time", 0},
        {{H1}, &beyond, "the place lies beyond the line's end", 5},
        {{H1, H2, H3}, &two, "2 measurements cannot determine 3 values", 0},
        {{}, &measured, "--measured needs at least one --fit KEY", 0},
    };
    for (const TCase& c : cases) {
        const TLineFitReply reply = FitLine(line, *c.Measured, c.Keys);
        EXPECT_FALSE(reply.Fit) << c.Refusal;
        EXPECT_EQ(reply.Refusal.rfind(c.Refusal, 0), 0u) << reply.Refusal;
        EXPECT_EQ(reply.RefusalLine, c.Line) << c.Refusal;
    }
}

} // namespace
