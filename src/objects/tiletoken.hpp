#pragma once
// Position of an object on a tile map, in cells; integer values are cell
// centres. The tile-token system turns it into the entity's pixel position.

#include "components.hpp"

namespace zandrel::objects::tiletoken {

struct TileToken {
    double tile_x = 0.0;
    double tile_y = 0.0;
    double tile_velocity_x = 0.0; // cells per tick
    double tile_velocity_y = 0.0;
    Entity tilemap{}; // the tile map whose position is the origin of the cells
};

// Pixels per cell.
inline constexpr double cell_size = 24.0;

} // namespace zandrel::objects::tiletoken
