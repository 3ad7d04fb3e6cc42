#pragma once
// The layout generator: puts the world's next base layout in place or varies
// the current field with stamps, then chooses the layout's fruit kinds and
// placement pattern, places the fruit on marked cells, queues them for
// spawning and recomputes the wall-corner bits the tile map is drawn with.
// Every random value comes from the GameState's gen_rng, in a fixed order.

#include <cstddef>
#include <cstdint>

#include "game_state.hpp"
#include "util/grid.hpp"

namespace orvane {
class SceneComponents;
class SceneControl;
} // namespace orvane

namespace zandrel {

namespace objects::tilemap {
struct Tilemap;
}

// Corner bits of the 2 x 2 block whose top-left cell is (x, y).
namespace corner_bit {
inline constexpr std::int32_t right = 1;        // (x + 1, y) is a wall
inline constexpr std::int32_t bottom_right = 2; // (x + 1, y + 1)
inline constexpr std::int32_t bottom = 4;       // (x, y + 1)
inline constexpr std::int32_t top_left = 8;     // (x, y)
} // namespace corner_bit

// Makes the next layout on the tile map and queues the removal of every fruit
// of the layout before. Sets the next phase (NewBaseLayout after a base
// layout, SpawningFruit after a variation), zeroes phase_counter and counts
// the layout.
void generate_layout(GameState& state, objects::tilemap::Tilemap& tilemap,
                     orvane::SceneComponents& components, orvane::SceneControl& control);

// Everything generate_layout does but the despawning, on a grid and its
// corner bits.
void make_next_layout(GameState& state, Grid& grid, Grid& corners);

// The fruit kind for a cell under the current pattern (draws for the drawn
// patterns).
std::int32_t fruit_kind_for_cell(GameState& state, std::size_t x, std::size_t y);

// Places a fruit of `kind` on (x, y) of the current layout unless the cell is
// a wall of the field or of the base layout, held fruit on the layout before,
// or is (10, 1). Returns 1 when placed, else 0. A cell that already holds a
// fruit of this layout takes the new kind and counts again.
int try_place_fruit(GameState& state, const Grid& grid, std::size_t x, std::size_t y,
                    std::int32_t kind);

// True when every non-wall cell reaches every other by orthogonal steps
// inside the grid, without wrapping around its edges.
bool open_cells_connected(const Grid& grid);

// Writes the corner bits of every 2 x 2 block of `grid` into `corners`; the
// last row and column of `corners` are left as they are.
void compute_corners(const Grid& grid, Grid& corners);

} // namespace zandrel
