#pragma once
// The scene-wide state of a game: everything that follows from the world
// number (random streams, base layouts, rules, fruit bag, stamps, hues) and
// everything the round systems keep between ticks. It lives as the singleton
// of its store in a game scene.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <orvane/entity.hpp>
#include <orvane_datapack/data_id.hpp>

#include "components.hpp"
#include "util/grid.hpp"
#include "util/random.hpp"

namespace orvane {
struct GameControl;
}

namespace zandrel {

using orvane::datapack::DataId;

// What the round director is doing; see objects/round_director.
enum class RoundPhase : std::uint8_t {
    SpawningFruit = 0,
    GetReady = 1,
    Playing = 2,
    RoundCleared = 3,
    AwaitBaseLayout = 4,
    NewBaseLayout = 5,
    GameOver = 6,
};

// How the fruit kind of a placed cell is chosen (k0, k1, k2: the round kinds).
enum class FruitPattern : std::uint8_t {
    FromBag = 0,      // a kind drawn from the fruit bag
    DrawnPair = 1,    // k0 or k1, drawn
    DrawnTriple = 2,  // k0, k1 or k2, drawn
    ByColumn = 3,     // x mod 8
    ColumnPair = 4,   // [k0, k1][x mod 2]
    ColumnTriple = 5, // [k0, k1, k2][x mod 3]
    ByRow = 6,        // y mod 8
    RowPair = 7,      // [k0, k1][y mod 2]
};

// The cell the player starts every game on; the first base layout of a world
// leaves it open.
inline constexpr std::size_t start_cell_x = 10;
inline constexpr std::size_t start_cell_y = 8;

// A fruit still to be spawned for the current layout.
struct QueuedFruit {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::int32_t kind_plus_one = 0;

    friend bool operator==(const QueuedFruit&, const QueuedFruit&) = default;
};

// Looks up a sound of the package "common" by file name.
using SoundLookup = std::function<DataId(std::string_view file_name)>;

namespace scenetypes::gamescene {

struct GameState {
    // Layouts, fruit placement and rules draw from gen_rng; colours and sound
    // variety from fx_rng.
    RandomStream gen_rng{std::array<std::uint8_t, 32>{}};
    RandomStream fx_rng{std::array<std::uint8_t, 32>{}};
    std::uint64_t fruit_count = 0;
    orvane::Entity tilemap{};
    std::uint64_t base_layouts_used = 0;
    std::uint64_t last_base_index = 0;
    // The world's six base layouts in play order (entries of static_layouts()).
    std::vector<const Grid*> base_pool;
    std::vector<Grid> stamp_pool;
    Grid base_grid = Grid::field();
    // Fruit kind + 1 where fruit was placed for the current layout, and for
    // the layout before.
    Grid fruit_cells = Grid::field();
    Grid previous_fruit_cells = Grid::field();
    std::vector<std::int32_t> fruit_bag;
    std::vector<QueuedFruit> spawn_queue;
    DataId eat_1_sound = 0;
    DataId eat_2_sound = 0;
    DataId eat_3_sound = 0;
    DataId eat_odd_cherry_sound = 0;
    DataId eat_penalty_sound = 0;
    DataId eat_bonus_sound = 0;
    DataId combo_sound = 0;
    DataId grape_bonus_sound = 0;
    DataId new_layout_sound = 0;
    DataId new_base_layout_sound = 0;
    DataId tick_sound = 0;
    DataId tock_sound = 0;
    DataId end_sound = 0;
    std::int32_t phase_counter = 0;
    std::int32_t timer = 1800;
    std::int32_t score = 0;
    std::int32_t round_score = 0;
    std::int32_t layouts_generated = 0;
    std::int32_t combo = 0;
    std::int32_t variation_rounds_left = 0;
    std::int32_t variation_rounds_min = 0;
    std::int32_t variation_rounds_max = 0;
    std::int32_t max_stamps = 0;
    std::int32_t max_changed_cells = 0;
    std::array<std::int32_t, 3> round_kinds{};
    FruitPattern pattern = FruitPattern::FromBag;
    float background_hue = 0.0f;
    float tilemap_hue = 0.0f;
    RoundPhase phase = RoundPhase::RoundCleared;
    std::uint8_t last_eaten_kind = fruit_kind::none;

    // The world of a world number; only its low 8 bits count. Sounds are
    // looked up through `sounds`.
    static GameState generate(std::int32_t world, const SoundLookup& sounds);
    // The same with the sounds of the game's package; a sound that cannot be
    // loaded is fatal.
    static GameState generate(std::int32_t world, orvane::GameControl& game);

    friend bool operator==(const GameState&, const GameState&) = default;
};

} // namespace scenetypes::gamescene

using scenetypes::gamescene::GameState;

} // namespace zandrel
