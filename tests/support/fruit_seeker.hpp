#pragma once
// A scripted player for whole-game tests: the direction that heads for the
// nearest fruit of a game scene, by a shortest path through open cells and
// the wrapping edges.

#include <cmath>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include <orvane/scene_components.hpp>

#include "objects/fruit.hpp"
#include "objects/player.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"
#include "util/grid.hpp"

namespace zandrel::testing {

// The first step (0 left, 1 up, 2 right, 3 down) of a shortest path to a
// fruit from the next cell centre the player reaches (so that it never turns
// back and forth between two cells); none without a player, a tile map or a
// path.
inline std::optional<int> fruit_heading(orvane::SceneComponents& components) {
    using objects::tiletoken::TileToken;
    constexpr int steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    auto players = components.store<objects::player::Player>();
    auto tokens = components.store<TileToken>();
    auto fruits = components.store<objects::fruit::Fruit>();
    auto tilemaps = components.store<objects::tilemap::Tilemap>();
    if (players->element_count() == 0 || tilemaps->element_count() == 0) return std::nullopt;
    const TileToken* me = tokens->lookup(players->elements()[0].owner);
    if (!me) return std::nullopt;
    const objects::player::Player& player = players->elements()[0].component;
    const Grid& grid = tilemaps->elements()[0].component.grid;
    std::vector<char> goal(grid.size(), 0);
    for (auto element : fruits->elements()) {
        if (const TileToken* t = tokens->lookup(element.owner)) {
            goal[static_cast<std::size_t>(std::lround(t->tile_y)) * grid.cols() +
                 static_cast<std::size_t>(std::lround(t->tile_x))] = 1;
        }
    }
    const long cols = static_cast<long>(grid.cols()), rows = static_cast<long>(grid.rows());
    double ahead_x = me->tile_x, ahead_y = me->tile_y;
    if (player.moving) {
        switch (player.direction) {
        case 0: ahead_x = std::floor(ahead_x); break;
        case 1: ahead_y = std::floor(ahead_y); break;
        case 2: ahead_x = std::ceil(ahead_x); break;
        default: ahead_y = std::ceil(ahead_y); break;
        }
    }
    const long start = (std::lround(ahead_y) % rows) * cols + std::lround(ahead_x) % cols;
    // Turns are only taken close to a centre: keep going until then, and
    // into a fruit straight ahead.
    const double to_centre = std::abs(ahead_x - me->tile_x) + std::abs(ahead_y - me->tile_y);
    if (player.moving && (to_centre > 0.25 || goal[static_cast<std::size_t>(start)])) {
        return player.direction;
    }
    std::vector<int> first(grid.size(), -1);
    std::vector<char> seen(grid.size(), 0);
    std::deque<long> queue{start};
    seen[static_cast<std::size_t>(start)] = 1;
    while (!queue.empty()) {
        const long cell = queue.front();
        queue.pop_front();
        if (goal[static_cast<std::size_t>(cell)] && cell != start) {
            return first[static_cast<std::size_t>(cell)];
        }
        for (int d = 0; d < 4; ++d) {
            const long x = (cell % cols + steps[d][0] + cols) % cols;
            const long y = (cell / cols + steps[d][1] + rows) % rows;
            const long next = y * cols + x;
            if (seen[static_cast<std::size_t>(next)] ||
                grid.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) == cell_wall)
                continue;
            seen[static_cast<std::size_t>(next)] = 1;
            first[static_cast<std::size_t>(next)] =
                cell == start ? d : first[static_cast<std::size_t>(cell)];
            queue.push_back(next);
        }
    }
    return std::nullopt;
}

} // namespace zandrel::testing
