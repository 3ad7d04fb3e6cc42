// The title screen: the mode machine and the world select's digit editing,
// and what the drawer paints in each mode.

#include <cmath>

#include <gtest/gtest.h>

#include "draw_support.hpp"
#include "objects/title.hpp"
#include "util/color.hpp"

namespace {

using namespace zandrel;
using namespace zandrel::test_support;
using objects::title::mode_title;
using objects::title::mode_world_select;
using objects::title::step_title;
using objects::title::Title;
using objects::title::TitleDrawer;
using objects::title::TitleKeys;
using objects::title::TitleRequest;

// Cursor 0 is the ones digit and 7 the ten-millions digit. Right moves to a lower place and left
// to a higher one, each wrapping between 0 and 7. Up subtracts 10^cursor and down adds it to the
// whole number modulo 100000000, so digits borrow and carry: 5678 with up on the top digit gives
// 5678 - 10000000 + 100000000 = 90005678.
TEST(TitleStep, ModesDigitsAndWraps) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::uint32_t cursor;
        std::int32_t world;
        TitleKeys keys;
        std::uint8_t mode_after;
        std::uint32_t cursor_after;
        std::int32_t world_after;
        TitleRequest request;
    };
    // keys: accept, cancel, left, right, up, down
    const Case cases[] = {
        {"up from 0 wraps to the top", 1, 0, 0, {.up = true}, 1, 0, 99999999, TitleRequest::None},
        {"down from the top wraps to 0",
         1,
         0,
         99999999,
         {.down = true},
         1,
         0,
         0,
         TitleRequest::None},
        {"right from the ones digit", 1, 0, 5, {.right = true}, 1, 7, 5, TitleRequest::None},
        {"left from the top digit", 1, 7, 5, {.left = true}, 1, 0, 5, TitleRequest::None},
        {"left moves to a higher place", 1, 2, 5, {.left = true}, 1, 3, 5, TitleRequest::None},
        {"down on the top digit",
         1,
         7,
         12345678,
         {.down = true},
         1,
         7,
         22345678,
         TitleRequest::None},
        {"up on the top digit wraps", 1, 7, 5678, {.up = true}, 1, 7, 90005678, TitleRequest::None},
        {"the cursor moves before the edit",
         1,
         3,
         50000,
         {.left = true, .up = true},
         1,
         4,
         40000,
         TitleRequest::None},
        {"up and down cancel out",
         1,
         2,
         4321,
         {.up = true, .down = true},
         1,
         2,
         4321,
         TitleRequest::None},
        {"left and right cancel out",
         1,
         5,
         4321,
         {.left = true, .right = true},
         1,
         5,
         4321,
         TitleRequest::None},
        {"arrows do nothing in title mode",
         0,
         0,
         42,
         {.left = true, .up = true},
         0,
         0,
         42,
         TitleRequest::None},
        {"accept opens the world select", 0, 0, 42, {.accept = true}, 1, 0, 42, TitleRequest::None},
        {"accept and an edit in one tick",
         0,
         0,
         42,
         {.accept = true, .down = true},
         1,
         0,
         43,
         TitleRequest::None},
        {"accept in world select starts a game",
         1,
         0,
         42,
         {.accept = true},
         1,
         0,
         42,
         TitleRequest::StartGame},
        {"the game starts with the edited world",
         1,
         1,
         42,
         {.accept = true, .down = true},
         1,
         1,
         52,
         TitleRequest::StartGame},
        {"cancel leaves the world select unedited",
         1,
         0,
         42,
         {.cancel = true, .up = true},
         0,
         0,
         42,
         TitleRequest::None},
        {"cancel in title mode quits", 0, 0, 42, {.cancel = true}, 0, 0, 42, TitleRequest::Quit},
        {"accept and cancel in title mode",
         0,
         0,
         42,
         {.accept = true, .cancel = true},
         0,
         0,
         42,
         TitleRequest::None},
        {"accept and cancel in world select",
         1,
         0,
         42,
         {.accept = true, .cancel = true},
         0,
         0,
         42,
         TitleRequest::StartGame},
    };
    // Accept in title mode opens the select and still applies that tick's edit (42 to 43). Accept
    // in select returns StartGame after applying the edit. Cancel in select returns to title mode
    // without editing. Accept with cancel starts the game from select but does nothing in title
    // mode.
    for (const Case& c : cases) {
        Title title;
        title.mode = c.mode;
        title.cursor = c.cursor;
        // Every step adds one to tick, whatever the mode or keys, so 9 always becomes 10.
        title.tick = 9;
        std::int32_t world = c.world;
        EXPECT_EQ(step_title(title, c.keys, world), c.request) << c.what;
        EXPECT_EQ(title.mode, c.mode_after) << c.what;
        EXPECT_EQ(title.cursor, c.cursor_after) << c.what;
        EXPECT_EQ(world, c.world_after) << c.what;
        EXPECT_EQ(title.tick, 10u) << c.what;
    }
}

// title.world stays 0 through a title-mode step. It takes the caller's 4242 on the step that opens
// the select, and the caller's number is left as it was.
TEST(TitleStep, TheShownWorldFollowsTheKeptNumberFromTheFirstSelectTick) {
    Title title;
    std::int32_t world = 4242; // kept from an earlier game
    step_title(title, {}, world);
    EXPECT_EQ(title.world, 0); // title mode leaves it alone
    step_title(title, {.accept = true}, world);
    EXPECT_EQ(title.world, 4242);
    EXPECT_EQ(world, 4242);
}

struct TitleScreen : ::testing::Test {
    DrawScene scene;
    Title* title = nullptr;
    // Each font and the screen's own quads on a sheet of their own, so the
    // recorded quads can be told apart.
    static constexpr DataId text_sheet = 1, marquee_sheet = 2, title_sheet = 3;

    // The Title is built whole and moved into the scene. The returned pointer lets each test set
    // mode, cursor, world and tick before drawing.
    void SetUp() override {
        Title t;
        t.sheet = title_sheet;
        t.text_font = text_font();
        t.marquee_font = objects::title::marquee_font(marquee_sheet);
        title = &scene.singleton(std::move(t));
    }

    // Builds a fresh TitleDrawer and keeps, in drawn order, only the quads on the given sheet. The
    // value a is passed through as the draw's interpolation.
    std::vector<DrawSpriteInfo> draw(DataId sheet, float a = 0.0f) {
        TitleDrawer drawer;
        std::vector<DrawSpriteInfo> quads;
        for (const DrawSpriteInfo& q : scene.draw(drawer, a))
            if (q.sheet == sheet) quads.push_back(q);
        return quads;
    }

    // The text-font quads at the height of the world select.
    std::vector<DrawSpriteInfo> select_row() {
        std::vector<DrawSpriteInfo> row;
        // A quad belongs to the row when its top-left corner lies within 1e-3 of y = 96.
        for (const DrawSpriteInfo& q : draw(text_sheet))
            if (std::fabs(corner(q, 0, 0).y - 96) < 1e-3f) row.push_back(q);
        return row;
    }
};

TEST_F(TitleScreen, WorldSelectShowsTheLabelAndEightDigits) {
    title->mode = mode_world_select;
    title->world = 42;
    const auto row = select_row();
    // "world select " then the digits.
    EXPECT_EQ(glyph_text(title->text_font, row), "worldselect00000042");
    // Nineteen quads: the 11 letters of "worldselect", since spaces draw nothing, then eight
    // digits with 42 zero-padded to 00000042. The label starts at 72 and the digits, from the
    // twelfth quad on, at 280 with a 16-pixel step.
    ASSERT_EQ(row.size(), 19u);
    EXPECT_NEAR(corner(row[0], 0, 0).x, 72, 1e-3f);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(corner(row[11 + k], 0, 0).x, 280 + 16 * k, 1e-3f);
    // No fruit in world select: the title sheet only has the background.
    EXPECT_EQ(draw(title_sheet).size(), 1u);
}

TEST_F(TitleScreen, TheSelectedDigitBlinksRedForTwentyFourOfThirtyTwoTicks) {
    title->mode = mode_world_select;
    title->world = 12345678;
    for (std::uint32_t cursor : {0u, 5u}) {
        title->cursor = cursor;
        for (std::uint32_t tick : {0u, 7u, 8u, 31u, 32u, 39u, 40u}) {
            title->tick = tick;
            const auto row = select_row();
            ASSERT_EQ(row.size(), 19u);
            // The digit turns red when tick % 32 > 7, that is ticks 8 to 31 of every 32. Ticks 7
            // and 39 are white, 8, 31 and 40 red, and 32 white again.
            const bool red = tick % 32 > 7;
            for (std::uint32_t k = 0; k < 8; ++k) {
                // The row runs from the highest place down, so cursor 0, the ones digit, is the
                // last quad k = 7, and cursor 5 is k = 2.
                const float g = (k == 7 - cursor && red) ? 0.0f : 1.0f;
                EXPECT_EQ(row[11 + k].color, (std::array<float, 3>{1, g, g}))
                    << "cursor " << cursor << " tick " << tick << " digit " << k;
            }
        }
    }
}

TEST_F(TitleScreen, MarqueeScrollsOnePixelPerTickAndRepeats) {
    struct Case {
        std::uint32_t tick;
        float a;
        float x;
    };
    // The first glyph stands at 480 - round(tick + a) and starts over every 1453 ticks. 100.5
    // rounds to 101, giving 379, while 100.4 rounds to 100, giving 380. Tick 1452 reaches -972,
    // and tick 1500 is 47 into the next run, at 433.
    for (const Case& c : {Case{0, 0, 480},
                          {100, 0, 380},
                          {101, -0.5f, 379},
                          {101, -0.6f, 380},
                          {1452, 0, -972},
                          {1453, 0, 480},
                          {1500, 0, 433}}) {
        title->tick = c.tick;
        const auto marquee = draw(marquee_sheet, c.a);
        ASSERT_FALSE(marquee.empty());
        const Point first = corner(marquee[0], 0, 0); // the "z" of the line
        EXPECT_NEAR(first.x, c.x, 1e-3f) << "tick " << c.tick << " a " << c.a;
        EXPECT_NEAR(first.y, 240, 1e-3f);
    }
}

TEST_F(TitleScreen, TitleModeShowsTheNameAndEachFruitWithItsHint) {
    title->tick = 50;
    const auto text = draw(text_sheet);
    EXPECT_EQ(glyph_text(title->text_font, text), "zandrel");
    ASSERT_EQ(text.size(), 7u);
    // Centred on 240: six advances of 15 pixels and the 8 of "l".
    EXPECT_NEAR(corner(text[0], 0, 0).x, 240 - 49, 1e-3f);
    EXPECT_NEAR(corner(text[0], 0, 0).y, 12, 1e-3f);

    const auto quads = draw(title_sheet);
    // One background quad comes first, then for each of the eight fruits a shadow quad followed by
    // its picture.
    ASSERT_EQ(quads.size(), 1u + 16u);
    for (int i = 0; i < 8; ++i) {
        // Fruits alternate between the left column at x 12 and the right at 252, in four rows 40
        // pixels apart from y 64. The picture's centre is 12 in from that corner, and the shadow's
        // is 4 further right and down.
        const float x = i % 2 == 0 ? 12 : 252, y = 64 + 40 * (i / 2);
        const DrawSpriteInfo& shadow = quads[1 + 2 * i];
        const DrawSpriteInfo& picture = quads[2 + 2 * i];
        const Point s = corner(shadow, 0.5f, 0.5f), p = corner(picture, 0.5f, 0.5f);
        EXPECT_NEAR(s.x, x + 16, 1e-3f);
        EXPECT_NEAR(s.y, y + 16, 1e-3f);
        EXPECT_NEAR(p.x, x + 12, 1e-3f);
        EXPECT_NEAR(p.y, y + 12, 1e-3f);
        EXPECT_EQ(shadow.color, (std::array<float, 3>{0, 0, 0}));
        EXPECT_FLOAT_EQ(shadow.alpha, 0.4f);
        EXPECT_EQ(picture.color, (std::array<float, 3>{1, 1, 1}));
        EXPECT_EQ(picture.texture_rect,
                  (std::array<float, 4>{i * 0.0625f, 0.0625f, 0.0625f, 0.0625f}));
        // A 32-pixel square rocking by 0.3 sin(0.1 (4i + t)).
        const float theta = 0.3f * std::sin(0.1f * (4.0f * i + 50.0f));
        const Point a = corner(picture, 0, 0), b = corner(picture, 1, 0);
        // The vector from corner (0, 0) to (1, 0) has length 32 and angle theta, so its x and y
        // parts show the rocking.
        EXPECT_NEAR(b.x - a.x, 32 * std::cos(theta), 1e-3f);
        EXPECT_NEAR(b.y - a.y, 32 * std::sin(theta), 1e-3f);
    }

    // Each hint starts right of its picture; its second line 17 pixels lower.
    const auto marquee = draw(marquee_sheet);
    const Font& font = title->marquee_font;
    const std::string glyphs = glyph_text(font, marquee);
    const std::size_t raspberry = glyphs.find("raspberrygoes");
    ASSERT_NE(raspberry, std::string::npos);
    // Each hint starts 32 pixels right of its column (12 + 32 = 44 on the left, 252 + 32 = 284 on
    // the right), level with its row. The grapes hint is in the right column on the fourth row, at
    // 64 + 3 * 40 = 184.
    EXPECT_NEAR(corner(marquee[raspberry], 0, 0).x, 44, 1e-3f);
    EXPECT_NEAR(corner(marquee[raspberry], 0, 0).y, 64, 1e-3f);
    const std::size_t goes = raspberry + 9; // "goes", the first glyph of line two
    EXPECT_NEAR(corner(marquee[goes], 0, 0).x, 44, 1e-3f);
    EXPECT_NEAR(corner(marquee[goes], 0, 0).y, 81, 1e-3f);
    const std::size_t grapes = glyphs.find("grapeseat");
    ASSERT_NE(grapes, std::string::npos);
    EXPECT_NEAR(corner(marquee[grapes], 0, 0).x, 284, 1e-3f);
    EXPECT_NEAR(corner(marquee[grapes], 0, 0).y, 184, 1e-3f);
}

TEST_F(TitleScreen, BackgroundLeansAndRunsBackwardsThroughTheHues) {
    title->tick = 1000;
    const auto quads = draw(title_sheet, -0.25f);
    ASSERT_FALSE(quads.empty());
    const DrawSpriteInfo& bg = quads[0];
    // t is tick + a, here 1000 - 0.25, and every animated value of the background below is
    // computed from it.
    const float t = 999.75f;
    const Point centre = corner(bg, 0.5f, 0.5f);
    // The quad's centre stays at (240, 132) while its sides lean.
    EXPECT_NEAR(centre.x, 240, 1e-3f);
    EXPECT_NEAR(centre.y, 132, 1e-3f);
    // The sides: (768, 153.6 sin(0.011 t + 0.5)) and (153.6 sin(0.01 t), 768).
    const Point o = corner(bg, 0, 0), u = corner(bg, 1, 0), v = corner(bg, 0, 1);
    EXPECT_NEAR(u.x - o.x, 768, 1e-2f);
    EXPECT_NEAR(u.y - o.y, 153.6f * std::sin(0.011f * t + 0.5f), 1e-2f);
    EXPECT_NEAR(v.x - o.x, 153.6f * std::sin(0.01f * t), 1e-2f);
    EXPECT_NEAR(v.y - o.y, 768, 1e-2f);
    // The hue falls by 0.0625 per unit of t, so the colour cycles backwards through the hues while
    // saturation and value stay at these figures.
    const Rgb expected = hsv_to_srgb(-0.0625f * t, 0.83651596f, 0.44798842f);
    EXPECT_NEAR(bg.color[0], expected.r, 1e-4f);
    EXPECT_NEAR(bg.color[1], expected.g, 1e-4f);
    EXPECT_NEAR(bg.color[2], expected.b, 1e-4f);
    EXPECT_EQ(bg.texture_rect, (std::array<float, 4>{0.0f, 0.5f, 0.5f, 0.5f}));
}

TEST(TitleDrawer, FailsWithoutTheTitle) {
    DrawScene scene;
    TitleDrawer drawer;
    // Without a Title singleton the draw aborts with this message.
    EXPECT_DEATH(scene.draw(drawer), "Could not obtain singleton!");
}

} // namespace
