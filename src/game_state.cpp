/*
 * Builds a world's GameState deterministically from its world number. It seeds one random sequence
 * and splits it into a generation stream and an effects stream. It then draws the base layouts,
 * rule limits, round kinds, hues, fruit bag and stamp pool in a fixed order before resolving
 * sounds through the lookup. The order of draws on each stream fixes the content of every world,
 * so adding, removing or reordering a draw changes every later value for all worlds.
 */
#include "game_state.hpp"

#include <numeric>
#include <utility>

#include "util/layouts.hpp"
#include "util/resources.hpp"

namespace zandrel::scenetypes::gamescene {

namespace {

// Background hue choices and tile-map hues, in degrees.
constexpr std::array<float, 7> background_hues = {50, 95, 180, 200, 220, 300, 330};
constexpr std::array<float, 10> tilemap_hues = {55, 100, 120, 180, 200, 220, 260, 300, 330, 0};

// The sounds of the package "common", in the order they are looked up.
constexpr std::array<std::pair<DataId GameState::*, std::string_view>, 13> sound_files = {{
    {&GameState::eat_1_sound, "eat_1.ogg"},
    {&GameState::eat_2_sound, "eat_2.ogg"},
    {&GameState::eat_3_sound, "eat_3.ogg"},
    {&GameState::eat_odd_cherry_sound, "eat_odd_cherry.ogg"},
    {&GameState::eat_penalty_sound, "eat_penalty.ogg"},
    {&GameState::eat_bonus_sound, "eat_bonus.ogg"},
    {&GameState::combo_sound, "combo.ogg"},
    {&GameState::grape_bonus_sound, "grape_bonus.ogg"},
    {&GameState::new_layout_sound, "new_layout.ogg"},
    {&GameState::new_base_layout_sound, "new_base_layout.ogg"},
    {&GameState::tick_sound, "tick.ogg"},
    {&GameState::tock_sound, "tock.ogg"},
    {&GameState::end_sound, "end.ogg"},
}};

constexpr std::size_t base_pool_size = 6;

// Picks six of the static layouts (always keeping layout 0 first), shuffles
// them half of the time, and starts over until the first one leaves the
// start cell open.
std::vector<const Grid*> pick_base_pool(RandomStream& rng) {
    const std::vector<Grid>& layouts = static_layouts();
    std::vector<std::size_t> pool;
    for (;;) {
        pool.resize(layouts.size());
        std::iota(pool.begin(), pool.end(), std::size_t{0});
        // Indices are erased from position 1 onward, so layout 0 is never dropped while the pool
        // is trimmed to six.
        while (pool.size() > base_pool_size) {
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(rng.index(1, pool.size())));
        }
        // The shuffle happens only when this draw is at most 49. The swap loop walks i from 5 down
        // to 1 and stops before 0.
        if (rng.int32(0, 100) <= 49) {
            for (std::size_t i = base_pool_size - 1; i >= 1; --i) {
                const auto j =
                    static_cast<std::size_t>(rng.int32(0, static_cast<std::int32_t>(i + 1)));
                std::swap(pool[i], pool[j]);
            }
        }
        // When the first layout walls off the start cell, the whole pick is redone, and each retry
        // consumes more draws from the stream.
        if (layouts[pool[0]].at(start_cell_x, start_cell_y) != cell_wall) break;
    }
    std::vector<const Grid*> result;
    for (std::size_t index : pool)
        result.push_back(&layouts[index]);
    return result;
}

} // namespace

GameState GameState::generate(std::int32_t world, const SoundLookup& sounds) {
    GameState state;

    // Only the low byte of the world number seeds the world.
    std::array<std::uint8_t, 32> seed{};
    // Worlds 1 and 257 share a seed, since 257 & 0xFF is 1.
    seed[0] = static_cast<std::uint8_t>(world & 0xFF);
    seed[4] = 4;

    // Two streams over one sequence: B starts 60 words after A.
    RandomStream a(seed);
    // The first 100 words are discarded before any draw is used.
    for (int i = 0; i < 100; ++i)
        a.next32();
    // B copies A's position and then skips 60 words, so B reads the same sequence 60 words further
    // on.
    RandomStream b = a;
    for (int i = 0; i < 60; ++i)
        b.next32();

    // The number of draws the pool takes varies with retries, which shifts every later draw from
    // A.
    state.base_pool = pick_base_pool(a);

    state.variation_rounds_min = 2 + a.int32(0, 2);
    state.variation_rounds_max = state.variation_rounds_min + a.int32(0, 4);
    state.max_stamps = 1 + a.int32(0, 3);
    state.max_changed_cells = 12 + a.int32(0, 14);
    for (std::int32_t& kind : state.round_kinds)
        kind = a.int32(0, 7);

    // This one roll picks both hues: roll 0 fixes the background at 50 and also indexes
    // tilemap_hues, so the two hues are paired.
    const std::uint64_t roll = b.index(0, 10);
    if (roll == 0) {
        state.background_hue = 50.0f;
    } else if (roll <= 2) {
        state.background_hue = background_hues[b.index(1, 3)];
    } else if (roll <= 5) {
        state.background_hue = background_hues[b.index(2, 6)];
    } else {
        state.background_hue = background_hues[b.index(2, 7)];
    }
    state.tilemap_hue = tilemap_hues[roll];

    // The bag holds each kind 0 to 7 as a run of 1 plus a draw copies, in kind order. A draw of 4
    // for cherry adds five 1s.
    for (std::int32_t kind = 0; kind < 8; ++kind) {
        state.fruit_bag.insert(state.fruit_bag.end(), 1 + a.int32(0, 99), kind);
    }

    // Each stamp is kept independently, with one keep chance shared by the whole world.
    const std::int32_t keep_chance = 60 + a.int32(0, 40);
    for (const Grid& stamp : static_stamps()) {
        if (a.int32(0, 100) < keep_chance) state.stamp_pool.push_back(stamp);
    }

    // Member pointers let each sound be looked up in table order and stored into its field.
    for (const auto& [field, file_name] : sound_files)
        state.*field = sounds(file_name);

    // The streams are saved after all draws, so play continues each sequence from here.
    state.gen_rng = a;
    state.fx_rng = b;
    return state;
}

// The lambda holds game by reference, and generate uses it only during this call.
GameState GameState::generate(std::int32_t world, orvane::GameControl& game) {
    return generate(world, [&game](std::string_view file_name) {
        return load_sound(game, package, file_name);
    });
}

} // namespace zandrel::scenetypes::gamescene
