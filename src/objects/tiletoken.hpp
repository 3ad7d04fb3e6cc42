#pragma once
// Position of an object on a tile map, in cells; integer values are cell
// centres. The tile-token system turns it into the entity's pixel position.

#include <orvane/systems.hpp>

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

// Places every token's entity on its tile map: the pixel position is the cell
// position times the cell size from the tile map's own position, and the
// velocity is turned into pixels per tick likewise.
class TileTokenSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

} // namespace zandrel::objects::tiletoken
