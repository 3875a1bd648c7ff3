/*
 * Checks PlaceBeside against a table of windows on a 1024 x 768 screen, each row giving the
 * rectangle expected or none. Each rectangle that comes back must also keep clear of the other
 * window and lie on the screen, so a row's numbers are tested a second time through Overlaps and
 * Contains. A separate test fixes how those two treat edges that just touch, which the table
 * relies on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "setup/ui/ScreenPlace.h"

namespace schemagen {
namespace {

// A help window of 520 x 420 pixels (at least 312 x 252) beside a window on a
// 1024 x 768 screen.
struct BesideCase {
    const char* name;
    ScreenRect other;
    std::optional<ScreenRect> expected;
};

class PlaceBesideTest : public ::testing::TestWithParam<BesideCase> {};

TEST_P(PlaceBesideTest, StandsBesideTheOtherWindowOnTheScreen) {
    const ScreenRect screen{0, 0, 1024, 768};
    const BesideCase& c = GetParam();
    const std::optional<ScreenRect> placed = PlaceBeside(c.other, 520, 420, screen);
    ASSERT_EQ(placed.has_value(), c.expected.has_value());
    // The assertion above has made both sides agree, so an empty result here is the one the row
    // asked for.
    if (!placed) return;
    EXPECT_EQ(*placed, *c.expected);
    EXPECT_FALSE(placed->Overlaps(c.other));
    EXPECT_TRUE(screen.Contains(*placed));
}

// Rectangles are left, top, width, height. Level with its neighbour, the SlidUp row would end at
// 600 + 420 = 1020, so it moves up to 768 - 420 = 348. In the Narrower row 1024 - 646 = 378 pixels
// are left at the right, in the Shorter one 768 - 460 = 308 below. The row with 100 pixels free on
// each side has less than the least size everywhere.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaceBesideTest,
    ::testing::Values(
        BesideCase{"ToTheRightLevelWithIt", {0, 200, 300, 200}, ScreenRect{300, 200, 520, 420}},
        BesideCase{"ToTheLeftWhenTheRightHasNoRoom", {700, 200, 324, 200}, ScreenRect{180, 200, 520, 420}},
        BesideCase{"SlidUpToStayOnTheScreen", {0, 600, 300, 168}, ScreenRect{300, 348, 520, 420}},
        BesideCase{"BelowAWideWindow", {100, 0, 824, 300}, ScreenRect{100, 300, 520, 420}},
        BesideCase{"AboveAWideWindowAtTheBottom", {100, 468, 824, 300}, ScreenRect{100, 48, 520, 420}},
        BesideCase{"BelowSlidLeftToStayOnTheScreen", {510, 0, 514, 300}, ScreenRect{504, 300, 520, 420}},
        // The main window at the top left of a small screen: no side holds the
        // whole window, the right one holds it narrower.
        BesideCase{"NarrowerOnTheRoomiestSide", {0, 0, 646, 470}, ScreenRect{646, 0, 378, 420}},
        BesideCase{"ShorterBelowWhenThatIsRoomier", {0, 0, 1024, 460}, ScreenRect{0, 460, 520, 308}},
        BesideCase{"NowhereWhenNoSideHoldsTheLeast", {100, 100, 824, 568}, std::nullopt},
        BesideCase{"NowhereForAWindowCoveringTheScreen", {0, 0, 1024, 768}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A right or bottom edge is the first pixel past the rectangle: a neighbour starting at 100 only
// touches one that is 100 wide.
TEST(ScreenRectTest, OverlapsAndContainsLeaveTheEdgesOutside) {
    const ScreenRect a{0, 0, 100, 50};
    EXPECT_FALSE(a.Overlaps({100, 0, 10, 10}));
    EXPECT_FALSE(a.Overlaps({0, 50, 10, 10}));
    EXPECT_TRUE(a.Overlaps({99, 49, 10, 10}));
    EXPECT_TRUE(a.Contains({0, 0, 100, 50}));
    EXPECT_FALSE(a.Contains({1, 0, 100, 50}));
}

}  // namespace
}  // namespace schemagen
