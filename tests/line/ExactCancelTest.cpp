// The exact series of a wide wire needs thousands of roots and projections
// in each zone, seconds of work: a cancel flag stops it, and what it had not
// summed yet comes back unsettled.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineExact.h"
#include "line/LineMarch.h"
#include "tests/support/FibreLine.h"

namespace {

using namespace std::chrono_literals;

// The fibre line at a diameter of 8 m: its three zones' series take a
// second or more to carry and sum; the watchdog is far beyond one term.
constexpr auto Watchdog = 8s;

TLine WideFibre()
{
    TLine line = FibreLine();
    line.Wire.Diameter = QuantityFromSi(8.0, TQuantityKind::Length);
    return line;
}

std::vector<double> Rows(const TLine& line)
{
    std::vector<double> z;
    for (const TReportPoint& point : ReportPoints(line))
        z.push_back(point.Z);
    return z;
}

} // namespace

// Set before the rows are summed: none of them settles (z = 0 aside, the
// initial temperature), while the same rows of an object not cancelled do.
TEST(ExactCancel, RowsAfterTheFlagAreUnsettled)
{
    const TLine line = FibreLine();
    const std::vector<double> z = Rows(line);
    TLineExact free(line);
    const std::vector<TLineExactValues> reference = LineExactAlongPath(z, free);
    ASSERT_TRUE(std::all_of(reference.begin(), reference.end(), [](const TLineExactValues& v) { return v.Converged; }));

    std::atomic<bool> cancel{false};
    TLineExact exact(line, &cancel);
    cancel = true;
    EXPECT_TRUE(exact.Cancelled());
    const std::vector<TLineExactValues> values = LineExactAlongPath(z, exact);
    ASSERT_EQ(values.size(), z.size());
    for (std::size_t row = 0; row < z.size(); ++row)
        EXPECT_EQ(values[row].Converged, z[row] == 0.0) << "z = " << z[row];
}

// Set from another thread while the series of the 8 m wire is at work: the
// construction and the rows stop soon after.
TEST(ExactCancel, AWideWireStopsSoonAfterTheFlag)
{
    const TLine line = WideFibre();
    const std::vector<double> z = Rows(line);
    std::atomic<bool> cancel{false};
    std::future<std::vector<TLineExactValues>> running = std::async(std::launch::async, [&] {
        TLineExact exact(line, &cancel);
        return LineExactAlongPath(z, exact);
    });
    const bool finishedEarly = running.wait_for(100ms) == std::future_status::ready;
    cancel = true;
    EXPECT_EQ(running.wait_for(Watchdog), std::future_status::ready);
    const std::vector<TLineExactValues> values = running.get();
    EXPECT_FALSE(finishedEarly);
    EXPECT_FALSE(values.back().Converged);
}
