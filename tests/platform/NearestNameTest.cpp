#include "platform/NearestName.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

// Distances worked out by hand: a swap of neighbours is one slip, case is
// no difference, and the optimal string alignment does not edit a swapped
// pair again ("ca" to "abc" is 3, where the unrestricted distance is 2).
struct DistanceCase {
    std::string name;
    std::string a, b;
    std::size_t distance;
};

void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }

class EditDistances : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(EditDistances, CountTheSlipsOfTyping)
{
    const DistanceCase& c = GetParam();
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance);
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance);
}

INSTANTIATE_TEST_SUITE_P(
    NearestName, EditDistances,
    ::testing::Values(DistanceCase{"Same", "speed", "speed", 0}, DistanceCase{"CaseAside", "HDPE", "hdpe", 0},
                      DistanceCase{"OneSwap", "sped", "spde", 1},
                      DistanceCase{"SwapOfNeighbours", "lenght", "length", 1},
                      DistanceCase{"OneMissing", "lenth", "length", 1}, DistanceCase{"AllDifferent", "abc", "xyz", 3},
                      DistanceCase{"FromNothing", "", "zone", 4}, DistanceCase{"SwapNotEditedAgain", "ca", "abc", 3}),
    CaseName());

TEST(NearestNames, NameTheNearestWhateverTheDistanceTheFirstOfEquals)
{
    const std::vector<std::string_view> names = {"copper", "PVC", "PP"};
    EXPECT_EQ(NearestName("coper", names), "copper");
    EXPECT_EQ(NearestName("zzz", names), "PVC"); // 3 from PVC, 3 from PP: the first
    EXPECT_FALSE(NearestName("copper", {}));
}

// A suggestion only when close: a third of the candidate's letters changed
// at most (one for short names), or the name the start of the candidate of
// four letters or more; a very long name is compared with nothing.
TEST(NearestNames, SuggestOnlyWhatIsClose)
{
    const std::vector<std::string_view> keys = {"ambient_temperature", "length", "emissivity"};
    EXPECT_EQ(LikelyMeant("lenght", keys), "length");
    EXPECT_EQ(LikelyMeant("ambient_temp", keys), "ambient_temperature");
    EXPECT_EQ(LikelyMeant("AMBIENT_TEMPERATURE", keys), "ambient_temperature");
    EXPECT_FALSE(LikelyMeant("amb", keys));    // a start, but of three letters
    EXPECT_FALSE(LikelyMeant("colour", keys)); // near nothing
    EXPECT_FALSE(LikelyMeant(std::string(65, 'l'), keys));
    const std::vector<std::string_view> schemes = {"accurate", "classic"};
    EXPECT_EQ(LikelyMeant("clasic", schemes), "classic");
    EXPECT_FALSE(LikelyMeant("exact", schemes));
}

} // namespace
