/*
 * Checks the layout generator against the game state that GameState::generate produces.
 * make_next_layout is called the way the round director calls it: once per round, with the spawn
 * queue emptied in between. Each result is checked: the open cells stay connected, base layouts
 * come in pool order, variations change a bounded number of cells, fruit stands only on allowed
 * cells, and the queue matches the fruit. Separate tests cover generate_layout's removal of old
 * fruit, fruit placement and kind choice, the connectivity check against the breadth-first helper,
 * and the corner bits of each two-by-two block.
 */
#include "util/layout_generator.hpp"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <orvane/generic_scene.hpp>

#include "grid_support.hpp"
#include "objects/fruit.hpp"
#include "objects/tilemap.hpp"
#include "util/layouts.hpp"

namespace zandrel {
namespace {

using test_support::grid_from_rows;

GameState world(std::int32_t number) {
    // Every sound gets id 1, since no test here looks at sounds.
    return GameState::generate(number, [](std::string_view) { return DataId{1}; });
}

// The queue in the order the round director spawns it (from the end).
std::vector<std::tuple<std::uint64_t, std::uint64_t, std::int32_t>>
spawn_order(const GameState& state) {
    // Walked from the back so the result is in spawn order, with the stored kind_plus_one turned
    // back into a kind.
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::int32_t>> order;
    for (auto it = state.spawn_queue.rbegin(); it != state.spawn_queue.rend(); ++it) {
        order.emplace_back(it->x, it->y, it->kind_plus_one - 1);
    }
    return order;
}

TEST(MakeNextLayout, FirstLayoutOfWorldZeroMatchesTheWorkedExample) {
    GameState state = world(0);
    Grid grid = Grid::field();
    Grid corners = Grid::field();
    make_next_layout(state, grid, corners);

    EXPECT_EQ(grid, static_layouts()[0]);
    EXPECT_EQ(state.base_grid, static_layouts()[0]);
    EXPECT_EQ(state.last_base_index, 0u);
    EXPECT_EQ(state.base_layouts_used, 1u);
    // The first call puts pool layout 0 in place and sets the variation rounds to 2, within world
    // 0's range of 2 to 5.
    EXPECT_EQ(state.variation_rounds_left, 2);
    EXPECT_EQ(state.round_kinds, (std::array<std::int32_t, 3>{3, 4, 0}));
    EXPECT_EQ(state.pattern, FruitPattern::ByColumn);
    using Item = std::tuple<std::uint64_t, std::uint64_t, std::int32_t>;
    EXPECT_EQ(spawn_order(state), (std::vector<Item>{{17, 2, 1},
                                                     {18, 2, 2},
                                                     {17, 3, 1},
                                                     {18, 3, 2},
                                                     {7, 4, 7},
                                                     {8, 4, 0},
                                                     {9, 4, 1},
                                                     {10, 4, 2},
                                                     {11, 4, 3},
                                                     {12, 4, 4},
                                                     {13, 4, 5},
                                                     {2, 8, 2},
                                                     {2, 9, 2}}));
    // generate left gen_rng at 190 words, so this first layout drew 29.
    EXPECT_EQ(state.gen_rng.words_delivered(), 219u);
    EXPECT_EQ(state.phase, RoundPhase::NewBaseLayout);
    EXPECT_EQ(state.phase_counter, 0);
    EXPECT_EQ(state.layouts_generated, 1);
    // The fruit cells hold kind + 1 for exactly the queued cells.
    int fruit = 0;
    for (std::int32_t v : state.fruit_cells)
        fruit += v > 0;
    EXPECT_EQ(fruit, 13);
    // Kind 7 at (7, 4) is stored as 8.
    EXPECT_EQ(state.fruit_cells.at(7, 4), 8);
    EXPECT_EQ(state.previous_fruit_cells, Grid::field());
    // Corner bits of the walled top-left corner and of an open block.
    EXPECT_EQ(corners.at(0, 0), corner_bit::top_left | corner_bit::right | corner_bit::bottom);
    EXPECT_EQ(corners.at(5, 5), 0);
    EXPECT_EQ(corners.at(19, 10),
              corner_bit::right | corner_bit::bottom_right | corner_bit::bottom);
}

// A scene with no systems, to hold entities.
struct BareScene {
    // Returns no thinkers or drawers, so the scene only holds the entities the tests spawn.
    void init(orvane::GameControl&) {}
    orvane::ThinkerList thinkers() { return {}; }
    orvane::DrawerList drawers() { return {}; }
};

TEST(GenerateLayout, ChangesTheTilemapAndRemovesTheFruitOfTheLayoutBefore) {
    orvane::GenericScene<BareScene> scene;
    // Three fruit entities stand in for the fruit of the layout before.
    for (int i = 0; i < 3; ++i)
        scene.control().spawn().with(objects::fruit::Fruit{}).build();
    scene.flush();
    ASSERT_EQ(scene.entity_count(), 3u);

    GameState state = world(0);
    objects::tilemap::Tilemap tilemap;
    generate_layout(state, tilemap, scene.components(), scene.control());
    EXPECT_EQ(tilemap.grid, static_layouts()[0]);
    // This is the same walled top-left block as in the worked example, whose three corner bits
    // together make 13.
    EXPECT_EQ(tilemap.corners.at(0, 0), 13);
    EXPECT_EQ(state.spawn_queue.size(), 13u);
    EXPECT_EQ(state.phase, RoundPhase::NewBaseLayout);

    scene.flush();
    // The old fruit are gone once the scene is flushed, and the Fruit store is empty with them.
    EXPECT_EQ(scene.entity_count(), 0u);
    EXPECT_EQ(scene.components().store_mut<objects::fruit::Fruit>()->element_count(), 0u);
}

TEST(MakeNextLayout, TheFirstCallOfEveryWorldPutsTheFirstPoolLayoutInPlace) {
    // Every fifth world. The first call always takes the first pool layout, whose cell (10, 8) is
    // open.
    for (std::int32_t number = 0; number < 256; number += 5) {
        SCOPED_TRACE("world " + std::to_string(number));
        GameState state = world(number);
        Grid grid = Grid::field(), corners = Grid::field();
        make_next_layout(state, grid, corners);
        EXPECT_EQ(grid, *state.base_pool[0]);
        EXPECT_NE(grid.at(10, 8), cell_wall);
        EXPECT_GE(state.variation_rounds_left, state.variation_rounds_min);
        EXPECT_LE(state.variation_rounds_left, state.variation_rounds_max);
        EXPECT_EQ(state.phase, RoundPhase::NewBaseLayout);
    }
}

// Totals gathered over every world and layout that check_world_cycles plays.
struct CycleStats {
    int variations = 0;
    int accepted = 0;
    int base_layouts = 0;
};

// Plays many layouts of a world the way the round director calls the
// generator (the queue is spawned empty in between) and checks every layout.
void check_world_cycles(std::int32_t number, int layouts, CycleStats& stats) {
    SCOPED_TRACE("world " + std::to_string(number));
    GameState state = world(number);
    Grid grid = Grid::field(), corners = Grid::field();
    std::vector<std::uint64_t> base_order;
    for (int n = 0; n < layouts; ++n) {
        SCOPED_TRACE("layout " + std::to_string(n));
        const Grid before = grid;
        const Grid fruit_before = state.fruit_cells;
        const std::int32_t rounds_left = state.variation_rounds_left;
        // rounds_left == 0 means this call lays down a base layout; otherwise it stamps a
        // variation over the current grid.
        const bool base = rounds_left == 0;
        // A new base index is chosen on the first call and on the call made with one variation
        // round left.
        const bool picks = state.base_layouts_used == 0 || rounds_left == 1;
        const std::uint64_t last_index = state.last_base_index;
        const std::uint64_t used = state.base_layouts_used;
        // Emptied as the round director leaves it after spawning, so the size check below sees
        // only this call's fruit.
        state.spawn_queue.clear();

        make_next_layout(state, grid, corners);

        ASSERT_TRUE(test_support::open_cells_connected(grid));
        if (picks) {
            // The first six picks take indexes 0 to 5 in turn. After that, any index but the one
            // picked last is allowed.
            if (used < 6) {
                EXPECT_EQ(state.last_base_index, used);
            } else {
                EXPECT_NE(state.last_base_index, last_index);
            }
            base_order.push_back(state.last_base_index);
        }
        if (base) {
            ++stats.base_layouts;
            EXPECT_EQ(grid, state.base_grid);
            EXPECT_EQ(state.phase, RoundPhase::NewBaseLayout);
            EXPECT_GE(state.variation_rounds_left, state.variation_rounds_min);
            EXPECT_LE(state.variation_rounds_left, state.variation_rounds_max);
        } else {
            ++stats.variations;
            EXPECT_EQ(state.phase, RoundPhase::SpawningFruit);
            EXPECT_EQ(state.variation_rounds_left, rounds_left - 1);
            // changed counts cells that went from wall to non-wall or back. Any value other than
            // cell_wall counts as non-wall.
            int changed = 0;
            for (std::size_t i = 0; i < grid.size(); ++i) {
                const bool wall_now = grid.data()[i] == cell_wall;
                changed += wall_now != (before.data()[i] == cell_wall);
                if (wall_now) {
                    EXPECT_EQ(fruit_before.data()[i], 0) << "walled a cell that just held fruit";
                }
            }
            // An unchanged grid still counts as a variation but not as accepted. An accepted one
            // changes between 7 and max_changed_cells cells, which for world 0 is at most 19.
            if (grid != before) {
                ++stats.accepted;
                EXPECT_GE(changed, 7);
                EXPECT_LE(changed, state.max_changed_cells);
            }
            // Stamps never touch the outer ring.
            for (std::size_t x = 0; x < field_cols; ++x) {
                EXPECT_EQ(grid.at(x, 0), before.at(x, 0));
                EXPECT_EQ(grid.at(x, 11), before.at(x, 11));
            }
            for (std::size_t y = 0; y < field_rows; ++y) {
                EXPECT_EQ(grid.at(0, y), before.at(0, y));
                EXPECT_EQ(grid.at(20, y), before.at(20, y));
            }
        }
        // The fruit of the layout before moves to previous_fruit_cells, which is why new fruit may
        // not stand on it.
        EXPECT_EQ(state.previous_fruit_cells, fruit_before);
        EXPECT_EQ(state.phase_counter, 0);
        EXPECT_EQ(state.layouts_generated, n + 1);

        // Fruit only where it may stand; the queue matches the fruit cells and
        // spawns in row-major order.
        std::size_t fruit = 0;
        for (std::size_t y = 0; y < field_rows; ++y) {
            for (std::size_t x = 0; x < field_cols; ++x) {
                const std::int32_t v = state.fruit_cells.at(x, y);
                if (v == 0) continue;
                ++fruit;
                EXPECT_GE(v, 1);
                EXPECT_LE(v, 8);
                EXPECT_NE(grid.at(x, y), cell_wall);
                EXPECT_NE(state.base_grid.at(x, y), cell_wall);
                EXPECT_EQ(state.previous_fruit_cells.at(x, y), 0);
                // The top centre cell (10, 1) never holds fruit.
                EXPECT_FALSE(x == 10 && y == 1);
            }
        }
        EXPECT_EQ(state.spawn_queue.size(), fruit);
        const auto order = spawn_order(state);
        // Comparing (y, x) pairs strictly makes the spawn order row-major and rules out a cell
        // queued twice.
        for (std::size_t i = 1; i < order.size(); ++i) {
            EXPECT_LT(std::make_pair(std::get<1>(order[i - 1]), std::get<0>(order[i - 1])),
                      std::make_pair(std::get<1>(order[i]), std::get<0>(order[i])));
        }
        for (const QueuedFruit& item : state.spawn_queue) {
            EXPECT_EQ(state.fruit_cells.at(item.x, item.y), item.kind_plus_one);
        }

        // Recomputing from the final grid must give the same corners, so make_next_layout leaves
        // them current.
        Grid expected_corners = corners;
        compute_corners(grid, expected_corners);
        EXPECT_EQ(corners, expected_corners);
    }
    // The first six base layouts come in pool order.
    for (std::size_t i = 0; i < std::min<std::size_t>(6, base_order.size()); ++i) {
        EXPECT_EQ(base_order[i], i);
    }
}

TEST(MakeNextLayout, VariationsKeepTheFieldPlayableOverManyWorldsAndCycles) {
    CycleStats stats;
    // Worlds 0, 3, ..., 255 are 86 worlds of 60 layouts each.
    for (std::int32_t number = 0; number < 256; number += 3)
        check_world_cycles(number, 60, stats);
    // Most variations find an acceptable stamping.
    EXPECT_GT(stats.accepted, stats.variations * 3 / 4);
    // More than 516 base layouts means more than six per world on average.
    EXPECT_GT(stats.base_layouts, 86 * 6);
}

TEST(MakeNextLayout, ALayoutWithoutPlaceableCellsIsPlayedWithoutFruit) {
    GameState state = world(3);
    // Only (10, 1) is marked, and the base layout walls every other inner cell.
    Grid base(field_rows, field_cols, cell_wall);
    // Any value other than cell_wall counts as open, so 200 leaves just this cell free, and it is
    // the top centre, where fruit may not go.
    base.at(10, 1) = 200;
    state.base_grid = base;
    // With one base layout used and no variation rounds left, the call lays down a base layout,
    // and the grid is expected to equal base.
    state.base_layouts_used = 1;
    state.variation_rounds_left = 0;
    Grid grid = Grid::field(), corners = Grid::field();
    make_next_layout(state, grid, corners);
    EXPECT_TRUE(state.spawn_queue.empty());
    EXPECT_EQ(state.fruit_cells, Grid::field());
    EXPECT_EQ(grid, base);
}

TEST(MakeNextLayoutDeathTest, GridsOfAnotherSizeAreFatal) {
    GameState state = world(0);
    Grid grid(5, 5), corners(5, 5);
    // Grids must have the field's dimensions; 5 by 5 dies with this message.
    EXPECT_DEATH(make_next_layout(state, grid, corners), "Tilemap dimensions do not match!");
}

TEST(TryPlaceFruit, RefusesWallsFormerFruitAndTheTopCentre) {
    GameState state = world(0);
    Grid grid = Grid::field();
    grid.at(3, 3) = cell_wall;
    state.base_grid.at(4, 4) = cell_wall;
    state.previous_fruit_cells.at(5, 5) = 2;
    struct Case {
        std::size_t x, y;
        int placed;
    };
    // (3, 3) is walled in the grid, (4, 4) only in base_grid, (5, 5) held fruit before, and (10,
    // 1) is the top centre; each is refused. Placed fruit is stored as kind 4 plus one.
    for (const Case& c : std::vector<Case>{
             {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {10, 1, 0}, {6, 6, 1}, {10, 2, 1}, {0, 0, 1}}) {
        EXPECT_EQ(try_place_fruit(state, grid, c.x, c.y, 4), c.placed) << c.x << "," << c.y;
        EXPECT_EQ(state.fruit_cells.at(c.x, c.y), c.placed ? 5 : 0);
    }
    // A cell that holds fruit already takes the new kind and counts again.
    EXPECT_EQ(try_place_fruit(state, grid, 6, 6, 7), 1);
    EXPECT_EQ(state.fruit_cells.at(6, 6), 8);
}

TEST(FruitKindForCell, FixedPatternsFollowTheColumnOrRow) {
    GameState state = world(0);
    state.round_kinds = {5, 6, 7};
    const auto words = state.gen_rng.words_delivered();
    struct Case {
        FruitPattern pattern;
        std::size_t x, y;
        std::int32_t kind;
    };
    // Fixed patterns draw no random words, so their kind follows from the cell and round_kinds
    // alone. Each case pins the kind for one cell.
    for (const Case& c : std::vector<Case>{{FruitPattern::ByColumn, 7, 3, 7},
                                           {FruitPattern::ByColumn, 8, 3, 0},
                                           {FruitPattern::ByColumn, 10, 3, 2},
                                           {FruitPattern::ColumnPair, 3, 0, 6},
                                           {FruitPattern::ColumnTriple, 5, 0, 7},
                                           {FruitPattern::ByRow, 0, 9, 1},
                                           {FruitPattern::RowPair, 0, 4, 5}}) {
        state.pattern = c.pattern;
        EXPECT_EQ(fruit_kind_for_cell(state, c.x, c.y), c.kind);
    }
    EXPECT_EQ(state.gen_rng.words_delivered(), words) << "fixed patterns draw nothing";

    for (FruitPattern drawn : {FruitPattern::DrawnPair, FruitPattern::DrawnTriple}) {
        state.pattern = drawn;
        std::set<std::int32_t> kinds;
        // 200 draws from a drawn pattern give exactly two or three distinct kinds.
        for (int i = 0; i < 200; ++i)
            kinds.insert(fruit_kind_for_cell(state, 0, 0));
        EXPECT_EQ(kinds.size(), drawn == FruitPattern::DrawnPair ? 2u : 3u);
    }
    state.pattern = FruitPattern::FromBag;
    // FromBag always yields a kind from 0 to 7 here.
    for (int i = 0; i < 200; ++i) {
        const std::int32_t kind = fruit_kind_for_cell(state, 0, 0);
        EXPECT_GE(kind, 0);
        EXPECT_LE(kind, 7);
    }
}

TEST(OpenCellsConnected, FollowsOrthogonalStepsWithoutWrapping) {
    struct Case {
        std::string name;
        Grid grid;
        bool connected;
    };
    // Each case gives a grid and whether its non-wall cells form one region. A grid with no open
    // cells counts as connected.
    const std::vector<Case> cases = {
        {"open field", Grid(4, 6), true},
        {"all walls", Grid(3, 3, cell_wall), true},
        {"markers count as open", grid_from_rows({"#m#", "#.#", "#m#"}, {{'m', 7}}), true},
        {"walled pocket", grid_from_rows({".....", ".###.", ".#.#.", ".###.", "....."}), false},
        {"diagonal only", grid_from_rows({".#", "#."}), false},
        {"no wrap across the edge", grid_from_rows({".#.", ".#.", ".#."}), false},
        // A comb whose teeth hang down and whose back lies at the bottom: the
        // fill must turn back up into every tooth.
        {"comb turning back up", grid_from_rows({".#.#.#.", ".#.#.#.", ".#.#.#.", "......."}),
         true},
        {"spiral",
         grid_from_rows(
             {".......", "######.", ".....#.", ".###.#.", ".#...#.", ".#####.", "......."}),
         true},
        {"last cell cut off", grid_from_rows({"....", "...#", "..#."}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open_cells_connected(c.grid), c.connected) << c.name;
    }
}

TEST(OpenCellsConnected, AgreesWithABreadthFirstSearchOnRandomFields) {
    // The fixed seed means every run tests the same 4000 fields; wall density cycles from 15 to 54
    // percent.
    std::mt19937 rng(1234);
    for (int n = 0; n < 4000; ++n) {
        Grid grid = Grid::field();
        const unsigned density = 15 + n % 40;
        for (std::int32_t& v : grid)
            v = rng() % 100 < density ? cell_wall : 0;
        ASSERT_EQ(open_cells_connected(grid), test_support::open_cells_connected(grid))
            << "field " << n;
    }
}

TEST(ComputeCorners, SetsOneBitPerWalledCellOfTheBlockAndLeavesTheLastRowAndColumn) {
    Grid grid = Grid::field();
    grid.at(20, 11) = cell_wall;
    grid.at(3, 4) = cell_wall;
    Grid corners = Grid::field();
    // Each corners cell gets one bit per walled cell of the two-by-two block starting at it. The
    // wall at (3, 4) sets top_left at (3, 4), right at (2, 4), bottom_right at (2, 3) and bottom
    // at (3, 3).
    compute_corners(grid, corners);
    EXPECT_EQ(corners.at(19, 10), corner_bit::bottom_right);
    EXPECT_EQ(corners.at(3, 4), corner_bit::top_left);
    EXPECT_EQ(corners.at(2, 4), corner_bit::right);
    EXPECT_EQ(corners.at(2, 3), corner_bit::bottom_right);
    EXPECT_EQ(corners.at(3, 3), corner_bit::bottom);
    EXPECT_EQ(corners.at(20, 11), 0);
    Grid walls(field_rows, field_cols, cell_wall);
    // An all-wall field sets all four bits, 15, in every block, while the last row and column stay
    // 0.
    compute_corners(walls, corners);
    EXPECT_EQ(corners.at(19, 10), 15);
    for (std::size_t x = 0; x < field_cols; ++x)
        EXPECT_EQ(corners.at(x, 11), 0);
    for (std::size_t y = 0; y < field_rows; ++y)
        EXPECT_EQ(corners.at(20, y), 0);
}

} // namespace
} // namespace zandrel
