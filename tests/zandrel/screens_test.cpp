// The title and game scenes as the loop runs them, with the silent back-ends
// and the game's data folder: the title screen's thinker reading actions and
// switching scenes, and the game scene's drawers in their order.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <orvane/game_control.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/null_sound_player.hpp>

#include "draw_support.hpp"
#include "game_fixture.hpp"
#include "game_state.hpp"
#include "objects/background.hpp"
#include "objects/hud.hpp"
#include "objects/title.hpp"
#include "scenetypes/gamescene.hpp"
#include "scenetypes/titlescene.hpp"
#include "util/resources.hpp"

namespace {

using namespace zandrel;
using namespace zandrel::test_support;
using objects::title::Title;

// A game control whose actions are bound to single letters.
struct Screen : ::testing::Test {
    // Each test gets a new game control, drawn through a recording renderer.
    std::unique_ptr<orvane::GameControl> game = zandrel::testing::make_game();
    orvane::DrawControl draw_control;
    // Points into the renderer that draw_control owns once SetUp has run.
    orvane::testing::RecordingRenderer* recorder = nullptr;

    // Each action is bound to the input source of the same name.
    static constexpr const char* actions[] = {"accept", "cancel", "left", "right", "up", "down"};

    void SetUp() override {
        // No audio output in tests.
        game->sound_player = std::make_unique<orvane::NullSoundPlayer>();
        for (const char* action : actions)
            game->input.add_binding(action, action);
        auto renderer = std::make_unique<orvane::testing::RecordingRenderer>();
        // The raw pointer is taken before the renderer moves into draw_control, so the recorded
        // sprites stay reachable.
        recorder = renderer.get();
        draw_control.renderer = std::move(renderer);
    }

    // One tick with the given actions held (and nothing else).
    void tick(orvane::Scene& scene, std::initializer_list<const char*> held = {}) {
        // Every source is released first, so an action held in the previous tick and not listed
        // here counts as released.
        for (const char* action : actions)
            game->input.set_source_held(action, false);
        for (const char* action : held)
            game->input.set_source_held(action, true);
        game->input.update_actions();
        scene.think(*game);
    }

    const std::vector<DrawSpriteInfo>& draw(orvane::Scene& scene, float a = 0.0f) {
        // Only this draw's sprites are returned.
        recorder->sprites.clear();
        scene.draw(draw_control, base_view(), a);
        return recorder->sprites;
    }
};

TEST_F(Screen, TitlePicksAWorldAndStartsAGame) {
    // The title reads the world to offer from global data.
    game->global_data<std::int32_t>() = 40;
    orvane::GenericScene<TitleScene> scene;
    tick(scene);
    const Title* title = scene.components().store<Title>()->get_singleton();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->tick, 1u);
    EXPECT_EQ(title->mode, objects::title::mode_title);
    EXPECT_EQ(title->sheet, load_sheet(*game, package, objects_sheet));
    // The two fonts hold 38 and 45 glyphs.
    EXPECT_EQ(title->text_font.glyphs.size(), 38u);
    EXPECT_EQ(title->marquee_font.glyphs.size(), 45u);

    tick(scene, {"accept"});
    // The first accept opens world select on the stored world, 40.
    EXPECT_EQ(title->mode, objects::title::mode_world_select);
    EXPECT_EQ(title->world, 40);
    tick(scene, {"accept"}); // still held: not pressed again
    EXPECT_FALSE(game->scene_change_requested);
    // Each down press comes after a release, so each one counts: 40 becomes 41, then 42, and
    // global data follows.
    tick(scene);
    tick(scene, {"down"});
    tick(scene);
    tick(scene, {"down"});
    EXPECT_EQ(game->global_data<std::int32_t>(), 42);
    EXPECT_EQ(title->world, 42);
    EXPECT_FALSE(game->quit_requested);

    // The digits of 42 are on screen.
    std::vector<DrawSpriteInfo> digits;
    // The world digits are the sprites on the row at y = 96 from x = 280 on.
    for (const DrawSpriteInfo& q : draw(scene))
        if (std::fabs(corner(q, 0, 0).y - 96) < 1e-3f && corner(q, 0, 0).x >= 280)
            digits.push_back(q);
    // The world is drawn as eight digits with leading zeros.
    EXPECT_EQ(glyph_text(title->text_font, digits), "00000042");

    tick(scene);
    // Released on the tick before, so this accept is a new press and starts the game scene.
    tick(scene, {"accept"});
    EXPECT_TRUE(game->scene_change_requested);
    ASSERT_NE(game->next_scene, nullptr);
    EXPECT_NE(dynamic_cast<orvane::GenericScene<GameScene>*>(game->next_scene.get()), nullptr);
    EXPECT_FALSE(game->quit_requested);
}

TEST_F(Screen, CancelLeavesTheWorldSelectThenQuits) {
    orvane::GenericScene<TitleScene> scene;
    tick(scene, {"accept"});
    // Cancel in world select goes back to the title screen and does not quit.
    tick(scene, {"cancel"});
    const Title* title = scene.components().store<Title>()->get_singleton();
    EXPECT_EQ(title->mode, objects::title::mode_title);
    EXPECT_FALSE(game->quit_requested);
    tick(scene);
    // A second cancel, after a release, on the title screen quits without asking for a scene
    // change.
    tick(scene, {"cancel"});
    EXPECT_TRUE(game->quit_requested);
    EXPECT_FALSE(game->scene_change_requested);
}

TEST_F(Screen, GameSceneDrawsShadowsWallsSpritesAndTextsInOrder) {
    game->global_data<std::int32_t>() = 42;
    orvane::GenericScene<GameScene> scene;
    tick(scene);
    const DataId sheet = load_sheet(*game, package, objects_sheet);
    auto& components = scene.components();
    // The background counts one per think.
    EXPECT_EQ(components.store<objects::background::Background>()->get_singleton()->tick, 1u);
    ASSERT_NE(components.store<objects::hud::Hud>()->get_singleton(), nullptr);
    tick(scene);
    EXPECT_EQ(components.store<objects::background::Background>()->get_singleton()->tick, 2u);

    const auto& quads = draw(scene);
    // Background; 252 tile shadows; the player's shadow; 252 tiles; the
    // player; the seconds "30"; "0 pts" (4 glyphs); "world 42" (7 glyphs).
    ASSERT_EQ(quads.size(), 1u + 252u + 1u + 252u + 1u + 2u + 4u + 7u);
    for (const DrawSpriteInfo& q : quads)
        EXPECT_EQ(q.sheet, sheet);
    const auto is_shadow = [](const DrawSpriteInfo& q) {
        return q.color == std::array<float, 3>{0, 0, 0};
    };
    // The first sprite is the background.
    EXPECT_EQ(quads[0].texture_rect, (std::array<float, 4>{0.0f, 0.5f, 0.5f, 0.5f}));
    // Indexes 1 to 252 are the 12 by 21 tiles' shadows and 253 the player's shadow, all drawn
    // before anything in colour.
    for (std::size_t i = 1; i <= 253; ++i)
        EXPECT_TRUE(is_shadow(quads[i])) << i;
    // 254 to 505 are the tiles, 506 the player, 507 and 508 the seconds, 509 to 512 the score, 513
    // to 519 the world.
    for (std::size_t i = 254; i < quads.size(); ++i)
        EXPECT_FALSE(is_shadow(quads[i])) << i;
    // The player's shadow lies 4 pixels right of and below the player.
    const Point shadow = corner(quads[253], 0, 0), player = corner(quads[506], 0, 0);
    EXPECT_NEAR(shadow.x - player.x, 4, 1e-3f);
    EXPECT_NEAR(shadow.y - player.y, 4, 1e-3f);
    EXPECT_FLOAT_EQ(quads[507].alpha, 0.75f); // the seconds
    EXPECT_FLOAT_EQ(quads[509].alpha, 0.5f);  // the score
}

} // namespace
