/*
 * Drives RoundDirector tick by tick inside a game scene fixture and checks the round cycle: the
 * phase timeline and its waits, fruit spawning from the queue, the play clock and its last-second
 * sounds, clears with their time bonus, game over, cancelling to the title, and the layout cycle
 * over many rounds. The fixture's start writes the world number into the game's global data before
 * starting the director. Its tick records each think's entry phase and counter beside the
 * resulting phase, fruit count and timer, so a test can rebuild when each change happened. Tests
 * often write GameState fields directly to put the director into a phase before ticking.
 */
#include "objects/round_director.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.hpp"
#include "objects/banner.hpp"
#include "objects/fruit.hpp"
#include "objects/player.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"
#include "scenetypes/titlescene.hpp"
#include "util/layouts.hpp"

namespace zandrel {
namespace {

using objects::banner::Banner;
using objects::fruit::Fruit;
using objects::round_director::RoundDirector;
using objects::tilemap::Tilemap;
using objects::tiletoken::TileToken;

// What one tick saw on entry and left behind.
struct TickRecord {
    RoundPhase entry_phase;
    // The phase counter before the think; on a record whose phase differs from entry_phase, it is
    // the count at which the old phase ended.
    std::int32_t entry_counter;
    RoundPhase phase;
    // The Fruit store's count after the think, as count<Fruit>() returns it in tick.
    std::size_t fruit;
    std::int32_t timer;
};

// Each test gets a fresh scene, a fresh director and an empty tick log.
struct RoundDirectorTest : testing::GameSceneFixture {
    RoundDirector director;
    // One record per tick call; phase_runs reads the whole log, and tests clear or pop it to
    // measure one stretch.
    std::vector<TickRecord> ticks;

    void start(std::int32_t world = 0) {
        // The world number goes into global data before start, which reads it to build the state
        // and the world banner.
        game->global_data<std::int32_t>() = world;
        director.start(components(), control(), *game);
        scene.flush();
    }

    // The director's think and its flush, then the compaction of the Fruit
    // store that a later system of the scene does every tick.
    void tick() {
        const RoundPhase entry_phase = state().phase;
        const std::int32_t entry_counter = state().phase_counter;
        think(director);
        const std::size_t fruit = count<Fruit>();
        ticks.push_back({entry_phase, entry_counter, state().phase, fruit, state().timer});
    }
    void tick_until(RoundPhase phase, int limit = 10000) {
        // The limit keeps a phase that is never reached from looping forever; 10000 is far above
        // the 31 + 61 + 61 + 27 + 21 + 1 = 202 ticks of the first round.
        for (int i = 0; i < limit && state().phase != phase; ++i)
            tick();
        ASSERT_EQ(state().phase, phase);
    }

    // Removes every fruit, as eating them all would.
    void eat_everything() {
        // Owners are collected inside the block, so the store handle is gone before any entity is
        // removed and the removals are flushed.
        std::vector<Entity> owners;
        {
            auto fruit = components().store_mut<Fruit>();
            for (auto element : fruit->elements_mut())
                owners.push_back(element.owner);
        }
        for (Entity e : owners)
            control().remove_entity(e);
        scene.flush();
    }

    // Puts the game into Playing with one fruit on the field.
    void play_with_one_fruit(std::int32_t timer) {
        // A kind 1 fruit on tile (3, 3) of the game's own tilemap, flushed so it is counted on the
        // next think.
        spawn_flushed(ObjectKind::Fruit, 3, 3, {SpawnParam(state().tilemap), SpawnParam(1)});
        state().phase = RoundPhase::Playing;
        state().phase_counter = 5;
        state().timer = timer;
    }

    // Texts come in store order; tests count them beforehand and compare only the tail that a tick
    // added.
    std::vector<std::string> banner_texts() {
        std::vector<std::string> texts;
        auto banners = components().store_mut<Banner>();
        for (auto element : banners->elements_mut())
            texts.push_back(element.component.text);
        return texts;
    }

    // How many times the sound appears in everything played since the last clear of the player's
    // log.
    std::size_t plays_of(DataId sound) const {
        const auto played = sounds->sounds();
        return static_cast<std::size_t>(std::count(played.begin(), played.end(), sound));
    }

    // (phase, number of ticks that ended in it), in order.
    std::vector<std::pair<RoundPhase, int>> phase_runs() const {
        std::vector<std::pair<RoundPhase, int>> runs;
        for (const TickRecord& t : ticks) {
            // A new run starts whenever the phase changes; for example RoundCleared, RoundCleared,
            // AwaitBaseLayout gives {(RoundCleared, 2), (AwaitBaseLayout, 1)}.
            if (runs.empty() || runs.back().first != t.phase) runs.emplace_back(t.phase, 0);
            ++runs.back().second;
        }
        return runs;
    }
};

TEST_F(RoundDirectorTest, StartSetsUpTheWorldTheTilemapThePlayerAndTheWorldBanner) {
    start(42);
    const GameState& s = state();
    // Start puts the director at the start of RoundCleared with counter 0 and no variations
    // pending, so the first round goes through a new base layout.
    EXPECT_EQ(s.phase, RoundPhase::RoundCleared);
    EXPECT_EQ(s.phase_counter, 0);
    EXPECT_EQ(s.variation_rounds_left, 0);
    // The pool must equal one generated afresh for world 42, so generation depends only on the
    // world and the game.
    EXPECT_EQ(s.base_pool, GameState::generate(42, *game).base_pool);

    auto tilemaps = components().store_mut<Tilemap>();
    ASSERT_EQ(tilemaps->element_count(), 1u);
    EXPECT_EQ(tilemaps->elements_mut()[0].owner, s.tilemap);
    EXPECT_EQ(tilemaps->elements_mut()[0].component.grid, Grid::field());
    // The store handle is released before get reads components again.
    tilemaps.release();

    auto players = components().store_mut<objects::player::Player>();
    ASSERT_EQ(players->element_count(), 1u);
    const Entity player = players->elements_mut()[0].owner;
    players.release();
    const auto token = get<TileToken>(player);
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->tile_x, 10.0);
    EXPECT_EQ(token->tile_y, 8.0);
    EXPECT_EQ(token->tilemap, s.tilemap);

    EXPECT_EQ(banner_texts(), std::vector<std::string>{"world 42"});
}

TEST_F(RoundDirectorTest, StartKeepsAGameStateThatIsThereAlready) {
    // A state for world 9 with a nonzero score is stored before start, which must keep it rather
    // than generate one for world 0.
    GameState existing = GameState::generate(9, *game);
    existing.score = 77;
    components().store_mut<GameState>()->set_singleton(existing);
    start(0);
    EXPECT_EQ(state().score, 77);
    EXPECT_EQ(state().base_pool, existing.base_pool);
}

TEST_F(RoundDirectorTest, TheFirstRoundFollowsTheTimeline) {
    start(0);
    // tick_until stops on the first tick that ends in Playing, so the log ends with exactly one
    // Playing record.
    tick_until(RoundPhase::Playing);
    using Runs = std::vector<std::pair<RoundPhase, int>>;
    // World 0 queues 13 fruit for its first layout.
    EXPECT_EQ(phase_runs(), (Runs{{RoundPhase::RoundCleared, 31},
                                  {RoundPhase::AwaitBaseLayout, 61},
                                  {RoundPhase::NewBaseLayout, 61},
                                  {RoundPhase::SpawningFruit, 27},
                                  {RoundPhase::GetReady, 21},
                                  {RoundPhase::Playing, 1}}));

    // The clock runs only in Playing, from the tick after the change on.
    for (const TickRecord& t : ticks)
        EXPECT_EQ(t.timer, 1800);
    // The tick after entering Playing is the first to run the clock, so 1800 becomes 1799; popping
    // its record leaves only the timeline for the checks below.
    tick();
    EXPECT_EQ(state().timer, 1799);
    ticks.pop_back();

    // Fruit appear at the counts 2, 4, ..., 26; the think at 27 finds the
    // queue empty.
    std::vector<std::int32_t> spawn_counts;
    // Holds the last fruit count seen; each rise must be by one on a SpawningFruit think, and that
    // think's entry counter is when the fruit appeared.
    std::size_t fruit = 0;
    for (const TickRecord& t : ticks) {
        if (t.fruit != fruit) {
            EXPECT_EQ(t.entry_phase, RoundPhase::SpawningFruit);
            EXPECT_EQ(t.fruit, fruit + 1);
            spawn_counts.push_back(t.entry_counter);
            fruit = t.fruit;
        }
        if (t.entry_phase == RoundPhase::SpawningFruit && t.phase == RoundPhase::GetReady) {
            // One count past the thirteenth spawn at 26, so 13 fruit take 27 SpawningFruit ticks.
            EXPECT_EQ(t.entry_counter, 27);
        }
    }
    std::vector<std::int32_t> expected_counts;
    // 2, 4, ..., 26 gives 13 counts, one per queued fruit.
    for (std::int32_t c = 2; c <= 26; c += 2)
        expected_counts.push_back(c);
    EXPECT_EQ(spawn_counts, expected_counts);

    // They appear row by row from the top left, with their kinds.
    std::vector<std::tuple<double, double, int>> spawned;
    {
        auto fruits = components().store_mut<Fruit>();
        auto tokens = components().store<TileToken>();
        for (auto element : fruits->elements_mut()) {
            const TileToken* token = tokens->lookup(element.owner);
            ASSERT_NE(token, nullptr);
            EXPECT_EQ(token->tilemap, state().tilemap);
            spawned.emplace_back(token->tile_x, token->tile_y, element.component.kind);
        }
    }
    EXPECT_EQ(spawned.size(), 13u);
    // The first and last in store order: kind 1 on tile (17, 2) and kind 2 on tile (2, 9).
    EXPECT_EQ(spawned.front(), std::make_tuple(17.0, 2.0, 1));
    EXPECT_EQ(spawned.back(), std::make_tuple(2.0, 9.0, 2));
    EXPECT_TRUE(state().spawn_queue.empty());

    // The tile map shows the first base layout; its sound played once, on
    // the first tick after it was put in place.
    {
        auto tilemaps = components().store_mut<Tilemap>();
        EXPECT_EQ(tilemaps->elements_mut()[0].component.grid, static_layouts()[0]);
    }
    EXPECT_EQ(plays_of(state().new_base_layout_sound), 1u);
    // No other sound played in the whole first round.
    EXPECT_EQ(sounds->plays.size(), 1u);
}

TEST_F(RoundDirectorTest, ClearingTheFieldShowsOneTickLaterAndLeadsToAVariation) {
    start(0);
    tick_until(RoundPhase::Playing);
    const std::int32_t timer = state().timer;
    eat_everything();
    tick(); // the store still counts the fruit eaten this tick
    EXPECT_EQ(state().phase, RoundPhase::Playing);
    // Still 13 on the first tick after the removal, so the clear is found on the next tick; by
    // then the clock ran on both Playing ticks, hence timer - 2.
    EXPECT_EQ(state().fruit_count, 13u);
    tick();
    EXPECT_EQ(state().phase, RoundPhase::RoundCleared);
    EXPECT_EQ(state().fruit_count, 0u);
    EXPECT_EQ(state().timer, timer - 2);
    // A clear plays the new-layout sound once.
    EXPECT_EQ(plays_of(state().new_layout_sound), 1u);

    // With variations to come, the next layout follows after 61 ticks.
    ASSERT_EQ(state().variation_rounds_left, 2);
    // The log is emptied so its size counts the ticks from the clear to the next spawning.
    ticks.clear();
    tick_until(RoundPhase::SpawningFruit);
    EXPECT_EQ(ticks.size(), 61u);
    EXPECT_EQ(state().variation_rounds_left, 1);
    // Two layouts so far, the base layout and this variation, and the variations still owed
    // dropped from 2 to 1.
    EXPECT_EQ(state().layouts_generated, 2);
    EXPECT_FALSE(state().spawn_queue.empty());
}

TEST_F(RoundDirectorTest, ClearingAwardsTheTimeBonus) {
    struct Case {
        std::int32_t round_score, layouts_generated, timer_before, bonus;
        std::vector<std::string> banners;
    };
    // The timer first loses its tick and then gains the bonus, shown at 60 ticks a second: 210 as
    // 3.5s, 900 as 15.0s, 80 as 1.3s. A zero bonus adds no banner.
    const std::vector<Case> cases = {
        {250, 4, 500, 210, {"time bonus 3.5s"}},
        {1000, 1, 500, 900, {"time bonus 15.0s"}},
        {20, 5, 500, 0, {}},
        {10, 1, 500, 0, {}},
        // Cleared on the tick the clock reaches 0: a clear, not a game over.
        {100, 2, 1, 80, {"time bonus 1.3s"}},
    };
    start(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round_score);
        const std::size_t banners_before = banner_texts().size();
        // Playing with the field already empty.
        state().phase = RoundPhase::Playing;
        state().round_score = c.round_score;
        state().layouts_generated = c.layouts_generated;
        state().timer = c.timer_before;
        tick();
        EXPECT_EQ(state().phase, RoundPhase::RoundCleared);
        // For the first case, 500 - 1 + 210 = 709.
        EXPECT_EQ(state().timer, c.timer_before - 1 + c.bonus);
        // The round score is reset for the next round on every clear.
        EXPECT_EQ(state().round_score, 0);
        std::vector<std::string> texts = banner_texts();
        // Drops the banners left by earlier cases and by start, leaving only this clear's banner.
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(banners_before));
        EXPECT_EQ(texts, c.banners);
    }
}

TEST_F(RoundDirectorTest, TheLastTenSecondsTickAndTock) {
    start(0);
    struct Case {
        std::int32_t timer_before;
        int sound; // 0 none, 1 tick, 2 tock
    };
    for (const Case& c : std::vector<Case>{
             {601, 1}, {541, 2}, {61, 2}, {121, 1}, {602, 0}, {1, 0}, {661, 0}, {600, 0}}) {
        SCOPED_TRACE(c.timer_before);
        // Each case starts from an empty field, so only the one fruit placed below is on it and
        // the tick cannot clear the round.
        eat_everything();
        // Called for the same step tick takes after each think, so the removal is settled before
        // the new fruit is spawned.
        count<Fruit>();
        play_with_one_fruit(c.timer_before);
        // Only the sounds of the tick under test are compared.
        sounds->plays.clear();
        tick();
        const std::vector<DataId> expected = c.sound == 0 ? std::vector<DataId>{}
                                             : c.sound == 1
                                                 ? std::vector<DataId>{state().tick_sound}
                                                 : std::vector<DataId>{state().tock_sound};
        EXPECT_EQ(sounds->sounds(), expected);
        EXPECT_EQ(state().timer, c.timer_before - 1);
    }
}

TEST_F(RoundDirectorTest, GameOverPlaysTheEndOnceAndShowsTheContinueBanner) {
    start(0);
    // One tick left and a fruit still on the field, so the next tick runs the clock to 0 and the
    // game is lost.
    play_with_one_fruit(1);
    const std::size_t banners_before = banner_texts().size();
    tick();
    EXPECT_EQ(state().phase, RoundPhase::GameOver);
    EXPECT_EQ(state().timer, 0);
    // The log is cleared after the tick that ended the game, so the end sound checked below plays
    // in one of the 400 ticks after it.
    sounds->plays.clear();
    std::vector<std::int32_t> banner_counts;
    // The phase counter at entry marks when each new banner came; the phase never leaves GameOver
    // without input.
    for (int i = 0; i < 400; ++i) {
        const std::int32_t entry = state().phase_counter;
        const std::size_t before = banner_texts().size();
        tick();
        if (banner_texts().size() != before) banner_counts.push_back(entry);
        ASSERT_EQ(state().phase, RoundPhase::GameOver);
    }
    EXPECT_EQ(sounds->sounds(), std::vector<DataId>{state().end_sound});
    // Three banners, 120 ticks apart; the third is the continue banner, and the end sound plays
    // only once.
    EXPECT_EQ(banner_counts, (std::vector<std::int32_t>{120, 240, 360}));
    const auto texts = banner_texts();
    EXPECT_EQ(texts.size(), banners_before + 3);
    EXPECT_EQ(texts.back(), "esc to continue");
    EXPECT_EQ(state().timer, 0);
}

TEST_F(RoundDirectorTest, CancelGoesBackToTheTitleFromEveryPhase) {
    start(17);
    // Cancel is bound to the escape source for this test only.
    game->input.add_binding("cancel", "escape");
    for (RoundPhase phase : {RoundPhase::SpawningFruit, RoundPhase::GetReady, RoundPhase::Playing,
                             RoundPhase::RoundCleared, RoundPhase::AwaitBaseLayout,
                             RoundPhase::NewBaseLayout, RoundPhase::GameOver}) {
        SCOPED_TRACE(static_cast<int>(phase));
        // Both request flags are reset for each phase, so each check sees only this phase's tick.
        game->next_scene.reset();
        game->scene_change_requested = false;
        state().phase = phase;
        // A nonzero counter, so the cancel is not the first tick of the phase.
        state().phase_counter = 3;
        game->input.set_source_held("escape", true);
        game->input.update_actions();
        tick();
        EXPECT_TRUE(game->scene_change_requested);
        EXPECT_NE(dynamic_cast<orvane::GenericScene<TitleScene>*>(game->next_scene.get()), nullptr);
        // Held on: no second request.
        game->next_scene.reset();
        game->scene_change_requested = false;
        // The source is still held, so the cancel action is not newly pressed and the tick asks
        // for no scene change.
        game->input.update_actions();
        tick();
        EXPECT_FALSE(game->scene_change_requested);
        // Released here so the next phase sees a fresh press.
        game->input.set_source_held("escape", false);
        game->input.update_actions();
    }
    // Going back to the title leaves the chosen world in global data.
    EXPECT_EQ(game->global_data<std::int32_t>(), 17);
}

TEST_F(RoundDirectorTest, AnEmptyQueueEndsTheSpawningOnItsFirstThink) {
    start(0);
    state().phase = RoundPhase::SpawningFruit;
    // Start spawns no fruit and queues none, so the queue is empty here.
    state().phase_counter = 0;
    tick();
    EXPECT_EQ(state().phase, RoundPhase::GetReady);
    // The changing think leaves the new phase's counter at 1.
    EXPECT_EQ(state().phase_counter, 1);
}

TEST_F(RoundDirectorTest, WithoutATilemapTheLayoutPhasesWait) {
    start(0);
    // Removing the map entity and flushing leaves the state pointing at an entity with no Tilemap.
    control().remove_entity(state().tilemap);
    scene.flush();
    state().variation_rounds_left = 2;
    // Two variations owed and a counter past the 61-tick wait, so only the missing tilemap holds
    // RoundCleared; its counter still advances.
    state().phase_counter = 100;
    tick();
    EXPECT_EQ(state().phase, RoundPhase::RoundCleared);
    EXPECT_EQ(state().phase_counter, 101);
    state().phase = RoundPhase::AwaitBaseLayout;
    tick();
    EXPECT_EQ(state().phase, RoundPhase::AwaitBaseLayout);
    // Without a tilemap no layout is generated and the phase stays put.
    EXPECT_EQ(state().layouts_generated, 0);
}

// Many layouts in a row, each cleared as soon as play starts: the phases
// follow the cycle of base layouts and variations, with their waits.
TEST_F(RoundDirectorTest, AGameCyclesThroughBaseLayoutsAndVariations) {
    start(5);
    int base_layouts = 0, variations = 0;
    // At most 30000 ticks; the loop ends once eight base layouts have been placed.
    for (int n = 0; n < 30000 && base_layouts < 8; ++n) {
        // Clearing on every Playing tick keeps the game from ever ending by time.
        if (state().phase == RoundPhase::Playing) eat_everything();
        const RoundPhase before = state().phase;
        const std::int32_t rounds_left = state().variation_rounds_left;
        tick();
        const RoundPhase after = state().phase;
        if (before == after) continue;
        // The entry counter of the changing tick is how long the old phase lasted.
        const std::int32_t waited = ticks.back().entry_counter;
        switch (before) {
        case RoundPhase::SpawningFruit:
            EXPECT_EQ(after, RoundPhase::GetReady);
            // Fruit appear on even counts and the empty queue is found on the next one, so k fruit
            // give 2k + 1, for example 27 for 13.
            EXPECT_EQ(waited % 2, 1);
            break;
        case RoundPhase::GetReady:
            EXPECT_EQ(after, RoundPhase::Playing);
            EXPECT_EQ(waited, 21);
            break;
        case RoundPhase::Playing: EXPECT_EQ(after, RoundPhase::RoundCleared); break;
        case RoundPhase::RoundCleared:
            // rounds_left was read before the tick, so it tells whether the clear led to a
            // variation or to a new base layout.
            if (rounds_left != 0) {
                EXPECT_EQ(after, RoundPhase::SpawningFruit);
                EXPECT_EQ(waited, 61);
                ++variations;
            } else {
                EXPECT_EQ(after, RoundPhase::AwaitBaseLayout);
                EXPECT_EQ(waited, 31);
            }
            break;
        case RoundPhase::AwaitBaseLayout:
            EXPECT_EQ(after, RoundPhase::NewBaseLayout);
            EXPECT_EQ(waited, 61);
            ++base_layouts;
            break;
        case RoundPhase::NewBaseLayout:
            EXPECT_EQ(after, RoundPhase::SpawningFruit);
            EXPECT_EQ(waited, 61);
            break;
        case RoundPhase::GameOver: ADD_FAILURE() << "game over"; break;
        }
    }
    EXPECT_EQ(base_layouts, 8);
    // Eight base layouts leave seven stretches between them, each with at least
    // variation_rounds_min variations.
    EXPECT_GE(variations, 7 * state().variation_rounds_min);
    tick(); // the eighth base layout's sound comes on the next tick
    EXPECT_EQ(plays_of(state().new_base_layout_sound), 8u);
}

using RoundDirectorDeathTest = RoundDirectorTest;

TEST_F(RoundDirectorDeathTest, ThinkingWithoutAGameStateIsFatal) {
    // Think on a scene where start never ran aborts with this message.
    EXPECT_DEATH(director.think(components(), control(), *game), "GameState not created!");
}

} // namespace
} // namespace zandrel
