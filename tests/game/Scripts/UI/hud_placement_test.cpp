/*
 * Checks the arithmetic and the stored text of a control's placement without loading a scene: a
 * placement is a plain value, turned into a rectangle only when it is given a screen size. The
 * tests mirror placements, fit them into a screen and pass them through text, mostly by tables of
 * cases. Expected rectangles are measured from the bottom left corner, so y grows upwards.
 */
#include "game/Scripts/UI/hud_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

using engine::Vec2;

constexpr Vec2 kArea{1920, 1080};

// Both anchors sit on one point, so the size is the rectangle's own and the position runs from
// that point to its middle. Anchor {1, 0}, position {-200, 250} and size 190 give a middle of
// 1720, 250 and a corner of 1625, 155 on kArea.
HudPlacement Corner(Vec2 anchor, Vec2 position, Vec2 size) { return {anchor, anchor, {0.5f, 0.5f}, position, size}; }

void ExpectRect(const engine::UIRect& got, const engine::UIRect& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

TEST(HudPlacementTest, MirroringPutsEveryKindOfControlOnTheOtherSide) {
    struct Case {
        const char* name;
        HudPlacement placement;
        // Judged by the middle, not the edges: the stretched look area runs from 768 to 1920, so
        // its middle goes from 1344 to 576 and crosses, though both rectangles cover the centre
        // line.
        bool crosses = true;  // its middle goes to the other half of the screen
    };
    const Case cases[] = {
        {"bottom right button", Corner({1, 0}, {-200, 250}, {190, 190})},
        {"bottom left stick", Corner({0, 0}, {230, 230}, {300, 300})},
        {"top right button", Corner({1, 1}, {-140, -140}, {130, 130})},
        {"centred, off the middle", Corner({0.5f, 0.5f}, {-300, 10}, {100, 80})},
        {"look area stretched over the right", {{0.4f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}},
        {"panel pinned by its top left corner", {{0, 1}, {0, 1}, {0, 1}, {40, -40}, {600, 200}}},
        {"on the middle: stays there", Corner({0.5f, 1}, {0, -60}, {130, 100}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::UIRect before = c.placement.RectIn(kArea);
        const HudPlacement m = c.placement.Mirrored();
        // The gap on the right becomes the gap on the left: the bottom right button at x 1625 goes
        // to 1920 - 1625 - 190 = 105.
        ExpectRect(m.RectIn(kArea), {kArea.x - before.x - before.width, before.y, before.width, before.height});
        EXPECT_TRUE(m.WellFormed());
        EXPECT_EQ(m.Crossed(c.placement, kArea), c.crosses);
        EXPECT_FALSE(c.placement.Crossed(c.placement, kArea));
        // On a screen of another width it stays the mirror image.
        const Vec2 wide{2400, 1080};
        const engine::UIRect wideBefore = c.placement.RectIn(wide);
        // This fails if only the offset is mirrored and the anchors stay. The button would still
        // land right at 1920 wide, with an offset of -1720 from the right edge, but at 2400 its
        // middle would be at 680 instead of 200.
        EXPECT_FLOAT_EQ(m.RectIn(wide).x, wide.x - wideBefore.x - wideBefore.width);
        const HudPlacement back = m.Mirrored();
        ExpectRect(back.RectIn(kArea), before);  // twice is the original
        // Equal rectangles can come from different pivots, so the pivot is compared by itself.
        EXPECT_FLOAT_EQ(back.pivot.x, c.placement.pivot.x);
    }
}

// Text by one edge of a control goes to the other edge with it; centred text stays centred.
TEST(HudPlacementTest, MirroredTextKeepsToTheOtherEdge) {
    using engine::HorizontalAlignment;
    const std::pair<HorizontalAlignment, HorizontalAlignment> cases[] = {
        {HorizontalAlignment::Left, HorizontalAlignment::Right},
        {HorizontalAlignment::Right, HorizontalAlignment::Left},
        {HorizontalAlignment::Center, HorizontalAlignment::Center},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(HudPlacement::Mirrored(from), to);
}

TEST(HudPlacementTest, AStoredPlacementIsTakenBackOnlyWhenItsMiddleIsOnTheScreen) {
    // Every ordered comparison with NaN is false, so a check that only refuses values below or
    // above a limit would let it through.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        HudPlacement stored;
        std::optional<engine::UIRect> rect;  // nullopt: refused
    };
    // The middle decides first, then size and edges are corrected. At -50 the middle is 1870, on
    // the screen, and the right edge 1965 is 45 over, so x goes from 1775 to 1730. A size of 10
    // grows to 80 about its middle, 500, giving 460. In the far off case half the size, 1.5e38,
    // swallows the 1e8 offset, so a middle worked out from the rectangle's edge comes to 0.
    const Case cases[] = {
        {"inside as it is", Corner({1, 0}, {-200, 250}, {190, 190}), engine::UIRect{1625, 155, 190, 190}},
        {"sticking out on the right: pulled in", Corner({1, 0}, {-50, 250}, {190, 190}), engine::UIRect{1730, 155, 190, 190}},
        {"sticking out at the bottom: pulled in", Corner({0, 0}, {230, 40}, {300, 300}), engine::UIRect{80, 0, 300, 300}},
        {"too small for a finger: grown", Corner({0, 0}, {500, 500}, {10, 10}), engine::UIRect{460, 460, 80, 80}},
        {"larger than the screen: the screen", Corner({0.5f, 0.5f}, {0, 0}, {5000, 5000}), engine::UIRect{0, 0, 1920, 1080}},
        {"middle right of the screen", Corner({1, 0}, {500, 250}, {190, 190}), std::nullopt},
        {"middle below the screen", Corner({0, 0}, {230, -400}, {300, 300}), std::nullopt},
        {"anchor outside 0-1", Corner({1.5f, 0}, {-200, 250}, {190, 190}), std::nullopt},
        {"anchors crossed", {{0.9f, 0}, {0.1f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, std::nullopt},
        {"pivot outside 0-1", {{1, 0}, {1, 0}, {-1, 0.5f}, {-200, 250}, {190, 190}}, std::nullopt},
        {"not a number", Corner({1, 0}, {nan, 250}, {190, 190}), std::nullopt},
        {"infinite size", Corner({1, 0}, {-200, 250}, {inf, 190}), std::nullopt},
        // Rounded at float's end, this one's middle seemed to be on the screen.
        {"far off, with a size to cover it", Corner({0.5f, 0}, {-1e8f, 1e8f}, {3e38f, 3e38f}), std::nullopt},
        {"larger than any canvas", Corner({0.5f, 0.5f}, {0, 0}, {200000, 190}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HudPlacement> got = c.stored.ClampedInto(kArea);
        // Stops the test on a mismatch, because the next line reads the expected rectangle
        // whenever a result came back.
        ASSERT_EQ(got.has_value(), c.rect.has_value());
        if (got) ExpectRect(got->RectIn(kArea), *c.rect);
    }
}

TEST(HudPlacementTest, TheStoredTextReadsBackWhatWasWrittenAndNamesWhatIsDamaged) {
    // 0.6f has no exact binary form and the maps are compared exactly, so the text must carry
    // enough digits to give back the same float.
    const std::map<std::string, HudPlacement> layout{
        {"Fire", Corner({1, 0}, {-212.25f, 250.125f}, {190, 190})},
        {"DragArea", {{0, 0}, {0.6f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}},
        {"Counters", {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {600, 200}}},
    };
    std::string damaged;
    EXPECT_EQ(hud_layout_text::Read(hud_layout_text::Write(layout), &damaged), layout);
    EXPECT_EQ(damaged, "");

    // Ten numbers in the order of the placement's fields: lower anchor, upper anchor, pivot,
    // position, size.
    const std::string fire = "Fire=1,0,1,0,0.5,0.5,-200,250,190,190";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> read;
        std::string damaged;
    };
    // A wrong or absent version refuses the whole text, while a damaged entry costs only itself
    // and the good ones beside it are still read. The 120,000 semicolons enclose 119,999 empty
    // entries between the version and Fire; three are named, which leaves 119,996.
    const Case cases[] = {
        {"empty layout", "1", {}, ""},
        {"one good entry", "1;" + fire, {"Fire"}, ""},
        {"no version", fire, {}, "(layout)"},
        {"another version", "2;" + fire, {}, "(layout)"},
        {"not a layout at all", "{\"Fire\": [1, 2]}", {}, "(layout)"},
        {"too few numbers", "1;" + fire + ";Use=1,0,1,0", {"Fire"}, "Use"},
        {"too many numbers", "1;Use=1,0,1,0,0.5,0.5,-430,190,150,150,7;" + fire, {"Fire"}, "Use"},
        {"a word for a number", "1;Use=1,0,1,zero,0.5,0.5,-430,190,150,150;" + fire, {"Fire"}, "Use"},
        {"no name", "1;=1,0,1,0,0.5,0.5,-430,190,150,150;" + fire, {"Fire"}, "(unnamed)"},
        {"no numbers", "1;Take;" + fire, {"Fire"}, "Take"},
        {"two damaged", "1;Take=;Use=,", {}, "Take, Use"},
        // However many entries are damaged and however long their names, a few are named.
        {"119,999 empty entries", "1" + std::string(120000, ';') + fire, {"Fire"}, "(unnamed), (unnamed), (unnamed) and 119996 more"},
        {"a name of 100,000 bytes", "1;" + std::string(100000, 'N') + "=1,0;" + fire, {"Fire"}, std::string(32, 'N') + "..."},
        {"four damaged", "1;A=;B=;C=;D=;" + fire, {"Fire"}, "A, B, C and 1 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto read = hud_layout_text::Read(c.text, &why);
        std::vector<std::string> names;
        for (const auto& [name, p] : read) names.push_back(name);
        EXPECT_EQ(names, c.read);
        EXPECT_EQ(why, c.damaged);
    }
}

}  // namespace
