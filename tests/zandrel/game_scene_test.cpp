#include "components.hpp"
#include "game_state.hpp"
#include "objects/banner.hpp"
#include "objects/burst.hpp"
#include "objects/fruit.hpp"
#include "objects/player.hpp"
#include "objects/pointmarker.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"
#include "scenetypes/gamescene.hpp"

#include <orvane/game_control.hpp>
#include <orvane/game_info.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane_datapack/filesystem_source.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zandrel;
using namespace zandrel::components;

// The engine state with the silent back-ends and the game's data folder, and
// the game's direction bindings.
std::unique_ptr<orvane::GameControl> silent_game() {
    orvane::GameInfo info;
    info.package_name = "zandrel";
    info.display_name = "Zandrel";
    auto game =
        std::make_unique<orvane::GameControl>(orvane::create_game_control(info, nullptr).value());
    game->package_sources->add_source(std::make_unique<orvane::datapack::FilesystemSource>("data"));
    for (const char* action : {"left", "up", "right", "down"})
        game->input.add_binding(action, action);
    game->input.add_binding("cancel", "escape");
    return game;
}

struct GameRun {
    std::unique_ptr<orvane::GameControl> game = silent_game();
    orvane::GenericScene<GameScene> scene;

    GameState& state() { return *scene.components().store_mut<GameState>()->get_singleton_mut(); }

    // One tick with the four direction keys as `keys` holds them ("lurd").
    void tick(const std::string& keys = "") {
        const char* actions[] = {"left", "up", "right", "down"};
        for (int i = 0; i < 4; ++i)
            game->input.set_source_held(actions[i], keys.find("lurd"[i]) != std::string::npos);
        game->input.update_actions();
        scene.think(*game);
    }
};

TEST(GameScene, StartsWithTheTileMapThePlayerAndTheWorldBanner) {
    GameRun run;
    run.game->global_data<std::int32_t>() = 42;
    EXPECT_TRUE(run.scene.start(*run.game));
    EXPECT_EQ(run.scene.entity_count(), 3u);

    const GameState& state = run.state();
    EXPECT_EQ(state.phase, RoundPhase::RoundCleared);
    auto maps = run.scene.components().store<objects::tilemap::Tilemap>();
    ASSERT_EQ(maps->element_count(), 1u);
    EXPECT_EQ(maps->elements()[0].owner, state.tilemap);

    auto tokens = run.scene.components().store<objects::tiletoken::TileToken>();
    auto players = run.scene.components().store<objects::player::Player>();
    ASSERT_EQ(players->element_count(), 1u);
    const auto* token = tokens->lookup(players->elements()[0].owner);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->tile_x, 10.0);
    EXPECT_EQ(token->tile_y, 8.0);
    EXPECT_EQ(token->tilemap, state.tilemap);

    auto banners = run.scene.components().store<objects::banner::Banner>();
    ASSERT_EQ(banners->element_count(), 1u);
    EXPECT_EQ(banners->elements()[0].component.text, "world 42");
}

TEST(GameScene, TicksIntoPlayAndPaintsThePlayer) {
    GameRun run;
    for (int t = 0; t < 400 && (t == 0 || run.state().phase != RoundPhase::Playing); ++t)
        run.tick();
    ASSERT_EQ(run.state().phase, RoundPhase::Playing);
    run.tick();
    const Entity player = [&] {
        auto players = run.scene.components().store<objects::player::Player>();
        return players->elements()[0].owner;
    }();
    auto sprites = run.scene.components().store<Sprite>();
    const Sprite* sprite = sprites->lookup(player);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 64.0f);
    EXPECT_EQ(sprite->depth, 10.0f);
    auto physicals = run.scene.components().store<Physical>();
    EXPECT_EQ(physicals->lookup(player)->position_y, 192.0);
    EXPECT_GT(physicals->lookup(player)->position_x, 240.0); // on its way right
    EXPECT_TRUE(run.scene.components().store<Camera>()->get_singleton());
}

// The systems' order in one tick: the player eats before the round director
// counts the fruit, whose store the fruit system compacts only later, so the
// field shows cleared one tick after the last fruit goes; the point marker
// and the burst get their places and the burst its picture in the tick they
// are spawned in.
TEST(GameScene, TheLastFruitClearsTheFieldOneTickAfterItIsEaten) {
    using objects::burst::Burst;
    using objects::fruit::Fruit;
    using objects::pointmarker::PointMarker;
    using objects::tiletoken::TileToken;
    GameRun run;
    for (int t = 0; t < 400 && (t == 0 || run.state().phase != RoundPhase::Playing); ++t)
        run.tick();
    ASSERT_EQ(run.state().phase, RoundPhase::Playing);

    // Every fruit but the first goes; a tick later the director has counted one.
    Entity last;
    double fx = 0.0, fy = 0.0;
    {
        auto fruit = run.scene.components().store_mut<Fruit>();
        auto tokens = run.scene.components().store<TileToken>();
        ASSERT_GT(fruit->element_count(), 1u);
        last = fruit->elements()[0].owner;
        fx = tokens->lookup(last)->tile_x;
        fy = tokens->lookup(last)->tile_y;
        for (auto element : fruit->elements())
            if (element.owner != last) run.scene.control().remove_entity(element.owner);
    }
    run.scene.flush();
    run.tick();
    ASSERT_EQ(run.state().fruit_count, 1u);

    // The player is one step short of the fruit, heading right onto it.
    {
        auto players = run.scene.components().store_mut<objects::player::Player>();
        auto tokens = run.scene.components().store_mut<TileToken>();
        auto [owner, player] = players->elements_mut()[0];
        player.direction = direction::right;
        player.moving = true;
        TileToken* token = tokens->lookup_mut(owner);
        token->tile_x = fx - 0.125;
        token->tile_y = fy;
        token->tile_velocity_x = 0.125;
        token->tile_velocity_y = 0.0;
    }
    const std::int32_t timer = run.state().timer;
    run.tick(); // eats it; the director still counts it
    EXPECT_EQ(run.state().phase, RoundPhase::Playing);
    EXPECT_EQ(run.state().fruit_count, 1u);
    EXPECT_EQ(run.state().timer, timer - 1);
    EXPECT_FALSE(run.scene.components().store<Fruit>()->lookup(last));
    {
        auto physicals = run.scene.components().store<Physical>();
        auto markers = run.scene.components().store<PointMarker>();
        auto bursts = run.scene.components().store<Burst>();
        auto sprites = run.scene.components().store<Sprite>();
        ASSERT_EQ(markers->element_count(), 1u);
        ASSERT_EQ(bursts->element_count(), 1u);
        const Physical* marker = physicals->lookup(markers->elements()[0].owner);
        const Entity burst = bursts->elements()[0].owner;
        ASSERT_NE(marker, nullptr);
        ASSERT_NE(physicals->lookup(burst), nullptr);
        EXPECT_EQ(marker->position_x, fx * 24.0);
        EXPECT_EQ(marker->position_y, fy * 24.0);
        EXPECT_EQ(physicals->lookup(burst)->position_x, fx * 24.0);
        EXPECT_EQ(physicals->lookup(burst)->position_y, fy * 24.0);
        ASSERT_NE(sprites->lookup(burst), nullptr);
        EXPECT_FLOAT_EQ(sprites->lookup(burst)->width, 252.0f / 30.0f);
    }

    run.tick();
    EXPECT_EQ(run.state().phase, RoundPhase::RoundCleared);
    EXPECT_EQ(run.state().fruit_count, 0u);
    EXPECT_EQ(run.state().timer, timer - 2);
}

// A fixed script of turns: the same world and the same keys give the same game.
std::string keys_at(int t) {
    static const char* pattern[] = {"r", "", "d", "", "l", "", "u", "", "ld", "r"};
    return (t / 37) % 3 == 0 ? pattern[(t / 53) % 10] : "";
}

TEST(GameScene, TheSameWorldAndKeysGiveTheSameGame) {
    GameRun a, b;
    a.game->global_data<std::int32_t>() = 7;
    b.game->global_data<std::int32_t>() = 7;
    std::int32_t best = 0;
    for (int t = 0; t < 20000; ++t) {
        a.tick(keys_at(t));
        b.tick(keys_at(t));
        if (t % 500 == 0) {
            ASSERT_EQ(a.state(), b.state()) << "tick " << t;
        }
        best = std::max(best, a.state().score);
    }
    EXPECT_EQ(a.state(), b.state());
    EXPECT_EQ(a.state().phase, RoundPhase::GameOver);
    EXPECT_GT(best, 0); // the script does eat
}

} // namespace
