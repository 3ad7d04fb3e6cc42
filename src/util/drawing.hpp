#pragma once
// What the game scene's drawers share: the drawer settings, the camera's view
// between ticks, an object's place between ticks, and the dimming of the
// colours once the game is over.

#include <array>

#include <orvane/transform.hpp>

#include "components.hpp"
#include "game_state.hpp"

namespace zandrel {

// The two instances of the tile-map and sprite drawers differ only in these.
struct DrawerSettings {
    bool round_positions = true; // object positions to whole pixels
    bool round_camera = true;    // the camera offset to whole pixels
    bool shadow_pass = false;    // draw the shadows instead of the objects
};

// Shadows are the objects drawn again with the camera moved up and left by
// this many pixels, in black, at this alpha factor.
inline constexpr float shadow_shift = 4.0f;
inline constexpr float shadow_alpha = 0.4f;

// T . Tr(-cx, -cy): the camera at its place between the previous and the
// current tick (a in [-1, 0]), moved for the shadow pass, rounded on request.
orvane::Transform camera_view(const orvane::Transform& view, const components::Camera& camera,
                              float interpolation, const DrawerSettings& settings);

// Where an object is drawn: back along its last step as far as a says.
std::array<float, 2> draw_position(const components::Physical& physical, float interpolation,
                                   bool round_position);

// The factor k on the background and tile colours: 1 in play, falling to 0.6
// over the first 24 ticks of the game-over phase.
float game_over_dimming(const GameState& state, float interpolation);

} // namespace zandrel
