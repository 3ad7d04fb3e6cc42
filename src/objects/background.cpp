/*
 * Keeps a scene-tick counter as a singleton and draws one drifting, pulsing background quad from
 * it. The thinker creates the singleton on its first call with tick 1 and the loaded sheet, and
 * afterwards only increments it. The drawer needs both this singleton and the GameState singleton
 * and panics without either, so it must not run before the first think. The quad's colour is a
 * dark base dimmed by the game-over factor and turned to the world's background hue.
 */
#include "objects/background.hpp"

#include <cmath>

#include <orvane/draw_control.hpp>
#include <orvane/renderer.hpp>
#include <orvane/scene_components.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/panic.hpp>

#include "game_state.hpp"
#include "util/color.hpp"
#include "util/drawing.hpp"
#include "util/resources.hpp"

namespace zandrel::objects::background {

using orvane::Transform;

void BackgroundSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                             orvane::GameControl& game) {
    auto backgrounds = components.store_mut<Background>();
    // Later ticks only count; the sheet is loaded once, when the singleton is created.
    if (Background* background = backgrounds->get_singleton_mut())
        background->tick += 1;
    else
        backgrounds->set_singleton(Background{load_sheet(game, package, objects_sheet), 1});
}

void BackgroundDrawer::draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
                            const Transform& view, float interpolation) {
    const auto backgrounds = components.store<Background>();
    const auto states = components.store<GameState>();
    const Background* background = backgrounds->get_singleton();
    const GameState* state = states->get_singleton();
    if (background == nullptr || state == nullptr) ORVANE_PANIC("Could not obtain singleton!");

    // Adding the interpolation fraction keeps the motion smooth between ticks.
    const float t = static_cast<float>(background->tick) + interpolation;
    // The centre sits at 240 by 132, half the 480 by 264 base size, and wanders up to 10 pixels
    // each way.
    const float x = 10.0f * std::sin(0.013f * t + 0.8f) + 240.0f;
    const float y = 10.0f * std::sin(0.011f * t + 0.6f) + 132.0f;
    // Each side swings between 1.9 and 2.1 times 512, that is 972.8 to 1075.2 pixels, and the
    // different rates keep width and height out of step.
    const float w = (std::sin(0.01f * t + 0.2f) * 0.1f + 2.0f) * 512.0f;
    const float h = (std::sin(0.012f * t + 0.3f) * 0.1f + 2.0f) * 512.0f;
    const float k = game_over_dimming(*state, interpolation);
    const Rgb color = turn_hue({0.5f * k, 0.1f * k, 0.1f * k}, state->background_hue);

    orvane::DrawSpriteInfo info;
    info.sheet = background->sheet;
    info.shader = 0;
    // The unit quad is scaled first and then moved, and the view is applied last.
    info.transform = view * Transform::translation(x, y) * Transform::scaling(w, h);
    // An offset of minus one half centres the quad on x and y.
    info.offset = {-0.5f, -0.5f};
    info.texture_rect = {0.0f, 0.5f, 0.5f, 0.5f};
    info.color = {color.r, color.g, color.b};
    info.alpha = 1.0f;
    draw.renderer->draw_sprite(info);
}

} // namespace zandrel::objects::background
