// A fitted line's answers with the fit's uncertainty: on a lumped line of
// the test's own, whose crossing and its sensitivities have a closed form,
// the crossing's standard uncertainty is the closed form's sensitivities
// propagated through the fit's own covariance, its correlations kept.

#include "run/LineFitAnswers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LineTestSupport.h"

namespace {

// A thin wire of high conductivity (Biot number 1.25e-5): uniform across
// it, T = Ta + (T0 - Ta) exp(-k z), k = 4 h / (v rho c D), so the mean
// reaches Tt at z = ln((T0 - Ta) / (Tt - Ta)) / k, with dz/dh = -z / h and
// dz/dTa = (1 / (Tt - Ta) - 1 / (T0 - Ta)) / k.
struct LumpedLine {
    double diameter = 1e-4, density = 1000.0, specificHeat = 1000.0, coefficient = 100.0, speed = 1.0;
    double initial = 200.0, ambient = 20.0, target = 50.0, length = 1.0;
    TLine Line() const
    {
        TLine line;
        line.Wire.Diameter = QuantityFromSi(diameter, TQuantityKind::Length);
        line.Wire.InitialTemperature = In(initial, TQuantityKind::Temperature, "\u00B0C");
        line.Wire.Speed = QuantityFromSi(speed, TQuantityKind::Speed);
        line.Material.Density = QuantityFromSi(density, TQuantityKind::Density);
        line.Material.SpecificHeat = QuantityFromSi(specificHeat, TQuantityKind::SpecificHeat);
        line.Material.Conductivity = QuantityFromSi(400.0, TQuantityKind::Conductivity);
        line.Zones = {ConvectiveZone("bath", QuantityFromSi(length, TQuantityKind::Length),
                                     QuantityFromSi(coefficient, TQuantityKind::HeatTransferCoefficient),
                                     In(ambient, TQuantityKind::Temperature, "\u00B0C"))};
        line.Solver.Increment = In(5.0, TQuantityKind::Length, "cm");
        return line;
    }
    double Rate() const { return 4.0 * coefficient / (speed * density * specificHeat * diameter); }
    double Mean(double z) const { return ambient + (initial - ambient) * std::exp(-Rate() * z); } // °C
    double Crossing() const { return std::log((initial - ambient) / (target - ambient)) / Rate(); }
    double PerCoefficient() const { return -Crossing() / coefficient; }
    double PerAmbient() const { return (1.0 / (target - ambient) - 1.0 / (initial - ambient)) / Rate(); }
};

const std::string Coefficient = "zone.bath.heat_transfer_coefficient";
const std::string Ambient = "zone.bath.ambient_temperature";

// The closed form's mean at each place, of sigma 0.1 K: exact data, so
// that the fit lands on the line's own values and its covariance is that
// of the measurements' sigma.
TMeasurements MeasuredMeans(const LumpedLine& lumped, const std::vector<double>& places)
{
    TMeasurements measured{TMeasurementPlace::Position, true, {}};
    int row = 2;
    for (const double z : places)
        measured.Rows.push_back({row++, z, lumped.Mean(z) + KelvinAtZeroCelsius, TMeasuredTemperature::Mean, 0.1});
    return measured;
}

const std::vector<double> AlongTheBath = {0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.8, 1.0};

TLineFit Fitted(const LumpedLine& lumped, const std::vector<double>& places, const std::vector<std::string>& keys)
{
    const TLineFitReply reply = FitLine(lumped.Line(), MeasuredMeans(lumped, places), keys);
    EXPECT_TRUE(reply.Fit) << reply.Refusal;
    return *reply.Fit;
}

const TUncertainAnswer& MeanCrossing(const TFitAnswers& answers)
{
    const auto found = std::find_if(answers.Linear->Answers.begin(), answers.Linear->Answers.end(), [](const auto& a) {
        return a.Kind == TUncertainAnswerKind::Crossing && a.Named == NamedOf(TLineQuantity::Mean);
    });
    EXPECT_NE(found, answers.Linear->Answers.end());
    return *found;
}

TEST(LineFitAnswers, TheFittedCoefficientsErrorPropagatesAsTheClosedFormSays)
{
    const LumpedLine lumped;
    const TLineFit fit = Fitted(lumped, AlongTheBath, {Coefficient});
    ASSERT_EQ(fit.Fitted.size(), 1u);
    const TFitAnswers answers = AnswerFittedLine(fit, {lumped.target, std::nullopt, {}}, '.');
    ASSERT_FALSE(answers.Failure) << *answers.Failure;
    ASSERT_TRUE(answers.Linear);
    EXPECT_EQ(answers.Uncertainty.Covariance.Keys, std::vector<std::string>{Coefficient});
    const double expected = std::fabs(lumped.PerCoefficient()) * std::sqrt(fit.Covariance.At(0, 0));
    EXPECT_NEAR(MeanCrossing(answers).StandardUncertainty, expected, 2e-3 * expected);
    // The answers of the fitted line come with it.
    EXPECT_EQ(answers.Answers.CrossingTexts.size(), 3u);
}

TEST(LineFitAnswers, TheFitsCorrelationIsKept)
{
    // The coefficient and the ambient both set the tail: fitted together
    // they are correlated, and the crossing's variance is c' C c with the
    // off-diagonal terms, not the sum of the diagonal ones.
    const LumpedLine lumped;
    const TLineFit fit = Fitted(lumped, AlongTheBath, {Coefficient, Ambient});
    ASSERT_EQ(fit.Fitted.size(), 2u);
    const double rho = fit.Correlation[1];
    ASSERT_GT(std::fabs(rho), 0.3) << "the case must have a correlation worth keeping";
    const double c[2] = {lumped.PerCoefficient(), lumped.PerAmbient()};
    const TLineCovariance& C = fit.Covariance;
    const double kept = std::sqrt(c[0] * c[0] * C.At(0, 0) + 2.0 * c[0] * c[1] * C.At(0, 1) + c[1] * c[1] * C.At(1, 1));
    const double dropped = std::sqrt(c[0] * c[0] * C.At(0, 0) + c[1] * c[1] * C.At(1, 1));
    const TFitAnswers answers = AnswerFittedLine(fit, {lumped.target, std::nullopt, {}}, '.');
    ASSERT_FALSE(answers.Failure) << *answers.Failure;
    const double found = MeanCrossing(answers).StandardUncertainty;
    EXPECT_NEAR(found, kept, 3e-3 * kept);
    // It differs from the uncertainty without the correlation by the closed form's ratio.
    EXPECT_GT(std::fabs(kept - dropped), 0.05 * dropped);
    EXPECT_NEAR(found / dropped, kept / dropped, 3e-3 * kept / dropped);
}

TEST(LineFitAnswers, OtherInputsAddIndependentlyAndAFittedKeyTakesNoOtherUncertainty)
{
    const LumpedLine lumped;
    const TLineFit fit = Fitted(lumped, AlongTheBath, {Coefficient});
    const TLine& line = fit.Line;
    // z is proportional to the speed: dz/dv = z / v.
    const double speedError = 0.02 * lumped.speed;
    const std::vector<TUncertainInput> others = {{"wire.speed", speedError, "\u00B12%"}};
    const TFitAnswers answers = AnswerFittedLine(fit, {lumped.target, std::nullopt, others}, '.');
    ASSERT_FALSE(answers.Failure) << *answers.Failure;
    const double z = lumped.Crossing();
    const double expected = std::sqrt(std::pow(lumped.PerCoefficient(), 2) * fit.Covariance.At(0, 0) +
                                      std::pow(z / lumped.speed * speedError, 2));
    EXPECT_NEAR(MeanCrossing(answers).StandardUncertainty, expected, 2e-3 * expected);
    EXPECT_EQ(answers.Uncertainty.Covariance.At(0, 1), 0.0);

    // The same value by its number: refused with the reason, before and after the fit.
    const std::vector<TUncertainInput> fitted = {{"zone.1.heat_transfer_coefficient", 5.0, "\u00B15"}};
    const std::optional<std::string> clash = FittedAndUncertain(line, {Coefficient}, fitted);
    ASSERT_TRUE(clash);
    EXPECT_EQ(*clash, "\"zone.1.heat_transfer_coefficient\" is fitted (--fit " + Coefficient +
                          "): its uncertainty is the fit's, from the measurements");
    EXPECT_TRUE(AnswerFittedLine(fit, {lumped.target, std::nullopt, fitted}, '.').Failure);
    // A file's entry of it gives way to the fit; the others stay.
    std::vector<TUncertainInput> file = fitted;
    file.push_back(others.front());
    const std::vector<TUncertainInput> kept = NotFitted(line, {Coefficient}, file);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().Key, "wire.speed");
}

TEST(LineFitAnswers, AValueNotIdentifiableCarriesNoUncertaintyAndTheAnswersSaySo)
{
    // Measured only where the wire has long reached the bath's temperature:
    // the coefficient leaves no trace.
    LumpedLine lumped;
    lumped.length = 6.0;
    const TLineFit fit = Fitted(lumped, {5.0, 5.5, 6.0}, {Coefficient});
    ASSERT_FALSE(fit.Values.front().Identifiable);
    for (const bool withOther : {false, true}) {
        std::vector<TUncertainInput> others;
        if (withOther)
            others.push_back({"wire.speed", 0.02, "\u00B10.02"});
        const TFitAnswers answers = AnswerFittedLine(fit, {lumped.target, std::nullopt, others}, '.');
        ASSERT_FALSE(answers.Failure) << *answers.Failure;
        EXPECT_EQ(answers.Linear.has_value(), withOther);
        const std::vector<std::string> lines = FitAnswersLines(fit, answers, '.');
        const std::string held = "  " + Coefficient +
                                 ": not identifiable from these measurements, held at 100 W/(m\u00B2\u00B7K): it "
                                 "carries no uncertainty into the answers";
        EXPECT_NE(std::find(lines.begin(), lines.end(), held), lines.end()) << "with other " << withOther;
        const bool none = std::find(lines.begin(), lines.end(),
                                    "the answers carry no uncertainty: the fit determined no value and no other "
                                    "input has one") != lines.end();
        EXPECT_EQ(none, !withOther);
    }
}

TEST(LineFitAnswers, TheCancelFlagStopsTheFitAndTheAnswers)
{
    const LumpedLine lumped;
    std::vector<int> marches;
    const TLineFitReply fitted = FitLine(lumped.Line(), MeasuredMeans(lumped, AlongTheBath), {Coefficient}, nullptr,
                                         [&](int done) { marches.push_back(done); });
    ASSERT_TRUE(fitted.Fit) << fitted.Refusal;
    ASSERT_FALSE(marches.empty());
    EXPECT_TRUE(std::is_sorted(marches.begin(), marches.end()));
    EXPECT_LE(marches.back(), fitted.Fit->Marches);

    const std::atomic<bool> cancel{true};
    const TLineFitReply stopped = FitLine(lumped.Line(), MeasuredMeans(lumped, AlongTheBath), {Coefficient}, &cancel);
    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_FALSE(stopped.Fit);
    EXPECT_EQ(stopped.Refusal, "");
    const TFitAnswers answers = AnswerFittedLine(*fitted.Fit, {lumped.target, std::nullopt, {}}, '.', &cancel);
    EXPECT_TRUE(answers.Cancelled);
    EXPECT_FALSE(answers.Failure);
}

} // namespace
