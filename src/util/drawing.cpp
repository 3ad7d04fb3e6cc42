/*
 * Helpers that place the camera and objects between ticks from each one's last step, plus the
 * game-over dimming factor.
 */
#include "util/drawing.hpp"

#include <algorithm>
#include <cmath>

namespace zandrel {

orvane::Transform camera_view(const orvane::Transform& view, const components::Camera& camera,
                              float interpolation, const DrawerSettings& settings) {
    // interpolation runs back from the current position: x 10, previous_x 6 and a = -0.5 give 8.
    float cx = static_cast<float>(camera.x - camera.previous_x) * interpolation +
               static_cast<float>(camera.x);
    float cy = static_cast<float>(camera.y - camera.previous_y) * interpolation +
               static_cast<float>(camera.y);
    // The shadow shift is applied before rounding, so both passes snap to whole pixels the same
    // way.
    if (settings.shadow_pass) {
        cx -= shadow_shift;
        cy -= shadow_shift;
    }
    if (settings.round_camera) {
        cx = std::round(cx);
        cy = std::round(cy);
    }
    return view * orvane::Transform::translation(-cx, -cy);
}

std::array<float, 2> draw_position(const components::Physical& physical, float interpolation,
                                   bool round_position) {
    // The velocity stands for the last step, so a = -1 puts the object back where it was on the
    // previous tick.
    float x = static_cast<float>(physical.velocity_x) * interpolation +
              static_cast<float>(physical.position_x);
    float y = static_cast<float>(physical.velocity_y) * interpolation +
              static_cast<float>(physical.position_y);
    if (round_position) {
        x = std::round(x);
        y = std::round(y);
    }
    return {x, y};
}

float game_over_dimming(const GameState& state, float interpolation) {
    if (state.phase != RoundPhase::GameOver) return 1.0f;
    const float t = (static_cast<float>(state.phase_counter) + interpolation) / 60.0f;
    // Example: counter 12 with a = 0 gives t = 0.2 and factor 0.8; from counter 24 on, t reaches
    // 0.4 and the factor holds at 0.6.
    return 1.0f - std::min(t, 0.4f);
}

} // namespace zandrel
