#pragma once
// The playing field: walls, open cells and fruit-group markers, plus the wall
// pattern of each 2 x 2 block that the walls are drawn with.

#include <cstdint>

#include <orvane/systems.hpp>

#include "components.hpp"
#include "util/drawing.hpp"
#include "util/grid.hpp"

namespace zandrel::objects::tilemap {

// grid: 1 (cell_wall) a wall, 0 open, 2 and above open cells that carry a
// fruit-group marker. corners: the wall pattern of the 2 x 2 block whose
// top-left cell each cell is.
struct Tilemap {
    Grid grid{field_rows, field_cols};
    Grid corners{field_rows, field_cols};
    DataId sheet = 0;
};

// Draws every tile map as one corner tile per cell, tinted by the world's
// tile-map hue (or as its shadow). While a base layout leaves, the field turns
// and shrinks about its centre; when the next one comes it grows back.
class TilemapDrawer final : public orvane::DrawerSystem {
public:
    explicit TilemapDrawer(DrawerSettings settings) : settings_(settings) {}

    void draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
              const orvane::Transform& view, float interpolation) override;

private:
    DrawerSettings settings_;
};

} // namespace zandrel::objects::tilemap
