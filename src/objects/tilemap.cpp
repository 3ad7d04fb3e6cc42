#include "objects/tilemap.hpp"

#include <algorithm>

#include <orvane/draw_control.hpp>
#include <orvane/renderer.hpp>
#include <orvane/scene_components.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/panic.hpp>

#include "game_state.hpp"
#include "objects/tiletoken.hpp"
#include "util/color.hpp"

namespace zandrel::objects::tilemap {

using components::Camera;
using components::Physical;
using orvane::Transform;

namespace {

// One tile per cell, as large as a cell.
constexpr float cell = static_cast<float>(tiletoken::cell_size);
// The corner pictures lie in a 16 x 16 grid over the sheet; each is sampled
// a little inside its cell so that neighbours never bleed in.
constexpr float corner_cell = 0.0625f;
constexpr float corner_inset = 0.0078125f;
constexpr float corner_size = 0.046875f;

// V, or V turned and scaled about the field's centre while a base layout
// leaves (shrinking to nothing, turning to 1 radian) or arrives (growing from
// nothing, turning from -1 radian back to 0).
Transform base_matrix(const Transform& v, const GameState& state, const Grid& corners,
                      float interpolation) {
    const bool leaving = state.phase == RoundPhase::AwaitBaseLayout;
    const bool arriving = state.phase == RoundPhase::NewBaseLayout;
    if (!leaving && !arriving) return v;
    const float t = (static_cast<float>(state.phase_counter) + interpolation) / 60.0f;
    float s, theta;
    if (leaving) {
        s = 1.0f - std::clamp(t * t, 0.0f, 1.0f);
        theta = 1.0f - s;
    } else {
        s = std::clamp(t * t * t, 0.0f, 1.0f);
        theta = s + -1.0f;
    }
    const float cx = static_cast<float>(corners.cols()) * cell * 0.5f;
    const float cy = static_cast<float>(corners.rows()) * cell * 0.5f;
    return v * Transform::translation(cx, cy) * Transform::rotation(theta) *
           Transform::scaling(s, s) * Transform::translation(-cx, -cy);
}

} // namespace

void TilemapDrawer::draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
                         const Transform& view, float interpolation) {
    const auto physicals = components.store<Physical>();
    const auto tilemaps = components.store<Tilemap>();
    const auto cameras = components.store<Camera>();
    const auto states = components.store<GameState>();
    const Camera* camera = cameras->get_singleton();
    if (camera == nullptr) ORVANE_PANIC("Could not obtain Camera singleton!");
    const GameState* state = states->get_singleton();
    if (state == nullptr) ORVANE_PANIC("Could not obtain singleton!");

    const Transform v = camera_view(view, *camera, interpolation, settings_);
    orvane::DrawSpriteInfo info;
    info.shader = 0;
    info.offset = {0.0f, 0.0f};
    if (settings_.shadow_pass) {
        info.color = {0.0f, 0.0f, 0.0f};
        info.alpha = shadow_alpha;
    } else {
        // Above k = 0.8333 the red exceeds 1; it goes to the renderer as is.
        const float k = game_over_dimming(*state, interpolation);
        const Rgb color = turn_hue({1.2f * k, 0.7f * k, 0.7f * k}, state->tilemap_hue);
        info.color = {color.r, color.g, color.b};
        info.alpha = 1.0f;
    }

    for (const auto [owner, tilemap] : tilemaps->elements()) {
        const Physical* physical = physicals->lookup(owner);
        if (physical == nullptr) continue;
        const Grid& corners = tilemap.corners;
        const Transform base = base_matrix(v, *state, corners, interpolation);
        const auto [px, py] = draw_position(*physical, interpolation, settings_.round_positions);
        info.sheet = tilemap.sheet;
        // Corner cell (x, y) spans from the centre of wall cell (x, y) to
        // that of (x + 1, y + 1); its 4 bits pick one of 16 corner pictures.
        for (std::size_t y = 0; y < corners.rows(); ++y) {
            for (std::size_t x = 0; x < corners.cols(); ++x) {
                const auto value = static_cast<std::uint32_t>(corners.at(x, y));
                const auto column = static_cast<float>(value % 16);
                const auto row = static_cast<float>(value / 16);
                info.transform = base *
                                 Transform::translation(px + cell * static_cast<float>(x),
                                                        py + cell * static_cast<float>(y)) *
                                 Transform::scaling(cell, cell);
                info.texture_rect = {column * corner_cell + corner_inset,
                                     row * corner_cell + corner_inset, corner_size, corner_size};
                draw.renderer->draw_sprite(info);
            }
        }
    }
}

} // namespace zandrel::objects::tilemap
