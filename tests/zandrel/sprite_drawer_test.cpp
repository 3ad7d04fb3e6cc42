// The sprite drawer against a recording renderer: where the quad's corners
// land (plain, mirrored, turned), interpolation and rounding, the shadow pass
// and which sprites each pass draws.

#include <cmath>

#include <gtest/gtest.h>

#include "draw_support.hpp"
#include "systems.hpp"

namespace {

using namespace zandrel;
using namespace zandrel::test_support;
using components::Camera;
using components::Physical;
using components::Sprite;

// The two settings differ only in the third flag, which selects the shadow pass. The same scene
// drawn with each gives the plain quads and then their shadows, compared index by index below.
constexpr DrawerSettings shadow_settings{true, true, true};
constexpr DrawerSettings normal_settings{true, true, false};

// The player's picture: 64 x 32, held at three quarters of its length.
Sprite player_sprite(float width, float angle) {
    Sprite s;
    s.sheet = 3;
    s.width = width;
    s.height = 32;
    s.angle = angle;
    s.texture_rect = {0.125f, 0.125f, 0.125f, 0.0625f};
    // With this origin, the point given to at() lands at u = 0.75, v = 0.5 of the quad, so
    // corner(q, 0.75f, 0.5f) reads back the drawn position. For the plain case, 240 - 0.75 * 64 =
    // 192 and 192 - 0.5 * 32 = 176.
    s.origin_x = 0.75f;
    s.origin_y = 0.5f;
    return s;
}

struct SpriteScene : ::testing::Test {
    DrawScene scene;
    Camera* camera = nullptr;

    // Every sprite draw needs a Camera singleton; without one the draw dies, as
    // FailsWithoutTheCamera shows. With the default Camera, a sprite at 240 is drawn at 240.
    void SetUp() override { camera = &scene.singleton(Camera{}); }

    orvane::Entity add(Sprite sprite, Physical physical) {
        const orvane::Entity e = scene.entity();
        scene.add(e, sprite);
        scene.add(e, physical);
        return e;
    }

    // Zero velocity, so the interpolation step leaves the position where it is for any a.
    static Physical at(double x, double y) { return Physical{x, y, 0, 0, 24, 24}; }
};

// Each case gets its own scene, so exactly one quad is recorded. The sheet, texture rectangle and
// colour must come through unchanged by mirroring or turning.
TEST_F(SpriteScene, CornersOfPlainMirroredAndTurnedSprites) {
    struct Case {
        const char* what;
        float width, angle;
        Box box;
        // Where unit-quad corner (0, 0) and (1, 0) land.
        Point first, second;
    };
    // Mirrored, the negative width swaps the ends, so the 0.75 origin is now 16 pixels from the
    // left: 240 - 16 = 224, and corner u = 0 lies on the right at 288. Turned by -π/2, the length
    // runs vertically: u = 0 sits 48 pixels below the origin at 240 and u = 1 at 176, while the
    // 32-pixel height spans 224 to 256.
    const Case cases[] = {
        {"plain", 64, 0, {192, 176, 256, 208}, {192, 176}, {256, 176}},
        {"mirrored", -64, 0, {224, 176, 288, 208}, {288, 176}, {224, 176}},
        // "up": the end facing right when unturned is now on top.
        {"up", 64, -1.5707964f, {224, 176, 256, 240}, {224, 240}, {224, 176}},
    };
    for (const Case& c : cases) {
        DrawScene one;
        one.singleton(Camera{});
        const orvane::Entity e = one.entity();
        one.add(e, player_sprite(c.width, c.angle));
        one.add(e, at(240, 192));
        SpriteDrawer drawer(normal_settings);
        const auto& quads = one.draw(drawer);
        ASSERT_EQ(quads.size(), 1u) << c.what;
        const Box b = bounds(quads[0]);
        EXPECT_NEAR(b.left, c.box.left, 1e-3f) << c.what;
        EXPECT_NEAR(b.top, c.box.top, 1e-3f) << c.what;
        EXPECT_NEAR(b.right, c.box.right, 1e-3f) << c.what;
        EXPECT_NEAR(b.bottom, c.box.bottom, 1e-3f) << c.what;
        const Point first = corner(quads[0], 0, 0), second = corner(quads[0], 1, 0);
        EXPECT_NEAR(first.x, c.first.x, 1e-3f) << c.what;
        EXPECT_NEAR(first.y, c.first.y, 1e-3f) << c.what;
        EXPECT_NEAR(second.x, c.second.x, 1e-3f) << c.what;
        EXPECT_NEAR(second.y, c.second.y, 1e-3f) << c.what;
        EXPECT_EQ(quads[0].sheet, 3u);
        EXPECT_EQ(quads[0].texture_rect, player_sprite(64, 0).texture_rect);
        EXPECT_EQ(quads[0].color, (std::array<float, 3>{1, 1, 1}));
    }
}

TEST_F(SpriteScene, ShadowsLieFourPixelsRightAndDownInBlackAtFourTenths) {
    Sprite opaque = player_sprite(64, 0);
    Sprite half = player_sprite(64, 0);
    half.alpha = 0.5f;
    add(opaque, at(240, 192));
    add(half, at(100, 100));
    // Both drawers walk the same two sprites in the same order, so plain[i] and shadows[i] belong
    // to the same entity.
    SpriteDrawer normal(normal_settings), shadow(shadow_settings);
    const std::vector<DrawSpriteInfo> plain = scene.draw(normal);
    const std::vector<DrawSpriteInfo> shadows = scene.draw(shadow);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(shadows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 1.0f}}) {
            const Point p = corner(plain[i], u, v), s = corner(shadows[i], u, v);
            EXPECT_NEAR(s.x - p.x, 4, 1e-3f);
            EXPECT_NEAR(s.y - p.y, 4, 1e-3f);
        }
        EXPECT_EQ(shadows[i].color, (std::array<float, 3>{0, 0, 0}));
    }
    EXPECT_FLOAT_EQ(plain[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ(plain[1].alpha, 0.5f);
    // Shadow alpha is four tenths of the sprite's own: 1 gives 0.4 and 0.5 gives 0.2.
    EXPECT_FLOAT_EQ(shadows[0].alpha, 0.4f);
    EXPECT_FLOAT_EQ(shadows[1].alpha, 0.2f);
}

TEST_F(SpriteScene, EachPassDrawsItsSpritesInStoreOrder) {
    Sprite hidden = player_sprite(64, 0);
    hidden.visible = false;
    Sprite no_shadow = player_sprite(64, 0);
    no_shadow.shadow = false; // as a burst
    // The normal pass skips only the hidden sprite. The shadow pass also skips the one with shadow
    // off, and neither pass draws the sprite lacking Physical. Both keep insertion order.
    add(player_sprite(64, 0), at(10, 0));
    add(hidden, at(20, 0));
    add(no_shadow, at(30, 0));
    add(player_sprite(64, 0), at(40, 0));
    // A sprite whose entity has no Physical is skipped.
    scene.add(scene.entity(), player_sprite(64, 0));

    // Reads each quad's origin point back as an x position, taking off the shadow pass's 4-pixel
    // offset so both passes compare against the same positions.
    const auto xs = [&](SpriteDrawer& drawer, float shift) {
        std::vector<float> out;
        for (const DrawSpriteInfo& q : scene.draw(drawer))
            out.push_back(std::round(corner(q, 0.75f, 0.5f).x - shift));
        return out;
    };
    SpriteDrawer normal(normal_settings), shadow(shadow_settings);
    EXPECT_EQ(xs(normal, 0), (std::vector<float>{10, 30, 40}));
    EXPECT_EQ(xs(shadow, 4), (std::vector<float>{10, 40}));
}

TEST_F(SpriteScene, PlacesObjectsBackAlongTheirStepAndRounds) {
    struct Case {
        double x, velocity;
        double camera_x, camera_previous;
        float a;
        DrawerSettings settings;
        float drawn_x;
    };
    // Drawn x is x + a * velocity, so a = -1 gives 252 - 3 = 249. The camera stands a of the way
    // back from x toward previous_x and is subtracted. With the first flag off, 250.5 stays
    // unrounded. With the second flag off and the camera at 1.5, the result 252 - 1.5 = 250.5 also
    // stays unrounded.
    const Case cases[] = {
        {252, 3, 0, 0, 0.0f, normal_settings, 252},
        {252, 3, 0, 0, -1.0f, normal_settings, 249},
        // 252 - 1.5 = 250.5 rounds away from zero to 251.
        {252, 3, 0, 0, -0.5f, normal_settings, 251},
        {252, 3, 0, 0, -0.5f, {false, true, false}, 250.5f},
        // A camera moved from 0 to 2 stands at 1 when a = -0.5.
        {252, 0, 2, 0, -0.5f, normal_settings, 251},
        {252, 0, 3, 0, -0.5f, {true, false, false}, 250.5f},
    };
    for (const Case& c : cases) {
        DrawScene one;
        Camera cam;
        cam.x = c.camera_x;
        cam.previous_x = c.camera_previous;
        one.singleton(cam);
        const orvane::Entity e = one.entity();
        one.add(e, player_sprite(64, 0));
        one.add(e, Physical{c.x, 192, c.velocity, 0, 24, 24});
        SpriteDrawer drawer(c.settings);
        const auto& quads = one.draw(drawer, c.a);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NEAR(corner(quads[0], 0.75f, 0.5f).x, c.drawn_x, 1e-3f)
            << "x " << c.x << " camera " << c.camera_x << " a " << c.a;
    }
}

// Without a Camera singleton the draw aborts with this message instead of returning quads.
TEST(SpriteDrawer, FailsWithoutTheCamera) {
    DrawScene scene;
    SpriteDrawer drawer(normal_settings);
    EXPECT_DEATH(scene.draw(drawer), "Could not obtain Camera singleton!");
}

} // namespace
