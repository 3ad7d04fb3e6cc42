/*
 * Each think step rewrites the pixel position and velocity of every entity that carries a tile
 * token, using its cell coordinates and the position of the tile map it names. The token, not the
 * Physical, is what these entities are placed by. A token is left untouched if its map entity
 * lacks a Tilemap or a Physical, or if its own entity lacks a Physical.
 */
#include "objects/tiletoken.hpp"

#include <orvane/scene_components.hpp>

#include "objects/tilemap.hpp"

namespace zandrel::objects::tiletoken {

void TileTokenSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                            orvane::GameControl&) {
    auto tokens = components.store_mut<TileToken>();
    auto physicals = components.store_mut<components::Physical>();
    auto tilemaps = components.store_mut<tilemap::Tilemap>();
    for (auto [owner, token] : tokens->elements_mut()) {
        if (!tilemaps->lookup(token.tilemap)) continue;
        const components::Physical* map = physicals->lookup(token.tilemap);
        components::Physical* placed = physicals->lookup_mut(owner);
        if (!map || !placed) continue;
        const double origin_x = map->position_x;
        const double origin_y = map->position_y;
        // Example: tile_x 2.5 on a map at x 100 gives 2.5 * 24 + 100 = 160, and a velocity of 0.1
        // cells per tick becomes 2.4 pixels per tick.
        placed->position_x = token.tile_x * cell_size + origin_x;
        placed->position_y = token.tile_y * cell_size + origin_y;
        placed->velocity_x = token.tile_velocity_x * cell_size;
        placed->velocity_y = token.tile_velocity_y * cell_size;
    }
}

} // namespace zandrel::objects::tiletoken
