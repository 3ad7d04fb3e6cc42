/*
 * Drives move_player directly on a hand-made field to pin down the grid movement rules: stopping
 * at walls, reversing, turning only near a tile centre, keeping a turn request for ten ticks,
 * ignoring two held directions, wrapping through border gaps, and reporting when the player is
 * close enough to a centre to eat. Walker bundles a field, a Player and a TileToken, and each
 * tick() calls move_player once with that tick's keys. The expected positions move 0.125 tiles per
 * tick, the speed that Walker copies into the token's velocity.
 */
#include "objects/player.hpp"
#include "objects/tiletoken.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zandrel;
using objects::player::DirectionKeys;
using objects::player::move_player;
using objects::player::Player;
using objects::tiletoken::TileToken;

// A hand-made field: row 3 is a corridor whose only way down is at x = 10,
// row 5 and column 10 have gaps in the border to wrap through.
const std::array<const char*, 12> field_rows_text = {
    "##########.##########", // 0
    "#...................#", // 1
    "#.#####.....#######.#", // 2
    "#...................#", // 3
    "##########.##########", // 4
    ".....................", // 5
    "#...................#", // 6
    "#...................#", // 7
    "#...................#", // 8
    "#...................#", // 9
    "#...................#", // 10
    "##########.##########", // 11
};

// '#' becomes 1 and every other character 0. The text is indexed row first, [y][x], while Grid::at
// takes the column first.
Grid field() {
    Grid g(field_rows, field_cols);
    for (std::size_t y = 0; y < field_rows; ++y)
        for (std::size_t x = 0; x < field_cols; ++x)
            g.at(x, y) = field_rows_text[y][x] == '#' ? 1 : 0;
    return g;
}

// DirectionKeys fields are in the order left, up, right, down, as these four constants show; none
// has no key held.
constexpr DirectionKeys none{};
constexpr DirectionKeys left{true, false, false, false};
constexpr DirectionKeys up{false, true, false, false};
constexpr DirectionKeys right{false, false, true, false};
constexpr DirectionKeys down{false, false, false, true};

// Owns its own copy of the field, so each test case starts on a fresh grid.
struct Walker {
    Grid grid = field();
    Player player;
    TileToken token;

    // A moving walker starts with a velocity of player.speed along its heading's axis and zero on
    // the other axis. A still walker keeps the token's default velocity.
    Walker(double x, double y, std::uint8_t heading, bool moving = true) {
        token.tile_x = x;
        token.tile_y = y;
        player.direction = heading;
        player.moving = moving;
        if (moving) {
            const double v = player.speed;
            token.tile_velocity_x = heading == direction::left    ? -v
                                    : heading == direction::right ? v
                                                                  : 0;
            token.tile_velocity_y = heading == direction::up     ? -v
                                    : heading == direction::down ? v
                                                                 : 0;
        }
    }

    // Returns move_player's result, which the eating test reads as whether the player may eat on
    // that tick.
    bool tick(const DirectionKeys& keys = none) { return move_player(player, &token, &grid, keys); }
    void run(int ticks, std::function<DirectionKeys(int)> script) {
        for (int t = 0; t < ticks; ++t)
            tick(script(t));
    }
};

TEST(PlayerMovement, StopsAtAWallOneTickAfterLeavingTheCentre) {
    Walker w(18.0, 3.0, direction::right);
    // Eight steps of 0.125 carry the player from 18.0 to 19.0, still moving. The ninth step
    // reaches 19.125, meets the wall at (20, 3), is put back on 19.0 and stops. The velocity is
    // cleared only on the tick after that.
    for (int t = 0; t < 8; ++t)
        w.tick();
    EXPECT_DOUBLE_EQ(w.token.tile_x, 19.0);
    EXPECT_TRUE(w.player.moving);
    w.tick(); // 19.125 sees the border wall at (20, 3) and goes back
    EXPECT_DOUBLE_EQ(w.token.tile_x, 19.0);
    EXPECT_FALSE(w.player.moving);
    EXPECT_DOUBLE_EQ(w.token.tile_velocity_x, 0.125); // kept for this tick
    w.tick();
    EXPECT_DOUBLE_EQ(w.token.tile_x, 19.0);
    EXPECT_DOUBLE_EQ(w.token.tile_velocity_x, 0.0);

    // Moving left, the wall shows from the first step too.
    Walker l(2.0, 3.0, direction::left);
    // From 2.0, eight steps reach 1.0. The ninth would enter the border wall at x = 0, so the
    // player stays on 1.0 and stops.
    for (int t = 0; t < 8; ++t)
        l.tick();
    EXPECT_DOUBLE_EQ(l.token.tile_x, 1.0);
    l.tick();
    EXPECT_DOUBLE_EQ(l.token.tile_x, 1.0);
    EXPECT_FALSE(l.player.moving);
}

// A still player held against the border wall does not move for right or for the walled cell
// below. An open direction starts that same tick, one step along: 19 − 0.125 = 18.875.
TEST(PlayerMovement, AtAWallTheBlockedWayStaysShutAndAnOpenOneStartsAtOnce) {
    Walker w(19.0, 3.0, direction::right, false);
    for (int t = 0; t < 5; ++t)
        w.tick(right);
    EXPECT_DOUBLE_EQ(w.token.tile_x, 19.0);
    EXPECT_FALSE(w.player.moving);
    w.tick(down); // (19, 4) is a wall too
    EXPECT_FALSE(w.player.moving);
    w.tick(left);
    EXPECT_TRUE(w.player.moving);
    EXPECT_EQ(w.player.direction, direction::left);
    EXPECT_DOUBLE_EQ(w.token.tile_x, 18.875);
}

// A reversal along the same axis is allowed at any fraction between centres and takes effect in
// the same tick. The step goes back 0.125 with velocity −0.125.
TEST(PlayerMovement, ReversesAnywhereBetweenCentres) {
    for (double offset : {0.125, 0.25, 0.375, 0.5, 0.625, 0.875}) {
        SCOPED_TRACE(offset);
        Walker w(5.0 + offset, 3.0, direction::right);
        w.tick(left);
        EXPECT_EQ(w.player.direction, direction::left);
        EXPECT_DOUBLE_EQ(w.token.tile_x, 5.0 + offset - 0.125);
        EXPECT_DOUBLE_EQ(w.token.tile_velocity_x, -0.125);
    }
}

// A turn onto the other axis needs |offset| - |velocity| <= 0.2 and snaps onto
// the centre first.
TEST(PlayerMovement, TurnsOnlyNearACentre) {
    struct Case {
        double x;
        bool turns;
    };
    // The junction is column 10, the only opening in row 4. At 9.75 the offset is 0.25, and 0.25 −
    // 0.125 = 0.125 ≤ 0.2, so it turns. At 9.625 the result is 0.375 − 0.125 = 0.25 > 0.2, and at
    // 10.375 it is 0.25 as well, so neither turns. A turn snaps x to 10.0 and steps down to 3.125.
    // A refused turn keeps going right and stores down with a timer of 10.
    const Case cases[] = {{9.625, false}, {9.75, true},  {9.875, true},  {10.0, true},
                          {10.125, true}, {10.25, true}, {10.375, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Walker w(c.x, 3.0, direction::right);
        // Clears the buffer timer, so the outcome depends only on this tick's press.
        w.player.buffer_timer = 0;
        w.tick(down);
        if (c.turns) {
            EXPECT_EQ(w.player.direction, direction::down);
            EXPECT_DOUBLE_EQ(w.token.tile_x, 10.0);
            EXPECT_DOUBLE_EQ(w.token.tile_y, 3.125);
        } else {
            EXPECT_EQ(w.player.direction, direction::right);
            EXPECT_DOUBLE_EQ(w.token.tile_x, c.x + 0.125);
            EXPECT_EQ(w.player.buffered_direction, direction::down);
            EXPECT_EQ(w.player.buffer_timer, 10);
        }
    }
}

// Down is pressed for one tick only; the player would stand on the junction's
// centre k ticks after the press.
TEST(PlayerMovement, ABufferedTurnIsTakenWithinTenTicks) {
    // Before the tick with index t, the player is 0.125·(k − t) short of the centre. A turn needs
    // that offset to be at most 0.325, which is two steps.
    for (int k = -4; k <= 14; ++k) {
        SCOPED_TRACE(k);
        Walker w(10.0 - 0.125 * k, 3.0, direction::right);
        w.run(20, [](int t) { return t == 0 ? down : none; });
        // k = 12 gets within two steps on tick 10, the last tick on which the request is still
        // kept, while k = 13 would need tick 11. On the far side, k = −2 starts 0.25 past the
        // centre, still inside the window; k = −3 does not.
        const bool turns = k >= -2 && k <= 12;
        EXPECT_EQ(w.player.direction, turns ? direction::down : direction::right);
        if (turns) {
            EXPECT_DOUBLE_EQ(w.token.tile_x, 10.0);
        }
    }
}

// Row 3 at x = 3 has walls at (3, 2) and (3, 4), so a down or up request can only be stored.
TEST(PlayerMovement, TheBufferExpiresAndARepeatedRequestKeepsItsTimer) {
    Walker w(3.0, 3.0, direction::right);
    w.tick(down); // walls above and below: buffered
    EXPECT_EQ(w.player.buffer_timer, 10);
    w.tick(down); // the same request again does not restart the timer
    EXPECT_EQ(w.player.buffer_timer, 9);
    w.tick(up); // another request does
    EXPECT_EQ(w.player.buffered_direction, direction::up);
    EXPECT_EQ(w.player.buffer_timer, 10);
    // Ten idle ticks run the timer down from 10 to 0 while the stored request remains. The next
    // idle tick drops the request.
    for (int t = 0; t < 10; ++t)
        w.tick();
    EXPECT_EQ(w.player.buffer_timer, 0);
    EXPECT_EQ(w.player.buffered_direction, direction::up);
    w.tick();
    EXPECT_EQ(w.player.buffered_direction, direction::none);
}

TEST(PlayerMovement, TwoHeldDirectionsAreNoRequest) {
    // Left and right together: no request, the player goes on.
    Walker a(5.0, 3.0, direction::right);
    a.tick({true, false, true, false});
    EXPECT_EQ(a.player.direction, direction::right);
    EXPECT_EQ(a.player.buffered_direction, direction::none);

    // Left and up together use the buffered turn instead.
    Walker b(9.875, 3.0, direction::right);
    b.player.buffered_direction = direction::down;
    b.player.buffer_timer = 3;
    // Left and up together make no new request. The stored down, with 3 ticks left, is used
    // instead: 9.875 is inside the turn window, so the player snaps to 10.0 and turns down.
    b.tick({true, true, false, false});
    EXPECT_EQ(b.player.direction, direction::down);
    EXPECT_DOUBLE_EQ(b.token.tile_x, 10.0);
}

// Each case starts one tile from a border gap: row 5 for left and right, column 10 for up and
// down. Nine ticks must leave the player exactly on the tile given on the far side of the field,
// still moving. Eight more ticks show it keeps going after the wrap.
TEST(PlayerMovement, WrapsThroughGapsInTheBorder) {
    struct Case {
        double x, y;
        std::uint8_t heading;
        double wrapped_x, wrapped_y;
    };
    const Case cases[] = {
        {19.0, 5.0, direction::right, 0.0, 5.0},
        {1.0, 5.0, direction::left, 20.0, 5.0},
        {10.0, 10.0, direction::down, 10.0, 0.0},
        {10.0, 1.0, direction::up, 10.0, 11.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.heading));
        Walker w(c.x, c.y, c.heading);
        for (int t = 0; t < 9; ++t)
            w.tick();
        EXPECT_DOUBLE_EQ(w.token.tile_x, c.wrapped_x);
        EXPECT_DOUBLE_EQ(w.token.tile_y, c.wrapped_y);
        EXPECT_TRUE(w.player.moving);
        for (int t = 0; t < 8; ++t)
            w.tick();
        EXPECT_TRUE(w.player.moving);
    }
}

TEST(PlayerMovement, EatsOnlyNearACentre) {
    Walker w(9.0, 3.0, direction::right);
    std::vector<bool> eats;
    for (int t = 0; t < 8; ++t)
        eats.push_back(w.tick());
    // 9.125, 9.25, 9.375 ... 10.0: within 0.2 + 0.125 of a centre.
    EXPECT_EQ(eats, (std::vector<bool>{true, true, false, false, false, true, true, true}));

    // A still player standing on a centre can eat on its first tick.
    Walker still(4.0, 3.0, direction::right, false);
    EXPECT_TRUE(still.tick());
}

// With no grid, nothing moves and move_player returns false: the position stays 3.0 and the
// direction is unchanged although up is pressed.
TEST(PlayerMovement, WithoutATileMapOnlyTheRequestIsBuffered) {
    Player p;
    TileToken token;
    token.tile_x = 3.0;
    EXPECT_FALSE(move_player(p, &token, nullptr, up));
    EXPECT_DOUBLE_EQ(token.tile_x, 3.0);
    EXPECT_EQ(p.direction, direction::right);
    // A null token and a null grid together also return false.
    EXPECT_FALSE(move_player(p, nullptr, nullptr, none));
}

} // namespace
