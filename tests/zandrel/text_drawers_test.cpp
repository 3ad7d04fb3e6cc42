// The floating point markers and the banners against a recording renderer:
// where their texts stand and how they fade.

#include <gtest/gtest.h>

#include "draw_support.hpp"
#include "objects/banner.hpp"
#include "objects/pointmarker.hpp"
#include "scenetypes/gamescene.hpp"

namespace {

using namespace zandrel;
using namespace zandrel::test_support;
using components::Physical;
using objects::banner::Banner;
using objects::banner::BannerDrawer;
using objects::pointmarker::PointMarker;
using objects::pointmarker::PointMarkerDrawer;

// A sheet number of its own, so every marker glyph can be checked to come from the font's sheet.
constexpr DataId marker_sheet = 4;

TEST(PointMarkerDrawer, CentresThePointsFourPixelsAboveTheMarker) {
    DrawScene scene;
    const orvane::Entity e = scene.entity();
    scene.add(e, PointMarker{"120", 10});
    // The velocity plays no part.
    scene.add(e, Physical{240, 192, 5, 5, 24, 24});
    const Font font = scenetypes::gamescene::point_marker_font(marker_sheet);
    PointMarkerDrawer drawer(font);
    const auto& quads = scene.draw(drawer, -0.5f);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(glyph_text(font, quads), "120");
    // Three 5-pixel advances centred on x = 240, the top edge at 188.
    const Point first = corner(quads[0], 0, 0);
    EXPECT_NEAR(first.x, 240 - 7.5f, 1e-3f);
    EXPECT_NEAR(first.y, 188, 1e-3f);
    // A bottom edge at 196 makes each glyph 8 pixels tall, spanning 192 - 4 to 192 + 4 around the
    // marker's y.
    EXPECT_NEAR(corner(quads[0], 1, 1).y, 196, 1e-3f);
    for (const DrawSpriteInfo& q : quads) {
        EXPECT_EQ(q.sheet, marker_sheet);
        EXPECT_FLOAT_EQ(q.alpha, 1.0f);
        EXPECT_EQ(q.color, (std::array<float, 3>{1, 1, 1}));
    }
}

// The alpha of a one-glyph text object at `tick` + a.
template <typename Drawer, typename Object>
float alpha_at(Drawer& drawer, std::uint32_t tick, float a) {
    DrawScene scene;
    const orvane::Entity e = scene.entity();
    scene.add(e, Object{"7", tick});
    scene.add(e, Physical{240, 132, 0, 0, 0, 0});
    const auto& quads = scene.draw(drawer, a);
    EXPECT_EQ(quads.size(), 1u);
    // An empty draw returns -1, which no expected alpha matches, so a missing quad fails the
    // comparison as well as the size check.
    return quads.empty() ? -1.0f : quads[0].alpha;
}

TEST(PointMarkerDrawer, OpaqueUpToTick96ThenFadesOverTwentyFourTicks) {
    PointMarkerDrawer drawer(scenetypes::gamescene::point_marker_font(marker_sheet));
    struct Case {
        std::uint32_t tick;
        float a, alpha;
    };
    // Alpha is 1 until tick + a passes 96, then (120 - (tick + a)) / 24. Tick 108 gives 12 / 24 =
    // 0.5, tick 120 with a = -1 gives 1 / 24, and tick 1 with a = -1 is still opaque.
    for (const Case& c : {Case{1, -1, 1},
                          {10, 0, 1},
                          {96, 0, 1},
                          {108, 0, 0.5f},
                          {120, 0, 0},
                          {120, -0.5f, 0.5f / 24},
                          {120, -1, 1.0f / 24}})
        EXPECT_NEAR((alpha_at<PointMarkerDrawer, PointMarker>(drawer, c.tick, c.a)), c.alpha, 1e-5f)
            << "tick " << c.tick << " a " << c.a;
}

TEST(BannerDrawer, CentresTheTextOnTheBannerAndFadesFromTick40) {
    DrawScene scene;
    const orvane::Entity e = scene.entity();
    scene.add(e, Banner{"world 42", 0});
    scene.add(e, Physical{240, 100, 0, 0, 0, 0});
    const Font font = text_font();
    BannerDrawer drawer(font);
    const auto& quads = scene.draw(drawer);
    // The space in "world 42" yields no quad, so seven glyphs are recorded for eight characters.
    EXPECT_EQ(glyph_text(font, quads), "world42");
    // "world 42": l is 8 pixels wide, the other seven advances 15: 113.
    EXPECT_NEAR(corner(quads.at(0), 0, 0).x, 240 - 56.5f, 1e-3f);
    EXPECT_NEAR(corner(quads.at(0), 0, 0).y, 100, 1e-3f);

    struct Case {
        std::uint32_t tick;
        float a, alpha;
    };
    // The banner fades over 80 ticks, with alpha (120 - (tick + a)) / 80 after tick 40. Tick 80
    // gives 0.5, and tick 100 with a = -0.5 gives 20.5 / 80 = 0.25625.
    for (const Case& c :
         {Case{30, 0, 1}, {40, 0, 1}, {80, 0, 0.5f}, {100, -0.5f, 0.25625f}, {120, 0, 0}})
        EXPECT_NEAR((alpha_at<BannerDrawer, Banner>(drawer, c.tick, c.a)), c.alpha, 1e-5f)
            << "tick " << c.tick << " a " << c.a;
}

TEST(TextDrawers, SkipObjectsWithoutPhysical) {
    DrawScene scene;
    scene.add(scene.entity(), PointMarker{"5", 1});
    scene.add(scene.entity(), Banner{"pear bonus", 30});
    PointMarkerDrawer markers(scenetypes::gamescene::point_marker_font(marker_sheet));
    BannerDrawer banners(text_font());
    // Both drawers draw nothing for an object without a Physical, rather than failing.
    EXPECT_TRUE(scene.draw(markers).empty());
    EXPECT_TRUE(scene.draw(banners).empty());
}

} // namespace
