/*
 * Runs PlayerSystem on a game scene that has bound direction actions, a tilemap entity, a round in
 * the Playing phase and a player spawned at tile (5, 3). Helpers hold an input action, stop the
 * player, place fruit that is already fully spawned, and read back the texts of point markers and
 * banners. The tests cover movement and animation, freezing outside play, the required GameState,
 * and the eating rules: score, combo, bonuses, penalties, sound choice through fx_rng, and the
 * burst on the last fruit.
 */
#include "game_fixture.hpp"
#include "objects/banner.hpp"
#include "objects/burst.hpp"
#include "objects/fruit.hpp"
#include "objects/player.hpp"
#include "objects/pointmarker.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace zandrel;
using namespace zandrel::components;
using objects::fruit::Fruit;
using objects::player::Player;
using objects::player::PlayerSystem;
using objects::tiletoken::TileToken;

struct PlayerSystemTest : zandrel::testing::GameSceneFixture {
    Entity map;
    Entity player;
    PlayerSystem system;

    // Each action name is bound to an input source of the same name, so hold() can press it. Each
    // sound gets its own id from 101 to 108, so the tests can tell which one played. fruit_count
    // starts at 5, so eating one fruit is not the last.
    PlayerSystemTest() {
        for (const char* action : {"left", "up", "right", "down"})
            game->input.add_binding(action, action);
        objects::tilemap::Tilemap tilemap;
        map = control().spawn().with(Physical{}).with(tilemap).build();
        GameState& s = state();
        s.tilemap = map;
        s.phase = RoundPhase::Playing;
        s.fruit_count = 5;
        s.eat_1_sound = 101;
        s.eat_2_sound = 102;
        s.eat_3_sound = 103;
        s.eat_odd_cherry_sound = 104;
        s.eat_penalty_sound = 105;
        s.eat_bonus_sound = 106;
        s.combo_sound = 107;
        s.grape_bonus_sound = 108;
        player = spawn_flushed(ObjectKind::Player, 5, 3, {SpawnParam(map)});
    }

    // update_actions() is called after changing the source, so the new state reaches the actions
    // before the next tick.
    void hold(const char* action, bool held = true) {
        game->input.set_source_held(action, held);
        game->input.update_actions();
    }
    // A still player stays on the centre of (5, 3), where a still player may eat.
    void stand_still() {
        change<Player>(player, [](Player& p) { p.moving = false; });
    }
    // Zeroes spawn_timer, so the fruit counts as fully spawned, and sets its age.
    Entity fruit_at(double x, double y, std::uint8_t kind, std::int32_t age = 0) {
        const Entity e = spawn_flushed(ObjectKind::Fruit, x, y,
                                       {SpawnParam(map), SpawnParam(std::int32_t{kind})});
        change<Fruit>(e, [age](Fruit& f) {
            f.spawn_timer = 0;
            f.age = age;
        });
        return e;
    }
    std::vector<std::string> texts_of_markers() {
        std::vector<std::string> texts;
        for (auto [owner, m] : components().store<objects::pointmarker::PointMarker>()->elements())
            texts.push_back(m.text);
        return texts;
    }
    std::vector<std::string> banner_texts() {
        std::vector<std::string> texts;
        for (auto [owner, b] : components().store<objects::banner::Banner>()->elements())
            texts.push_back(b.text);
        return texts;
    }
};

// Outside Playing, the tick zeroes the token's velocity, keeps it on 5.0, sets the walk speed to 0
// and ignores the held down key.
TEST_F(PlayerSystemTest, OutsidePlayTheTokenStopsAndTheWalkFreezes) {
    change<TileToken>(player, [](TileToken& t) { t.tile_velocity_x = 0.125; });
    state().phase = RoundPhase::GetReady;
    hold("down");
    think(system);
    EXPECT_EQ(get<TileToken>(player)->tile_x, 5.0);
    EXPECT_EQ(get<TileToken>(player)->tile_velocity_x, 0.0);
    EXPECT_EQ(get<Actor>(player)->speed, 0.0);
    EXPECT_EQ(get<Player>(player)->direction, direction::right);
}

// The first tick steps right to 5.125 at walk speed 1.0. With down held, 5.125 is inside the turn
// window, so the next tick snaps x back to 5.0 and steps down to 3.125.
TEST_F(PlayerSystemTest, MovesByTheActionsAndTurnsItsAnimation) {
    think(system);
    EXPECT_EQ(get<TileToken>(player)->tile_x, 5.125);
    EXPECT_EQ(get<Actor>(player)->next_animation, 0u); // "right"
    EXPECT_EQ(get<Actor>(player)->speed, 1.0);
    hold("down");
    think(system);
    EXPECT_EQ(get<TileToken>(player)->tile_x, 5.0);
    EXPECT_EQ(get<TileToken>(player)->tile_y, 3.125);
    EXPECT_EQ(get<Actor>(player)->next_animation, 3u); // "down"
}

// With an empty tilemap handle the player does not move, but the walk speed stays 1.0.
TEST_F(PlayerSystemTest, NoTileMapNoMovement) {
    change<TileToken>(player, [](TileToken& t) { t.tilemap = Entity{}; });
    think(system);
    EXPECT_EQ(get<TileToken>(player)->tile_x, 5.0);
    EXPECT_EQ(get<Actor>(player)->speed, 1.0);
}

// A bare GenericScene has no GameState, so the system must abort with this message.
TEST_F(PlayerSystemTest, TheGameStateIsRequired) {
    orvane::GenericScene<GameScene> empty;
    EXPECT_DEATH(system.think(empty.components(), empty.control(), *game),
                 "GameState not created!");
}

// Copying fx_rng before the tick lets the test predict the draw. The eat sound is one int32(0, 3)
// draw choosing among 101 to 103. Afterwards the state's stream must equal the copy advanced by
// exactly that one draw. The apple on (6, 3) is in another cell and stays.
TEST_F(PlayerSystemTest, EatingScoresShowsThePointsAndRemovesTheFruit) {
    stand_still();
    const Entity apple = fruit_at(5, 3, fruit_kind::apple);
    fruit_at(6, 3, fruit_kind::apple); // another cell
    RandomStream fx = state().fx_rng;
    think(system);
    EXPECT_FALSE(get<Fruit>(apple));
    EXPECT_EQ(count<Fruit>(), 1u);
    EXPECT_EQ(state().score, 10);
    EXPECT_EQ(state().round_score, 10);
    EXPECT_EQ(state().combo, 1);
    EXPECT_EQ(state().last_eaten_kind, fruit_kind::apple);
    EXPECT_EQ(texts_of_markers(), std::vector<std::string>{"10"});
    const DataId eat_sounds[] = {101, 102, 103};
    EXPECT_EQ(sounds->sounds(), std::vector<DataId>{eat_sounds[fx.int32(0, 3)]});
    EXPECT_EQ(state().fx_rng, fx);
    // With four fruit still counted, no burst is made.
    EXPECT_EQ(count<objects::burst::Burst>(), 0u);
}

TEST_F(PlayerSystemTest, FruitOnOneCellAreAllEatenWithTheComboSound) {
    stand_still();
    fruit_at(5, 3, fruit_kind::blueberry);
    // 5.25 rounds to cell 5.
    fruit_at(5.25, 3, fruit_kind::raspberry); // rounds to the same cell
    think(system);
    EXPECT_EQ(count<Fruit>(), 0u);
    EXPECT_EQ(state().combo, 2);
    EXPECT_EQ(texts_of_markers(), (std::vector<std::string>{"2", "10"}));
    // Three sounds play. The second is the combo sound at gain 0 with a raised pitch, and the
    // third uses the default properties.
    ASSERT_EQ(sounds->plays.size(), 3u);
    EXPECT_EQ(sounds->plays[1].sound, 107u);
    EXPECT_EQ(sounds->plays[1].properties.gain, 0.0f);
    EXPECT_FLOAT_EQ(sounds->plays[1].properties.pitch, 1.0577790f);
    EXPECT_EQ(sounds->plays[2].properties, orvane::default_sound_properties);
}

// fruit_count is 1, so this grape is the last fruit. The chain already holds one grape.
TEST_F(PlayerSystemTest, TheLastFruitBurstsAndGrapesGetTheirBonus) {
    stand_still();
    state().combo = 1;
    state().last_eaten_kind = fruit_kind::grapes;
    state().fruit_count = 1;
    const Entity grapes = fruit_at(5, 3, fruit_kind::grapes);
    think(system);
    EXPECT_FALSE(get<Fruit>(grapes));
    EXPECT_EQ(state().score, 230);
    EXPECT_EQ(texts_of_markers(), std::vector<std::string>{"230"});
    EXPECT_EQ(banner_texts(), std::vector<std::string>{"grape bonus"});
    EXPECT_EQ(sounds->sounds().front(), 108u); // the grape bonus first, then combo and eat
    EXPECT_EQ(sounds->sounds()[1], 107u);
    // The burst is made on the eaten fruit's cell and on the same tilemap.
    ASSERT_EQ(count<objects::burst::Burst>(), 1u);
    for (auto [owner, b] : components().store<objects::burst::Burst>()->elements()) {
        EXPECT_EQ(get<TileToken>(owner)->tile_x, 5.0);
        EXPECT_EQ(get<TileToken>(owner)->tilemap, map);
    }
}

// With three pears in the chain, eating another kind scores 210, shows the pear bonus banner and
// plays only sound 106.
TEST_F(PlayerSystemTest, ThreePearsThenAnotherKindGiveThePearBonus) {
    stand_still();
    state().combo = 3;
    state().last_eaten_kind = fruit_kind::pear;
    fruit_at(5, 3, fruit_kind::apple);
    think(system);
    EXPECT_EQ(state().score, 210);
    EXPECT_EQ(banner_texts(), std::vector<std::string>{"pear bonus"});
    EXPECT_EQ(sounds->sounds(), std::vector<DataId>{106});
}

// The lemon's −10 takes round_score from 30 to 20. The total score of 5 is floored at 0 instead of
// going to −5.
TEST_F(PlayerSystemTest, PenaltiesNeverTakeTheScoreBelowZero) {
    stand_still();
    state().score = 5;
    state().round_score = 30;
    state().combo = 4;
    state().last_eaten_kind = fruit_kind::lemon;
    fruit_at(5, 3, fruit_kind::lemon);
    think(system);
    EXPECT_EQ(state().score, 0);
    EXPECT_EQ(state().round_score, 20);
    EXPECT_EQ(texts_of_markers(), std::vector<std::string>{"-10"});
    EXPECT_EQ(sounds->sounds(), std::vector<DataId>{105}); // the penalty alone
}

// A cherry that starts a chain scores 0 and plays only sound 104.
TEST_F(PlayerSystemTest, ACherryAtAnOddChainPlaysItsOwnSound) {
    stand_still();
    fruit_at(5, 3, fruit_kind::cherry);
    think(system);
    EXPECT_EQ(state().score, 0);
    EXPECT_EQ(texts_of_markers(), std::vector<std::string>{"0"});
    EXPECT_EQ(sounds->sounds(), std::vector<DataId>{104});
}

TEST_F(PlayerSystemTest, FruitStillAppearingAreEatenToo) {
    stand_still();
    // Spawn parameter 5 is the fruit kind. Because the fruit is placed through spawn_flushed
    // instead of fruit_at, its spawn timer is still 20.
    const Entity e = spawn_flushed(ObjectKind::Fruit, 5, 3, {SpawnParam(map), SpawnParam(5)});
    EXPECT_EQ(get<Fruit>(e)->spawn_timer, 20);
    think(system);
    EXPECT_FALSE(get<Fruit>(e));
}

TEST_F(PlayerSystemTest, BetweenCentresNothingIsEaten) {
    change<TileToken>(player, [](TileToken& t) {
        t.tile_x = 5.25;
        t.tile_velocity_x = 0.125;
    });
    fruit_at(5, 3, fruit_kind::apple);
    // Starting at 5.25 and moving gives 5.375, which is 0.375 from the centre and outside the
    // 0.325 eating window.
    think(system); // 5.375: too far from the centre
    EXPECT_EQ(count<Fruit>(), 1u);
}

} // namespace
