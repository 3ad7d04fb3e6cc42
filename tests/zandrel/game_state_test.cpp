/*
 * Checks GameState::generate, which builds a world's state from a world number and a sound lookup.
 * Worlds 0 and 1 are pinned to exact values. Worlds whose numbers share a low byte are shown
 * equal. The starting fields and the order of sound requests are checked, and all 256 worlds are
 * checked against value ranges. The helpers turn the generated pools back into indexes of the
 * static layout and stamp tables and tally the fruit bag by kind, so the expectations can be
 * written as plain numbers.
 */
#include "game_state.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <orvane_core/type_id.hpp>

#include "util/layouts.hpp"

namespace zandrel {
namespace {

// Hands out ids 1, 2, ... and remembers the names asked for.
struct RecordingSounds {
    // Names in the order the lookup was called. The id handed out for a name is its position plus
    // one, so the first request gets 1.
    std::vector<std::string> names;
    SoundLookup lookup() {
        // The lambda captures this, so the recorder must stay alive while the lookup is called.
        return [this](std::string_view name) {
            names.emplace_back(name);
            return static_cast<DataId>(names.size());
        };
    }
};

GameState world(std::int32_t number) {
    RecordingSounds sounds;
    return GameState::generate(number, sounds.lookup());
}

// base_pool holds pointers into static_layouts(), so subtracting the array's start gives each
// layout's index, in pool order. A pointer to the third layout yields 2.
std::vector<std::size_t> pool_indexes(const GameState& state) {
    std::vector<std::size_t> indexes;
    for (const Grid* layout : state.base_pool) {
        indexes.push_back(static_cast<std::size_t>(layout - static_layouts().data()));
    }
    return indexes;
}

// Matches the pool against the stamp table in one forward pass. It succeeds only if the pool is
// the table with some entries dropped and the rest in table order. For a pool {stamp 1, stamp 3}:
// s = 1 matches and moves next to 1, then s = 3 matches and moves it to 2, giving {1, 3}. Any pool
// entry left unmatched fails the expectation below.
std::vector<std::size_t> kept_stamps(const GameState& state) {
    std::vector<std::size_t> kept;
    std::size_t next = 0;
    for (std::size_t s = 0; s < static_stamp_count && next < state.stamp_pool.size(); ++s) {
        if (state.stamp_pool[next] == static_stamps()[s]) {
            kept.push_back(s);
            ++next;
        }
    }
    EXPECT_EQ(next, state.stamp_pool.size()) << "stamp pool is not a subsequence of the stamps";
    return kept;
}

// Eight counters, one per kind. at() throws for a kind outside 0 to 7, which fails the test.
std::vector<int> bag_counts(const GameState& state) {
    std::vector<int> counts(8, 0);
    for (std::int32_t kind : state.fruit_bag)
        ++counts.at(static_cast<std::size_t>(kind));
    // The bag holds the kinds in order.
    EXPECT_TRUE(std::is_sorted(state.fruit_bag.begin(), state.fruit_bag.end()));
    return counts;
}

TEST(GameStateGenerate, WorldZeroMatchesTheWorkedExample) {
    const GameState state = world(0);
    EXPECT_EQ(pool_indexes(state), (std::vector<std::size_t>{0, 8, 10, 14, 17, 18}));
    EXPECT_EQ(state.variation_rounds_min, 2);
    EXPECT_EQ(state.variation_rounds_max, 5);
    EXPECT_EQ(state.max_stamps, 2);
    EXPECT_EQ(state.max_changed_cells, 19);
    EXPECT_EQ(state.background_hue, 220.0f);
    EXPECT_EQ(state.tilemap_hue, 220.0f);
    EXPECT_EQ(bag_counts(state), (std::vector<int>{52, 8, 11, 86, 41, 24, 14, 86}));
    EXPECT_EQ(kept_stamps(state),
              (std::vector<std::size_t>{1, 2, 3, 4, 5, 7, 8, 9, 12, 14, 15, 16, 18, 19, 24, 26}));
    // These counts pin the number of draws each stream made during generation, so any added or
    // reordered draw shows up here.
    EXPECT_EQ(state.gen_rng.words_delivered(), 190u);
    EXPECT_EQ(state.fx_rng.words_delivered(), 172u);
}

TEST(GameStateGenerate, WorldOneMatchesTheWorkedExample) {
    const GameState state = world(1);
    EXPECT_EQ(pool_indexes(state), (std::vector<std::size_t>{0, 1, 4, 5, 6, 18}));
    EXPECT_EQ(state.variation_rounds_min, 2);
    EXPECT_EQ(state.variation_rounds_max, 2);
    EXPECT_EQ(state.max_stamps, 2);
    EXPECT_EQ(state.max_changed_cells, 12);
    EXPECT_EQ(state.background_hue, 50.0f);
    EXPECT_EQ(state.tilemap_hue, 55.0f);
    std::vector<std::size_t> all_but_24;
    for (std::size_t s = 0; s < static_stamp_count; ++s)
        if (s != 24) all_but_24.push_back(s);
    EXPECT_EQ(kept_stamps(state), all_but_24);
}

TEST(GameStateGenerate, OnlyTheLowByteOfTheWorldNumberCounts) {
    EXPECT_EQ(world(0), world(256));
    EXPECT_EQ(world(7), world(263));
    EXPECT_EQ(world(42), world(42 + 256 * 390624)); // 99999786
    // Differing low bytes give differing worlds, so the equalities above are not met by every
    // pair.
    EXPECT_NE(world(0), world(1));
}

TEST(GameStateGenerate, StartsEveryWorldInTheSameState) {
    EXPECT_EQ(orvane::type_name<GameState>(), "zandrel::scenetypes::gamescene::GameState");
    RecordingSounds sounds;
    const GameState state = GameState::generate(5, sounds.lookup());
    // generate asks for the sounds in this fixed order. Since the recorder hands out ids by call
    // order, the loop below checks that each field got the id of its own name.
    EXPECT_EQ(sounds.names,
              (std::vector<std::string>{"eat_1.ogg", "eat_2.ogg", "eat_3.ogg", "eat_odd_cherry.ogg",
                                        "eat_penalty.ogg", "eat_bonus.ogg", "combo.ogg",
                                        "grape_bonus.ogg", "new_layout.ogg", "new_base_layout.ogg",
                                        "tick.ogg", "tock.ogg", "end.ogg"}));
    const std::vector<DataId> ids = {state.eat_1_sound,       state.eat_2_sound,
                                     state.eat_3_sound,       state.eat_odd_cherry_sound,
                                     state.eat_penalty_sound, state.eat_bonus_sound,
                                     state.combo_sound,       state.grape_bonus_sound,
                                     state.new_layout_sound,  state.new_base_layout_sound,
                                     state.tick_sound,        state.tock_sound,
                                     state.end_sound};
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], i + 1);

    EXPECT_EQ(state.fruit_count, 0u);
    EXPECT_EQ(state.tilemap, orvane::Entity{});
    EXPECT_EQ(state.base_layouts_used, 0u);
    EXPECT_EQ(state.last_base_index, 0u);
    EXPECT_EQ(state.base_grid, Grid::field());
    EXPECT_EQ(state.fruit_cells, Grid::field());
    EXPECT_EQ(state.previous_fruit_cells, Grid::field());
    EXPECT_TRUE(state.spawn_queue.empty());
    EXPECT_EQ(state.phase_counter, 0);
    EXPECT_EQ(state.timer, 1800);
    EXPECT_EQ(state.score, 0);
    EXPECT_EQ(state.round_score, 0);
    EXPECT_EQ(state.layouts_generated, 0);
    EXPECT_EQ(state.combo, 0);
    EXPECT_EQ(state.variation_rounds_left, 0);
    EXPECT_EQ(state.pattern, FruitPattern::FromBag);
    EXPECT_EQ(state.phase, RoundPhase::RoundCleared);
    // 8 lies outside the kinds 0 to 7 that the fruit bag holds.
    EXPECT_EQ(state.last_eaten_kind, 8);
}

// Properties that hold in every one of the 256 worlds.
TEST(GameStateGenerate, EveryWorldKeepsItsRanges) {
    // Only the low byte counts, so these 256 numbers cover every distinct world.
    for (std::int32_t number = 0; number < 256; ++number) {
        SCOPED_TRACE("world " + std::to_string(number));
        const GameState state = world(number);
        ASSERT_EQ(state.base_pool.size(), 6u);
        EXPECT_NE(state.base_pool[0]->at(10, 8), cell_wall);
        auto pool = pool_indexes(state);
        std::sort(pool.begin(), pool.end());
        // After sorting, adjacent_find finding nothing means no layout is in the pool twice. The
        // binary search then checks that layout 0 is present.
        EXPECT_EQ(std::adjacent_find(pool.begin(), pool.end()), pool.end());
        EXPECT_TRUE(std::binary_search(pool.begin(), pool.end(), 0u));

        EXPECT_GE(state.variation_rounds_min, 2);
        EXPECT_LE(state.variation_rounds_min, 3);
        EXPECT_GE(state.variation_rounds_max, state.variation_rounds_min);
        EXPECT_LE(state.variation_rounds_max, state.variation_rounds_min + 3);
        EXPECT_GE(state.max_stamps, 1);
        EXPECT_LE(state.max_stamps, 3);
        EXPECT_GE(state.max_changed_cells, 12);
        EXPECT_LE(state.max_changed_cells, 25);
        for (int kind : bag_counts(state)) {
            EXPECT_GE(kind, 1);
            EXPECT_LE(kind, 99);
        }
        EXPECT_FALSE(state.stamp_pool.empty());
        // Called only for the subsequence expectation inside it.
        kept_stamps(state);

        // One roll picks the tile-map hue and the background's choices.
        const std::vector<float> tilemap_hues = {55, 100, 120, 180, 200, 220, 260, 300, 330, 0};
        // The roll is the tile-map hue's position in this list. A hue not in the list gives 10 and
        // stops this world.
        const auto roll = std::find(tilemap_hues.begin(), tilemap_hues.end(), state.tilemap_hue) -
                          tilemap_hues.begin();
        ASSERT_LT(roll, 10);
        // Each roll allows its own background hues. World 0 has tile-map hue 220, which is roll 5,
        // so its background 220 must be among 180, 200, 220 and 300. World 1 has 55, roll 0, so
        // only 50 is allowed.
        const std::vector<float> choices = roll == 0   ? std::vector<float>{50}
                                           : roll <= 2 ? std::vector<float>{95, 180}
                                           : roll <= 5
                                               ? std::vector<float>{180, 200, 220, 300}
                                               : std::vector<float>{180, 200, 220, 300, 330};
        EXPECT_NE(std::find(choices.begin(), choices.end(), state.background_hue), choices.end())
            << "roll " << roll << " background " << state.background_hue;

        // fx_rng runs 60 words ahead of gen_rng on the same sequence: its
        // words past the hue draws are gen_rng's words past the same count.
        RandomStream gen = state.gen_rng;
        // These are copies, so the state's streams are not advanced. The stream that is behind is
        // run forward until both have delivered the same count; for world 0 that moves fx from 172
        // to 190 words.
        RandomStream fx = state.fx_rng;
        while (gen.words_delivered() < fx.words_delivered())
            gen.next32();
        while (fx.words_delivered() < gen.words_delivered())
            fx.next32();
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(gen.next32(), fx.next32());
    }
}

} // namespace
} // namespace zandrel
