// The uncertainty of a layered section's answers follows its named
// temperatures: a layer's mean and an interface have crossings and
// solved speeds of their own, each with its sensitivity.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "line/NamedTemperatures.h"
#include "report/LineFile.h"
#include "run/LineUncertainty.h"
#include "tests/support/ExampleLines.h"

namespace {

TLine Cable()
{
    const TLineFileReading reading = ReadLineFile(ExampleLinePath("cable.line").string());
    EXPECT_TRUE(reading.Line);
    return reading.Line ? *reading.Line : TLine{};
}

// The reference: central differences of whole controlled marches at a
// tolerance 100 times the cable's, a step of 2 % of h.
TEST(NamedUncertainty, ALayersMeanCrossingHasTheSensitivityOfRefinedMarches)
{
    TLine line = Cable();
    const std::optional<TNamedTemperature> insulation = FindNamedTemperature(line, "insulation mean");
    ASSERT_TRUE(insulation);
    const double target = 140.0;
    const double h = line.Zones[1].HeatTransferCoefficient.Si;
    TLineUncertaintyRequest request;
    request.Target = target;
    request.Covariance = {{"zone.trough.heat_transfer_coefficient"}, {std::pow(0.1 * h, 2)}};
    const TLineUncertainty outcome = PropagateLineUncertainty(line, request, '.');
    ASSERT_FALSE(outcome.Failure) << *outcome.Failure;
    const TUncertainAnswer* crossing = nullptr;
    for (const TUncertainAnswer& answer : outcome.Answers)
        if (answer.Kind == TUncertainAnswerKind::Crossing && answer.Named == *insulation)
            crossing = &answer;
    ASSERT_NE(crossing, nullptr);

    line.Solver.Tolerance /= 100.0;
    auto crossingAt = [&](double coefficient) {
        TLine moved = line;
        moved.Zones[1].HeatTransferCoefficient = QuantityFromSi(coefficient, TQuantityKind::HeatTransferCoefficient);
        return LineCrossing(moved, MarchLine(moved), *insulation, target).Z;
    };
    const double reference = (crossingAt(1.02 * h) - crossingAt(0.98 * h)) / (0.04 * h);
    EXPECT_NEAR(crossing->Sensitivities[0], reference, 0.01 * std::fabs(reference));
    EXPECT_NEAR(crossing->StandardUncertainty, std::fabs(reference) * 0.1 * h, 0.01 * std::fabs(reference) * 0.1 * h);
}

// Every zone's end carries each named temperature of the section, and a
// solve for an interface is propagated for that interface.
TEST(NamedUncertainty, ZoneEndsAndTheSolveNameTheSectionsTemperatures)
{
    const TLine line = Cable();
    const std::optional<TNamedTemperature> interface =
        FindNamedTemperature(line, "conductor/insulation (insulation side)");
    ASSERT_TRUE(interface);
    const double h = line.Zones[1].HeatTransferCoefficient.Si;
    TLineUncertaintyRequest request;
    request.Target = 140.0;
    TLineSolveRequest solve;
    solve.Unknown = TLineUnknown::Speed;
    solve.Named = *interface;
    solve.Target = 140.0;
    request.Solve = solve;
    request.Covariance = {{"zone.trough.heat_transfer_coefficient"}, {std::pow(0.1 * h, 2)}};
    const TLineUncertainty outcome = PropagateLineUncertainty(line, request, '.');
    ASSERT_FALSE(outcome.Failure) << *outcome.Failure;
    std::size_t ends = 0;
    for (const TUncertainAnswer& answer : outcome.Answers)
        ends += answer.Kind == TUncertainAnswerKind::ZoneEnd;
    EXPECT_EQ(ends, line.Zones.size() * NamedTemperatures(line).size());
    const std::vector<std::string> lines = LineUncertaintyLines(line, request, outcome, '.');
    bool solved = false;
    for (const std::string& text : lines)
        solved = solved || text.find("fastest line speed for the conductor/insulation (insulation side) to reach") !=
                               std::string::npos;
    EXPECT_TRUE(solved);
}

} // namespace
