/*
 * Moves a player over the tile grid one tick at a time; the token holds its position in fractional
 * cells. move_player takes a request from the keys or from a short-lived buffer. It turns when the
 * next cell is open and, for a change of axis, the player is near a centre. It then advances,
 * wraps at the field edges and stops on a centre before a wall. PlayerSystem feeds it the keys and
 * the grid of the token's tile map, and eats where it reports being near a centre.
 */
#include "objects/player.hpp"

#include <cmath>

#include <orvane/game_control.hpp>
#include <orvane/scene_components.hpp>
#include <orvane_core/panic.hpp>

#include "game_state.hpp"
#include "objects/eating.hpp"
#include "objects/fruit.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"

namespace zandrel::objects::player {

namespace {

struct Step {
    int dx;
    int dy;
};

// Indexed by direction value, so left, up, right and down must be 0 to 3 in that order.
constexpr Step steps[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

// The field's last column and row, in cells.
constexpr double last_col = static_cast<double>(field_cols - 1);
constexpr double last_row = static_cast<double>(field_rows - 1);

bool horizontal(std::uint8_t d) {
    return d == direction::left || d == direction::right;
}

// Cells outside the grid are never walls: the player wraps through them.
bool is_wall(const Grid& grid, double x, double y) {
    // Callers pass a rounded cell plus one step, so -1 or the grid size appear at the field's
    // edges and count as open.
    const auto cx = static_cast<std::int64_t>(x);
    const auto cy = static_cast<std::int64_t>(y);
    if (cx < 0 || cy < 0 || cx >= static_cast<std::int64_t>(grid.cols()) ||
        cy >= static_cast<std::int64_t>(grid.rows()))
        return false;
    return grid.at(static_cast<std::size_t>(cx), static_cast<std::size_t>(cy)) == cell_wall;
}

// On each axis, the offset from the nearest centre minus this tick's speed must be within the
// tolerance. For example, x = 3.3 moving at 0.125 gives 0.175, which passes.
bool near_centre(double x, double y, double vx, double vy) {
    return std::abs(x - std::round(x)) - std::abs(vx) <= centre_tolerance &&
           std::abs(y - std::round(y)) - std::abs(vy) <= centre_tolerance;
}

} // namespace

const char* direction_name(std::uint8_t d) {
    switch (d) {
    case direction::left: return "left";
    case direction::up: return "up";
    case direction::right: return "right";
    case direction::down: return "down";
    default: return "";
    }
}

bool move_player(Player& player, tiletoken::TileToken* token, const Grid* grid,
                 const DirectionKeys& keys) {
    std::uint8_t buffered = direction::none;
    // The buffered turn is offered only while its timer runs; once the timer is out, the buffer is
    // cleared.
    if (player.buffer_timer > 0) {
        player.buffer_timer -= 1;
        buffered = player.buffered_direction;
    } else {
        player.buffered_direction = direction::none;
    }

    // Exactly one held direction is a request; none or several fall back to
    // the buffered turn.
    const int held = keys.left + keys.up + keys.right + keys.down;
    std::uint8_t request = buffered;
    if (held == 1) {
        request = keys.left    ? direction::left
                  : keys.up    ? direction::up
                  : keys.right ? direction::right
                               : direction::down;
    }

    // This returns before anything is turned or buffered, so without a token or a grid only the
    // countdown above takes effect.
    if (!token || !grid) return false;

    double x = token->tile_x;
    double y = token->tile_y;
    double vx = token->tile_velocity_x;
    double vy = token->tile_velocity_y;

    bool refused = false;
    // Going on in the current heading needs no turn, but a stopped player may restart in it.
    if (request != direction::none && !(request == player.direction && player.moving)) {
        const Step s = steps[request];
        // The cell checked is the one next to the nearest centre, not next to the current
        // position. A reversal on the same axis skips the centre test below.
        if (is_wall(*grid, std::round(x) + s.dx, std::round(y) + s.dy)) {
            refused = true;
        } else if (horizontal(request) != horizontal(player.direction)) {
            // Turning onto the other axis only near a centre, and onto it.
            if (near_centre(x, y, vx, vy)) {
                // Snapping puts motion on the new axis exactly on a cell line.
                x = std::round(x);
                y = std::round(y);
            } else {
                refused = true;
            }
        }
        if (!refused) {
            player.direction = request;
            player.buffered_direction = direction::none;
            player.moving = true;
        }
    }
    // A request that was refused, or that is already being followed, is kept to be retried.
    if (request != direction::none && (refused || (request == player.direction && player.moving))) {
        // A request that is already the buffered one keeps its timer.
        if (buffered == direction::none || buffered != request) {
            // While a key stays held, the timer runs out, the buffer clears, and the next tick
            // buffers the request anew with a fresh timer.
            player.buffered_direction = request;
            player.buffer_timer = turn_buffer_ticks;
        }
    }

    if (player.moving) {
        const Step s = steps[player.direction];
        vx = player.speed * s.dx;
        vy = player.speed * s.dy;
        x += vx;
        y += vy;
        // Past one edge of the field the player reappears on the opposite one.
        if (x < 0.0)
            x = last_col;
        else if (x > last_col)
            x = 0.0;
        // Wrapping lands exactly on the last or the first centre: x = -0.125 becomes last_col.
        if (y < 0.0)
            y = last_row;
        else if (y > last_row)
            y = 0.0;

        // Just past a centre, a wall in the next cell stops the player back on
        // that centre.
        const double rx = std::round(x);
        const double ry = std::round(y);
        bool past_centre = false;
        // Heading right at x = 4.125, the nearest centre is 4, already passed; at 4.625 it is 5,
        // not yet reached.
        switch (player.direction) {
        case direction::left: past_centre = rx > x; break;
        case direction::up: past_centre = ry > y; break;
        case direction::right: past_centre = x > rx; break;
        case direction::down: past_centre = y > ry; break;
        }
        // So with a wall in cell 5, x = 4.125 is pulled back to 4 and the player stops.
        if (past_centre && is_wall(*grid, rx + s.dx, ry + s.dy)) {
            player.moving = false;
            x = rx;
            y = ry;
        }
    } else {
        vx = 0.0;
        vy = 0.0;
    }

    token->tile_x = x;
    token->tile_y = y;
    token->tile_velocity_x = vx;
    token->tile_velocity_y = vy;
    return near_centre(x, y, vx, vy);
}

void PlayerSystem::think(orvane::SceneComponents& components, orvane::SceneControl& control,
                         orvane::GameControl& game) {
    auto players = components.store_mut<Player>();
    auto tokens = components.store_mut<tiletoken::TileToken>();
    auto actors = components.store_mut<components::Actor>();
    auto tilemaps = components.store_mut<tilemap::Tilemap>();
    auto fruits = components.store_mut<fruit::Fruit>();
    auto states = components.store_mut<GameState>();
    GameState* state = states->get_singleton_mut();
    if (!state) ORVANE_PANIC("GameState not created!");

    if (state->phase != RoundPhase::Playing) {
        // Standing still: nothing may drift between ticks either.
        for (auto [owner, player] : players->elements_mut()) {
            if (auto* token = tokens->lookup_mut(owner)) {
                token->tile_velocity_x = 0.0;
                token->tile_velocity_y = 0.0;
            }
            if (auto* actor = actors->lookup_mut(owner)) actor->speed = 0.0;
        }
        return;
    }

    const DirectionKeys keys{game.input.action_held("left"), game.input.action_held("up"),
                             game.input.action_held("right"), game.input.action_held("down")};
    for (auto [owner, player] : players->elements_mut()) {
        tiletoken::TileToken* token = tokens->lookup_mut(owner);
        const tilemap::Tilemap* map = token ? tilemaps->lookup(token->tilemap) : nullptr;
        // A missing token or tile map makes move_player return false, so nothing is eaten.
        const bool can_eat = move_player(player, token, map ? &map->grid : nullptr, keys);
        if (can_eat && token) {
            eating::eat_fruit_at(token->tile_x, token->tile_y, *state, *fruits, *tokens, control,
                                 game);
        }
        if (auto* actor = actors->lookup_mut(owner)) {
            actor->set_animation(direction_name(player.direction));
            // The heading's animation is set even while stopped; only the speed drops to 0.
            actor->speed = player.moving ? 1.0 : 0.0;
        }
    }
}

} // namespace zandrel::objects::player
