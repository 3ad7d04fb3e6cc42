// The game scene's world drawers against a recording renderer: the tile map
// (cells, corner pictures, shadows, camera, the base-layout turn), the
// background, and the game-over dimming of both.

#include <cmath>

#include <gtest/gtest.h>

#include "draw_support.hpp"
#include "game_state.hpp"
#include "objects/background.hpp"
#include "objects/tilemap.hpp"
#include "util/color.hpp"
#include "util/drawing.hpp"

namespace {

using namespace zandrel;
using namespace zandrel::test_support;
using components::Camera;
using components::Physical;
using objects::background::Background;
using objects::background::BackgroundDrawer;
using objects::tilemap::Tilemap;
using objects::tilemap::TilemapDrawer;

// The flags come in the order object-position rounding, camera rounding, shadow pass, as the
// camera cases show by turning each one off.
constexpr DrawerSettings shadow_settings{true, true, true};
constexpr DrawerSettings normal_settings{true, true, false};

// Colours are compared with a tolerance because the hue turn is floating-point arithmetic.
void expect_color(const DrawSpriteInfo& info, Rgb expected) {
    EXPECT_NEAR(info.color[0], expected.r, 1e-5f);
    EXPECT_NEAR(info.color[1], expected.g, 1e-5f);
    EXPECT_NEAR(info.color[2], expected.b, 1e-5f);
}

void expect_point(Point actual, Point expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Outside GameOver the factor is 1. In GameOver it falls as k = 1 − 0.4 × min((counter + a) / 24,
// 1). For example, counter 12 with a = −0.6 gives 0.4 × 11.4 / 24 = 0.19, so k = 0.81; from tick
// 24 on, k stays at 0.6.
TEST(GameOverDimming, FallsToSixTenthsOverTwentyFourTicks) {
    struct Case {
        RoundPhase phase;
        std::int32_t counter;
        float a;
        float k;
    };
    const Case cases[] = {
        {RoundPhase::Playing, 500, 0.0f, 1.0f},    {RoundPhase::NewBaseLayout, 30, 0.0f, 1.0f},
        {RoundPhase::GameOver, 0, 0.0f, 1.0f},     {RoundPhase::GameOver, 12, 0.0f, 0.8f},
        {RoundPhase::GameOver, 12, -0.6f, 0.81f},  {RoundPhase::GameOver, 24, 0.0f, 0.6f},
        {RoundPhase::GameOver, 1000, -1.0f, 0.6f},
    };
    for (const Case& c : cases) {
        GameState state;
        state.phase = c.phase;
        state.phase_counter = c.counter;
        EXPECT_NEAR(game_over_dimming(state, c.a), c.k, 1e-6f)
            << "phase " << int(c.phase) << " counter " << c.counter << " a " << c.a;
    }
}

// The fixture holds one tile map entity with a default Physical, a default Camera, and a GameState
// in play with tile hue 200. state and camera point into the scene's singletons, so tests can
// change them between draws.
struct TilemapScene : ::testing::Test {
    DrawScene scene;
    orvane::Entity map = scene.entity();
    GameState* state = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        GameState s;
        s.phase = RoundPhase::Playing;
        s.tilemap_hue = 200.0f;
        state = &scene.singleton(std::move(s));
        camera = &scene.singleton(Camera{});
        Tilemap tilemap;
        tilemap.sheet = 7;
        // A few recognisable corner values; the rest stay 0.
        tilemap.corners.at(0, 0) = 15;
        tilemap.corners.at(1, 0) = 6;
        tilemap.corners.at(20, 11) = 16;
        scene.add(map, tilemap);
        scene.add(map, Physical{});
    }

    // The quad of corner cell (x, y) in a full pass.
    static const DrawSpriteInfo& cell(const std::vector<DrawSpriteInfo>& quads, int x, int y) {
        // Quads come row by row, field_cols to a row, so cell (x, y) sits at index y × field_cols
        // + x.
        return quads.at(static_cast<std::size_t>(y) * field_cols + static_cast<std::size_t>(x));
    }
};

TEST_F(TilemapScene, DrawsEveryCellRowByRowWithItsCornerPicture) {
    TilemapDrawer drawer(normal_settings);
    const auto& quads = scene.draw(drawer);
    // 21 columns by 12 rows of 24-pixel cells give 252 quads.
    ASSERT_EQ(quads.size(), 252u);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 21; ++x) {
            const Box box = bounds(cell(quads, x, y));
            EXPECT_NEAR(box.left, 24.0f * x, 1e-3f);
            EXPECT_NEAR(box.top, 24.0f * y, 1e-3f);
            EXPECT_NEAR(box.right, 24.0f * x + 24, 1e-3f);
            EXPECT_NEAR(box.bottom, 24.0f * y + 24, 1e-3f);
        }
    }
    const DrawSpriteInfo& fifteen = cell(quads, 0, 0);
    EXPECT_EQ(fifteen.sheet, 7u);
    EXPECT_EQ(fifteen.shader, 0u);
    // Pictures sit 16 to a sheet row, each 0.0625 wide. The quad samples its picture inset by
    // 0.0078125 on each side, leaving 0.0625 − 2 × 0.0078125 = 0.046875.
    EXPECT_FLOAT_EQ(fifteen.texture_rect[0], 15 * 0.0625f + 0.0078125f);
    EXPECT_FLOAT_EQ(fifteen.texture_rect[1], 0.0078125f);
    EXPECT_FLOAT_EQ(fifteen.texture_rect[2], 0.046875f);
    EXPECT_FLOAT_EQ(fifteen.texture_rect[3], 0.046875f);
    EXPECT_FLOAT_EQ(cell(quads, 1, 0).texture_rect[0], 6 * 0.0625f + 0.0078125f);
    // Value 0 is drawn too, from cell (0, 0); 16 falls into the next row.
    EXPECT_FLOAT_EQ(cell(quads, 2, 0).texture_rect[0], 0.0078125f);
    EXPECT_FLOAT_EQ(cell(quads, 20, 11).texture_rect[0], 0.0078125f);
    EXPECT_FLOAT_EQ(cell(quads, 20, 11).texture_rect[1], 0.0625f + 0.0078125f);
    // Tile colour in play: (1.2, 0.7, 0.7) turned to the world's hue.
    expect_color(fifteen, turn_hue({1.2f, 0.7f, 0.7f}, 200.0f));
    EXPECT_EQ(fifteen.alpha, 1.0f);
}

// The shadow pass draws the same 252 cells, but each is black at alpha 0.4 whatever the hue or
// phase.
TEST_F(TilemapScene, ShadowPassIsBlackAtFourTenthsAndFourPixelsRightAndDown) {
    TilemapDrawer drawer(shadow_settings);
    const auto& quads = scene.draw(drawer);
    ASSERT_EQ(quads.size(), 252u);
    for (const DrawSpriteInfo& q : quads) {
        EXPECT_EQ(q.color, (std::array<float, 3>{0, 0, 0}));
        EXPECT_FLOAT_EQ(q.alpha, 0.4f);
    }
    // Shadow quads sit 4 pixels right and down, so cell (3, 5) starts at (76, 124) instead of (72,
    // 120).
    expect_point(corner(cell(quads, 3, 5), 0, 0), {24 * 3 + 4, 24 * 5 + 4});
}

// Counter 30 is past the 24-tick ramp, so k = 0.6 multiplies (1.2, 0.7, 0.7) before the hue turn.
TEST_F(TilemapScene, DimsTheTileColourInGameOver) {
    state->phase = RoundPhase::GameOver;
    state->phase_counter = 30;
    TilemapDrawer drawer(normal_settings);
    // k = 0.6: the colour is (0.72, 0.42, 0.42) before the turn.
    expect_color(scene.draw(drawer).front(), turn_hue({0.72f, 0.42f, 0.42f}, 200.0f));
    // The shadow stays as it is.
    TilemapDrawer shadow(shadow_settings);
    EXPECT_EQ(scene.draw(shadow).front().color, (std::array<float, 3>{0, 0, 0}));
}

// Each case sets the camera's and the map's x, draws one pass and reads the left edge of cell (0,
// 0). That edge is the rounded interpolated object position minus the rounded interpolated camera
// position, where each position is x plus its step times a.
TEST_F(TilemapScene, CameraAndPositionAreInterpolatedAndRounded) {
    struct Case {
        double camera_x, previous_x;
        double position_x, velocity_x;
        float a;
        DrawerSettings settings;
        float left; // of cell (0, 0)
    };
    const Case cases[] = {
        // Camera between 6 and 10 at a = -0.5: 8.
        {10, 6, 0, 0, -0.5f, normal_settings, -8},
        // 8.5 rounds away from zero to 9, unless camera rounding is off.
        {10, 7, 0, 0, -0.5f, normal_settings, -9},
        {10, 7, 0, 0, -0.5f, {true, false, false}, -8.5f},
        // The object goes back along its step: 100 + 3 * -0.5 = 98.5 -> 99.
        {0, 0, 100, 3, -0.5f, normal_settings, 99},
        {0, 0, 100, 3, -0.5f, {false, true, false}, 98.5f},
        // Shadow: the camera moves by -4 before rounding (8.5 - 4 -> 5).
        {10, 6, 0, 0, -0.5f, shadow_settings, -4},
        {10, 7, 0, 0, -0.5f, shadow_settings, -5},
    };
    for (const Case& c : cases) {
        camera->x = c.camera_x;
        camera->previous_x = c.previous_x;
        Physical* p = scene.components.store_mut<Physical>()->lookup_mut(map);
        p->position_x = c.position_x;
        p->velocity_x = c.velocity_x;
        TilemapDrawer drawer(c.settings);
        EXPECT_NEAR(bounds(scene.draw(drawer, c.a).front()).left, c.left, 1e-3f)
            << "camera " << c.camera_x << " object " << c.position_x << " a " << c.a;
    }
}

// In AwaitBaseLayout, with t = counter / 60 capped at 1, the field scales by 1 − t² and turns by
// t² radians, so t = 0.5 gives 0.75 and 0.25. In NewBaseLayout it scales by t³ and turns by t³ −
// 1, so t = 0.5 gives 0.125 and −0.875. RoundCleared draws the field flat.
TEST_F(TilemapScene, BaseLayoutTurnsAndShrinksAboutTheFieldCentre) {
    struct Case {
        RoundPhase phase;
        std::int32_t counter;
        float scale;
        float angle;
    };
    const Case cases[] = {
        {RoundPhase::AwaitBaseLayout, 0, 1.0f, 0.0f},
        {RoundPhase::AwaitBaseLayout, 30, 0.75f, 0.25f},
        {RoundPhase::AwaitBaseLayout, 60, 0.0f, 1.0f},
        {RoundPhase::AwaitBaseLayout, 200, 0.0f, 1.0f},
        {RoundPhase::NewBaseLayout, 0, 0.0f, -1.0f},
        {RoundPhase::NewBaseLayout, 30, 0.125f, -0.875f},
        {RoundPhase::NewBaseLayout, 60, 1.0f, 0.0f},
        {RoundPhase::RoundCleared, 30, 1.0f, 0.0f},
    };
    TilemapDrawer drawer(normal_settings);
    for (const Case& c : cases) {
        state->phase = c.phase;
        state->phase_counter = c.counter;
        const auto& quads = scene.draw(drawer);
        ASSERT_EQ(quads.size(), 252u);
        // The field's centre (252, 144) is the top-middle of cell (10, 6).
        expect_point(corner(cell(quads, 10, 6), 0.5f, 0.0f), {252, 144});
        // A cell's top edge is 24 pixels scaled and turned.
        const DrawSpriteInfo& q = cell(quads, 3, 2);
        // Corners (0, 0) and (1, 0) of a quad are the two ends of its top edge.
        const Point a = corner(q, 0, 0);
        const Point b = corner(q, 1, 0);
        expect_point({b.x - a.x, b.y - a.y},
                     {24 * c.scale * std::cos(c.angle), 24 * c.scale * std::sin(c.angle)});
        // The cell keeps its place in the turned field.
        const float dx = 24 * 3 - 252, dy = 24 * 2 - 144;
        expect_point(a,
                     {252 + c.scale * (dx * std::cos(c.angle) - dy * std::sin(c.angle)),
                      144 + c.scale * (dx * std::sin(c.angle) + dy * std::cos(c.angle))},
                     2e-3f);
    }
}

// A Tilemap on an entity without Physical adds no quads, so the count stays at 252. A missing
// Camera or GameState ends the process, each with its own message.
TEST_F(TilemapScene, SkipsAMapWithoutPhysicalAndFailsWithoutSingletons) {
    Tilemap loose;
    scene.add(scene.entity(), loose);
    TilemapDrawer drawer(normal_settings);
    EXPECT_EQ(scene.draw(drawer).size(), 252u);

    DrawScene no_camera;
    no_camera.singleton(GameState{});
    EXPECT_DEATH(no_camera.draw(drawer), "Could not obtain Camera singleton!");
    DrawScene no_state;
    no_state.singleton(Camera{});
    EXPECT_DEATH(no_state.draw(drawer), "Could not obtain singleton!");
}

// The quad uses sheet 5, and the value 100 plus the draw's a gives the time t that drives the
// drift and the breathing.
struct BackgroundScene : ::testing::Test {
    DrawScene scene;
    GameState* state = nullptr;

    void SetUp() override {
        GameState s;
        s.phase = RoundPhase::Playing;
        s.background_hue = 120.0f;
        state = &scene.singleton(std::move(s));
        scene.singleton(Background{5, 100});
    }
};

TEST_F(BackgroundScene, DriftsAndBreathesAboutTheMiddleOnTickPlusA) {
    BackgroundDrawer drawer;
    const auto& quads = scene.draw(drawer, -0.5f);
    ASSERT_EQ(quads.size(), 1u);
    const DrawSpriteInfo& q = quads[0];
    // 100 + (−0.5).
    const float t = 99.5f;
    const Box box = bounds(q);
    // Width and height each swing by 0.1 about 2, so the quad spans 1.9 to 2.1 times 512 pixels.
    const float w = (std::sin(0.01f * t + 0.2f) * 0.1f + 2.0f) * 512.0f;
    const float h = (std::sin(0.012f * t + 0.3f) * 0.1f + 2.0f) * 512.0f;
    // Centred on the drifting anchor; the camera plays no part.
    EXPECT_NEAR((box.left + box.right) / 2, 10 * std::sin(0.013f * t + 0.8f) + 240, 1e-2f);
    EXPECT_NEAR((box.top + box.bottom) / 2, 10 * std::sin(0.011f * t + 0.6f) + 132, 1e-2f);
    EXPECT_NEAR(box.right - box.left, w, 1e-2f);
    EXPECT_NEAR(box.bottom - box.top, h, 1e-2f);
    EXPECT_GE(w, 512 * 1.9f);
    EXPECT_LE(w, 512 * 2.1f);
    EXPECT_EQ(q.sheet, 5u);
    // The picture is the quarter of the sheet whose corner is at (0, 0.5).
    EXPECT_EQ(q.texture_rect, (std::array<float, 4>{0.0f, 0.5f, 0.5f, 0.5f}));
    expect_color(q, turn_hue({0.5f, 0.1f, 0.1f}, 120.0f));
    EXPECT_EQ(q.alpha, 1.0f);
}

// Counter 12 gives k = 0.8, so the base colour (0.5, 0.1, 0.1) becomes (0.4, 0.08, 0.08) before
// the hue turn.
TEST_F(BackgroundScene, DimsInGameOverAndFailsWithoutSingletons) {
    state->phase = RoundPhase::GameOver;
    state->phase_counter = 12;
    BackgroundDrawer drawer;
    expect_color(scene.draw(drawer).front(), turn_hue({0.4f, 0.08f, 0.08f}, 120.0f));

    DrawScene no_background;
    no_background.singleton(GameState{});
    // A missing Background and a missing GameState end the process with the same message.
    EXPECT_DEATH(no_background.draw(drawer), "Could not obtain singleton!");
    DrawScene no_state;
    no_state.singleton(Background{});
    EXPECT_DEATH(no_state.draw(drawer), "Could not obtain singleton!");
}

} // namespace
