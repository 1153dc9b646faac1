/*
 * Checks how covariances of a line's inputs carry through to its answers: crossings, solved
 * unknowns and zone ends. Linear sensitivities are checked against a lumped closed form and
 * against refined central differences of whole marches. Monte Carlo draws are checked for
 * agreement with the linear results and for repeatability across thread counts. The file also
 * tests the Cholesky factor of a covariance, which keys are refused, and how a value is printed
 * with its uncertainty. LumpedLine, TwoInputs and Find build the line, build the covariance and
 * pick an answer out of each outcome.
 */
#include "run/LineUncertainty.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FibreLine.h"
#include "tests/support/LineTestSupport.h"

namespace {

// The degree sign before C, passed to In so that temperatures are read in Celsius.
const char* const Celsius = "\u00B0C";

// A thin wire of high conductivity (Biot number 1.25e-5): its temperature is
// uniform across it to that order, and the lumped solution is the
// reference. T = Ta + (T0 - Ta) exp(-z / (v tau)), tau = rho c D / (4 h), so
// the mean reaches Tt at z = v tau ln((T0 - Ta) / (Tt - Ta)): z is
// proportional to v / h, and the speed that brings it to Tt at the line's
// end L to h.
struct LumpedLine {
    // These are SI values. With them, tau = 1000 * 1000 * 1e-4 / (4 * 100) = 0.25 s, so the mean
    // reaches 50 °C at 0.25 * ln 6 ≈ 0.448 m, well inside the 1 m line.
    double diameter = 1e-4, density = 1000.0, specificHeat = 1000.0, coefficient = 100.0, speed = 1.0;
    double initial = 200.0, ambient = 20.0, target = 50.0, length = 1.0;
    // Builds one convective zone, "bath", spanning the whole length. Conductivity is fixed at 400
    // rather than kept as a field, which holds the Biot number at its small value.
    TLine Line() const
    {
        TLine line;
        line.Wire.Diameter = QuantityFromSi(diameter, TQuantityKind::Length);
        line.Wire.InitialTemperature = In(initial, TQuantityKind::Temperature, Celsius);
        line.Wire.Speed = QuantityFromSi(speed, TQuantityKind::Speed);
        line.Material.Density = QuantityFromSi(density, TQuantityKind::Density);
        line.Material.SpecificHeat = QuantityFromSi(specificHeat, TQuantityKind::SpecificHeat);
        line.Material.Conductivity = QuantityFromSi(400.0, TQuantityKind::Conductivity);
        line.Zones = {ConvectiveZone("bath", QuantityFromSi(length, TQuantityKind::Length),
                                     QuantityFromSi(coefficient, TQuantityKind::HeatTransferCoefficient),
                                     In(ambient, TQuantityKind::Temperature, Celsius))};
        line.Solver.Increment = In(5.0, TQuantityKind::Length, "cm");
        return line;
    }
    // Gives the closed-form crossing distance, which is linear in speed. With the defaults it is
    // 0.25 * 1.7918 ≈ 0.448 m.
    double Crossing() const
    {
        return speed * density * specificHeat * diameter / (4.0 * coefficient) *
               std::log((initial - ambient) / (target - ambient));
    }
};

// These are the covariance keys. TwoInputs puts the coefficient first and the speed second, which
// is why Sensitivities[0] and Shares[0] belong to h.
const std::string Coefficient = "zone.bath.heat_transfer_coefficient";
const std::string Speed = "wire.speed";

// Two inputs of relative standard uncertainties a and b, correlated at rho.
TLineCovariance TwoInputs(double first, double a, double second, double b, double rho)
{
    // Turns relative uncertainties into absolute ones and lays out a symmetric 2×2 matrix row by
    // row. For example, h = 100 at 5 % gives a variance of 25, and v = 1 at 2 % gives 4e-4.
    const double sa = first * a, sb = second * b;
    return {{Coefficient, Speed}, {sa * sa, rho * sa * sb, rho * sa * sb, sb * sb}};
}

// Returns the first answer that matches both the kind and the named quantity, or nullptr if none
// does. The pointer points into outcome.Answers, so it is only valid while outcome lives.
const TUncertainAnswer* Find(const TLineUncertainty& outcome, TUncertainAnswerKind kind,
                             TLineQuantity quantity = TLineQuantity::Mean)
{
    for (const TUncertainAnswer& answer : outcome.Answers)
        if (answer.Kind == kind && answer.Named == NamedOf(quantity))
            return &answer;
    return nullptr;
}

TEST(LineUncertaintyTest, CrossingOfALumpedLineAgreesWithTheClosedForm)
{
    const LumpedLine lumped;
    TLineUncertaintyRequest request;
    request.Target = lumped.target;
    // z ∝ v / h: its relative variance is the sum of theirs, shared 25 : 4.
    request.Covariance = TwoInputs(lumped.coefficient, 0.05, lumped.speed, 0.02, 0.0);
    // The '.' is the decimal separator used in the answers' text, as the last test shows with ','.
    const TLineUncertainty outcome = PropagateLineUncertainty(lumped.Line(), request, '.');
    ASSERT_FALSE(outcome.Failure) << *outcome.Failure;
    const TUncertainAnswer* crossing = Find(outcome, TUncertainAnswerKind::Crossing);
    ASSERT_NE(crossing, nullptr);
    const double z = lumped.Crossing();
    EXPECT_NEAR(crossing->Value, z, 1e-4 * z);
    // Because z = k v / h, dz/dh = -z / h and dz/dv = z / v, which are about -0.00448 and 0.448
    // here.
    EXPECT_NEAR(crossing->Sensitivities[0], -z / lumped.coefficient, 1e-3 * z / lumped.coefficient);
    EXPECT_NEAR(crossing->Sensitivities[1], z / lumped.speed, 1e-3 * z / lumped.speed);
    EXPECT_NEAR(crossing->StandardUncertainty, z * std::sqrt(0.05 * 0.05 + 0.02 * 0.02), 1e-3 * z * 0.05);
    ASSERT_EQ(crossing->Shares.size(), 2u);
    // The shares are each input's part of the variance: 0.0025 / 0.0029 = 25/29 for h and 0.0004 /
    // 0.0029 = 4/29 for v.
    EXPECT_NEAR(crossing->Shares[0], 25.0 / 29.0, 1e-3);
    EXPECT_NEAR(crossing->Shares[1], 4.0 / 29.0, 1e-3);
}

TEST(LineUncertaintyTest, SolvedSpeedOfALumpedLineAgreesWithTheClosedForm)
{
    // v* = 4 h L / (rho c D ln(...)): its relative uncertainty is the coefficient's.
    const LumpedLine lumped;
    TLineUncertaintyRequest request;
    request.Covariance = {{Coefficient}, {std::pow(0.05 * lumped.coefficient, 2)}};
    // Asks for the speed at which zone 0's mean reaches the target. The last field is the solve's
    // own setting and is not varied here.
    request.Solve = TLineSolveRequest{TLineUnknown::Speed, 0, TLineQuantity::Mean, lumped.target, 0.001};
    const TLineUncertainty outcome = PropagateLineUncertainty(lumped.Line(), request, '.');
    ASSERT_FALSE(outcome.Failure) << *outcome.Failure;
    const TUncertainAnswer* solved = Find(outcome, TUncertainAnswerKind::Solved);
    ASSERT_NE(solved, nullptr);
    // Setting speed to 1 makes Crossing return the distance per unit speed. L divided by that is
    // the solved speed, 1 / 0.448 ≈ 2.23 m/s.
    LumpedLine atSolved = lumped;
    atSolved.speed = 1.0;
    const double speed = lumped.length / atSolved.Crossing();
    EXPECT_NEAR(solved->Value, speed, 2e-3 * speed);
    // v* ∝ h, so its relative uncertainty is h's 5 %, which is about 0.112 m/s.
    EXPECT_NEAR(solved->StandardUncertainty, 0.05 * speed, 2e-3 * 0.05 * speed);
}

TEST(LineUncertaintyTest, CorrelatedInputsDifferFromIndependentOnes)
{
    // z ∝ v / h: equal relative errors of v and h that move together cancel,
    // and add when they move apart; independent ones add in quadrature.
    const LumpedLine lumped;
    const double z = lumped.Crossing();
    struct Case {
        double rho;
        double expected; // of z, relative
    };
    // The relative variance is a² + b² − 2ρab, with a minus sign because h sits in the
    // denominator. With a = b = 0.05 this gives 0.0707, 0.00707 and 0.0998 for ρ = 0, 0.99 and
    // −0.99.
    for (const Case c : {Case{0.0, 0.05 * std::sqrt(2.0)}, Case{0.99, 0.05 * std::sqrt(2.0 * 0.01)},
                         Case{-0.99, 0.05 * std::sqrt(2.0 * 1.99)}}) {
        TLineUncertaintyRequest request;
        request.Target = lumped.target;
        request.Covariance = TwoInputs(lumped.coefficient, 0.05, lumped.speed, 0.05, c.rho);
        const TLineUncertainty outcome = PropagateLineUncertainty(lumped.Line(), request, '.');
        ASSERT_FALSE(outcome.Failure) << *outcome.Failure;
        const TUncertainAnswer* crossing = Find(outcome, TUncertainAnswerKind::Crossing);
        ASSERT_NE(crossing, nullptr);
        EXPECT_NEAR(crossing->StandardUncertainty, c.expected * z, 0.01 * c.expected * z) << "rho " << c.rho;
        // This exact comparison with 0.99 holds because the case was built from the same literal.
        if (c.rho == 0.99) {
            // Dropping the correlation would overstate it ten times.
            EXPECT_LT(crossing->StandardUncertainty * 9.0, z * 0.05 * std::sqrt(2.0));
        }
    }
}

TEST(LineUncertaintyTest, SensitivityOnTheFixedGridAgreesWithRefinedControlledMarches)
{
    // The reference: central differences of whole controlled marches, 100
    // times tighter, a step of 2 % (their noise is then far below the step's
    // effect, and the second-order error is 4e-4 of it).
    TLine line = FibreLine();
    TLineUncertaintyRequest request;
    request.Target = 30.0;
    // The test takes Zones[1] to be the zone that the trough key names.
    const double h = line.Zones[1].HeatTransferCoefficient.Si;
    request.Covariance = {{"zone.trough.heat_transfer_coefficient"}, {std::pow(0.1 * h, 2)}};
    const TLineUncertainty outcome = PropagateLineUncertainty(line, request, '.');
    ASSERT_FALSE(outcome.Failure) << *outcome.Failure;
    // The tolerance is tightened only after the propagation has run, so it affects the reference
    // marches and not the answer being checked.
    line.Solver.Tolerance = 1e-4;
    auto crossingAt = [&](double coefficient) {
        TLine moved = line;
        moved.Zones[1].HeatTransferCoefficient = QuantityFromSi(coefficient, TQuantityKind::HeatTransferCoefficient);
        return LineCrossing(moved, MarchLine(moved), TLineQuantity::Mean, 30.0).Z;
    };
    // The two points are 0.04 h apart, since 1.02 h − 0.98 h = 0.04 h.
    const double reference = (crossingAt(1.02 * h) - crossingAt(0.98 * h)) / (0.04 * h);
    const TUncertainAnswer* crossing = Find(outcome, TUncertainAnswerKind::Crossing);
    ASSERT_NE(crossing, nullptr);
    EXPECT_NEAR(crossing->Sensitivities[0], reference, 0.005 * std::fabs(reference));
}

TEST(LineUncertaintyTest, LinearPropagationAgreesWithMonteCarlo)
{
    // Small relative uncertainties on the fibre: each answer close to linear
    // in them; 2000 draws estimate a standard deviation to about 2 %.
    const TLine line = FibreLine();
    for (const double rho : {0.0, -0.9}) {
        TLineUncertaintyRequest request;
        request.Target = 30.0;
        // Also solves for zone 1's length, so the solved answer gets a Monte Carlo check too.
        request.Solve = TLineSolveRequest{TLineUnknown::ZoneLength, 1, TLineQuantity::Mean, 30.0, 0.001};
        const double speed = 0.01 * line.Wire.Speed.Si;
        // This is a row-major 3×3 matrix. The trough coefficient has σ = 40 and the air gap's has
        // σ = 3, correlated at rho. The speed has 1 % and is independent of both.
        request.Covariance = {
            {"zone.trough.heat_transfer_coefficient", "zone.air gap.heat_transfer_coefficient", "wire.speed"},
            {40.0 * 40.0, rho * 40.0 * 3.0, 0.0, rho * 40.0 * 3.0, 3.0 * 3.0, 0.0, 0.0, 0.0, speed * speed}};
        const TLineUncertainty linear = PropagateLineUncertainty(line, request, '.');
        ASSERT_FALSE(linear.Failure) << *linear.Failure;
        // Per the seed test below, these options are the number of draws, the seed and the thread
        // count.
        const TLineMonteCarlo check = MonteCarloLineUncertainty(line, request, linear, {2000, 7, 2});
        ASSERT_EQ(check.Answers.size(), linear.Answers.size());
        EXPECT_EQ(check.Drawn, 2000u);
        for (std::size_t a = 0; a < linear.Answers.size(); ++a) {
            const TUncertainAnswer& answer = linear.Answers[a];
            // The trough's end sits at the ambient to within the march's own noise.
            if (answer.Kind == TUncertainAnswerKind::ZoneEnd && answer.Zone == 1)
                continue;
            // A 10 % allowance is about five times the sampling error of 2000 draws.
            EXPECT_NEAR(check.Answers[a].StandardDeviation, answer.StandardUncertainty,
                        0.1 * answer.StandardUncertainty)
                << "answer " << a << ", rho " << rho;
            // The sampled low and high must bracket the linear value.
            EXPECT_LT(check.Answers[a].Low, answer.Value);
            EXPECT_GT(check.Answers[a].High, answer.Value);
        }
    }
}

TEST(LineUncertaintyTest, TheSameSeedDrawsTheSameWhateverTheThreads)
{
    const TLine line = FibreLine();
    TLineUncertaintyRequest request;
    request.Target = 30.0;
    request.Covariance = {{"wire.speed"}, {std::pow(0.02 * line.Wire.Speed.Si, 2)}};
    const TLineUncertainty linear = PropagateLineUncertainty(line, request, '.');
    ASSERT_FALSE(linear.Failure) << *linear.Failure;
    // Fifty draws keep the test quick. The seed is 3 in the first two runs and 4 in the last,
    // while the thread count goes from 1 to 4.
    const TLineMonteCarlo one = MonteCarloLineUncertainty(line, request, linear, {50, 3, 1});
    const TLineMonteCarlo four = MonteCarloLineUncertainty(line, request, linear, {50, 3, 4});
    const TLineMonteCarlo other = MonteCarloLineUncertainty(line, request, linear, {50, 4, 4});
    for (std::size_t a = 0; a < one.Answers.size(); ++a) {
        // Exact equality is required: the same seed must give bitwise-equal results however the
        // draws are split among threads.
        EXPECT_EQ(one.Answers[a].Low, four.Answers[a].Low);
        EXPECT_EQ(one.Answers[a].StandardDeviation, four.Answers[a].StandardDeviation);
    }
    EXPECT_NE(one.Answers.back().StandardDeviation, other.Answers.back().StandardDeviation);
}

TEST(LineUncertaintyTest, CholeskyFactorOfCovariances)
{
    struct Case {
        const char* name;
        std::vector<double> covariance;
        std::optional<std::vector<double>> factor;
    };
    // Each factor is lower-triangular and stored row by row. For the correlated case, 2 × 1.5 = 3
    // and 1.5² + 6.75 = 9 rebuild the matrix.
    const std::vector<Case> cases = {
        {"independent", {4.0, 0.0, 0.0, 9.0}, std::vector<double>{2.0, 0.0, 0.0, 3.0}},
        {"correlated", {4.0, 3.0, 3.0, 9.0}, std::vector<double>{2.0, 0.0, 1.5, std::sqrt(9.0 - 2.25)}},
        // A correlation of 1: the second input follows the first, and has no direction of its own.
        {"perfectly correlated", {4.0, 6.0, 6.0, 9.0}, std::vector<double>{2.0, 0.0, 3.0, 0.0}},
        {"not symmetric", {4.0, 1.0, 0.0, 9.0}, std::nullopt},
        {"not positive", {4.0, 8.0, 8.0, 9.0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto factor = CholeskyFactor({{"a", "b"}, c.covariance});
        ASSERT_EQ(factor.has_value(), c.factor.has_value()) << c.name;
        if (!factor)
            continue;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR((*factor)[i], (*c.factor)[i], 1e-12) << c.name << " element " << i;
    }
}

TEST(LineUncertaintyTest, KeysThatCannotBeSteppedAreRefused)
{
    const TLine line = FibreLine();
    struct Case {
        std::vector<std::string> keys;
        std::optional<TLineSolveRequest> solve;
        std::string message;
    };
    const TLineSolveRequest speed{TLineUnknown::Speed, 0, TLineQuantity::Mean, 40.0, 0.001};
    const std::vector<Case> cases = {
        {{"zone.pool.length"}, std::nullopt, "\"zone.pool.length\" is not a quantity of the line"},
        {{"solver.increment"}, std::nullopt, "\"solver.increment\" is a setting of the solver, not an input"},
        {{"wire.speed"}, speed, "\"wire.speed\" is what --solve finds: it takes no uncertainty"},
        {{"wire.speed", "wire.speed"}, std::nullopt, "\"wire.speed\" is given twice"},
    };
    for (const Case& c : cases) {
        TLineUncertaintyRequest request;
        request.Solve = c.solve;
        request.Covariance.Keys = c.keys;
        // Each matrix is filled with ones at n × n, so its shape is never why a key is refused.
        request.Covariance.Values.assign(c.keys.size() * c.keys.size(), 1.0);
        const TLineUncertainty outcome = PropagateLineUncertainty(line, request, '.');
        ASSERT_TRUE(outcome.Failure) << c.message;
        // Only a substring of the failure message is required, so text around it can vary.
        EXPECT_NE(outcome.Failure->find(c.message), std::string::npos) << *outcome.Failure;
    }
}

TEST(LineUncertaintyTest, AnUncertaintyShowsTwoSignificantDigitsAndTheValueAsMany)
{
    struct Case {
        double value, uncertainty;
        const char* text;
    };
    // The uncertainty keeps two significant digits and the value is rounded to the same decimal
    // place, so 0.00412 becomes 0.0041 and 0.75749 becomes 0.7575. Integer places are not rounded
    // away, as 234 shows. With zero uncertainty the value keeps three decimals.
    for (const Case c : {Case{0.75749, 0.00412, "0.7575 \u00B1 0.0041"}, Case{173.2712, 0.2449, "173.27 \u00B1 0.24"},
                         Case{1234.4, 23.4, "1234 \u00B1 23"}, Case{12345.0, 234.0, "12345 \u00B1 234"},
                         Case{173.53349, 0.0, "173.533 \u00B1 0"}})
        EXPECT_EQ(WithUncertaintyText(c.value, c.uncertainty, '.'), c.text);
    // With ',' both numbers take the comma, while the ± sign is unchanged.
    EXPECT_EQ(WithUncertaintyText(0.75749, 0.00412, ','), "0,7575 \u00B1 0,0041");
}

} // namespace
