#pragma once
// The player character: its movement state on the grid, and the movement step
// that the player system runs for it every tick of play.

#include <cstdint>

#include <orvane/systems.hpp>

#include "components.hpp"
#include "util/grid.hpp"

namespace zandrel::objects::tiletoken {
struct TileToken;
}

namespace zandrel::objects::player {

struct Player {
    double speed = 0.125;          // cells per tick while moving
    std::int32_t buffer_timer = 0; // ticks the buffered turn stays valid
    std::uint8_t direction = direction::right;
    std::uint8_t buffered_direction = direction::none;
    bool moving = true;
};

// Ticks a turn that could not be made yet is retried.
inline constexpr std::int32_t turn_buffer_ticks = 10;
// How far (beyond the last step) from a cell centre a turn onto the other axis
// and eating are still allowed, in cells.
inline constexpr double centre_tolerance = 0.2;

// The four direction actions as held this tick.
struct DirectionKeys {
    bool left = false;
    bool up = false;
    bool right = false;
    bool down = false;
};

// The animation name of a heading ("left", "up", "right", "down").
const char* direction_name(std::uint8_t direction);

// One tick of play for one player: buffers the request, turns, moves, wraps
// and stops at walls. Without a token or a grid only the request is buffered.
// Returns true when the new position lies close enough to a cell centre for
// the player to eat what is there.
bool move_player(Player& player, tiletoken::TileToken* token, const Grid* grid,
                 const DirectionKeys& keys);

// Moves the players from the direction actions while the layout is played,
// eats what they reach and keeps their walk animation in step; in every other
// phase they stand still.
class PlayerSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

} // namespace zandrel::objects::player
