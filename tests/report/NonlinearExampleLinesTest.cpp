// The example lines that take the nonlinear march, answered as the tool
// answers them: within their tolerance of a run refined ten times over, and
// at their zones' ends where the march answered before its stages were
// linearised and the steel integrated from its formulas.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineMarch.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"

namespace {

TLine Example(const char* name)
{
    const TLineFileReading reading = ReadLineFile(ExampleLinePath(name).string());
    EXPECT_TRUE(reading.Line) << name;
    return reading.Line ? *reading.Line : TLine{};
}

struct TZoneEnd {
    double Axis, Surface, Mean; // C, as tests/cli/recorded printed them before
};

struct TExample {
    const char* Name;
    std::vector<TZoneEnd> Ends;
};

// Before: the zones' ends that tests/cli/recorded/expected held for each line.
const TExample Examples[] = {
    {"steel-rod", {{851.169, 844.992, 848.078}, {36.695, 35.400, 36.036}, {35.845, 35.840, 35.842}}},
    {"pe-monofilament", {{223.388, 214.385, 218.890}, {24.396, 23.007, 23.680}}},
};

class NonlinearExampleLines : public ::testing::TestWithParam<TExample> {};

TEST_P(NonlinearExampleLines, AnswerWithinTheToleranceOfARefinedRun)
{
    const TLine line = Example(GetParam().Name);
    ASSERT_TRUE(BeyondConstantConvection(line));
    const TLineResult answer = MarchLine(line);
    ASSERT_EQ(answer.Outcome, TLineOutcome::WithinTolerance);
    TLine refined = line;
    refined.Solver.Tolerance = line.Solver.Tolerance / 10.0;
    const TLineResult reference = MarchLine(refined);
    ASSERT_EQ(reference.Outcome, TLineOutcome::WithinTolerance);
    ASSERT_EQ(answer.Rows.size(), reference.Rows.size());
    for (std::size_t r = 0; r < answer.Rows.size(); ++r) {
        const TLineRow& a = answer.Rows[r];
        const TLineRow& b = reference.Rows[r];
        EXPECT_NEAR(a.Axis(), b.Axis(), line.Solver.Tolerance) << "z " << a.Z;
        EXPECT_NEAR(a.Surface(), b.Surface(), line.Solver.Tolerance) << "z " << a.Z;
        EXPECT_NEAR(a.Mean, b.Mean, line.Solver.Tolerance) << "z " << a.Z;
    }
}

TEST_P(NonlinearExampleLines, ZoneEndsStayWhereTheyWere)
{
    const TLine line = Example(GetParam().Name);
    const TLineResult answer = MarchLine(line);
    std::vector<const TLineRow*> ends;
    for (std::size_t r = 1; r < answer.Rows.size(); ++r)
        if (r + 1 == answer.Rows.size() || answer.Rows[r + 1].Zone != answer.Rows[r].Zone)
            ends.push_back(&answer.Rows[r]);
    ASSERT_EQ(ends.size(), GetParam().Ends.size());
    for (std::size_t z = 0; z < ends.size(); ++z) {
        const TZoneEnd& before = GetParam().Ends[z];
        EXPECT_NEAR(ends[z]->Axis(), before.Axis, 0.02) << "zone " << z + 1;
        EXPECT_NEAR(ends[z]->Surface(), before.Surface, 0.02) << "zone " << z + 1;
        EXPECT_NEAR(ends[z]->Mean, before.Mean, 0.02) << "zone " << z + 1;
    }
}

std::string CaseName(const ::testing::TestParamInfo<TExample>& info)
{
    std::string name;
    for (const char* c = info.param.Name; *c; ++c)
        if (*c != '-')
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(NonlinearMarch, NonlinearExampleLines, ::testing::ValuesIn(Examples), CaseName);

} // namespace
