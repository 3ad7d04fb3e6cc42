#pragma once
// What the game scene's drawers share: the drawer settings, the camera's view
// between ticks, an object's place between ticks, the dimming of the colours
// once the game is over, and the fading texts of markers and banners.

#include <algorithm>
#include <array>

#include <orvane/scene_components.hpp>
#include <orvane/transform.hpp>

#include "components.hpp"
#include "game_state.hpp"
#include "util/font.hpp"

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

// Draws the `text` of every T (a point marker or a banner; `tick` counts up
// to 120) centred `lift` pixels below its entity's position, which is not
// interpolated, in white: opaque at first, then fading out over the last
// `fade_ticks` ticks of 120. Objects without a Physical are skipped.
template <typename T>
void draw_fading_texts(orvane::SceneComponents& components, orvane::DrawControl& draw,
                       const Font& font, const orvane::Transform& view, float interpolation,
                       float lift, float fade_ticks) {
    const auto objects = components.store<T>();
    const auto physicals = components.store<components::Physical>();
    for (const auto& [owner, object] : objects->elements()) {
        const components::Physical* q = physicals->lookup(owner);
        if (q == nullptr) continue;
        const float t = static_cast<float>(object.tick) + interpolation;
        const float alpha = std::min(t / -fade_ticks + 120.0f / fade_ticks, 1.0f);
        draw_text(font, object.text, draw,
                  view * orvane::Transform::translation(static_cast<float>(q->position_x),
                                                        static_cast<float>(q->position_y) + lift),
                  TextStyle{{1.0f, 1.0f, 1.0f}, alpha, true});
    }
}

} // namespace zandrel
