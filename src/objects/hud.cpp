/*
 * HudSystem creates the Hud singleton, with the banner font from the objects sheet, on the first
 * tick that none exists. HudDrawer reads it together with the GameState singleton each frame and
 * draws the seconds left and the score. A draw before that first think panics.
 */
#include "objects/hud.hpp"

#include <algorithm>

#include <fmt/format.h>

#include <orvane/scene_components.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/panic.hpp>

#include "game_state.hpp"
#include "scenetypes/gamescene.hpp"
#include "util/resources.hpp"

namespace zandrel::objects::hud {

using orvane::Transform;

void HudSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                      orvane::GameControl& game) {
    auto huds = components.store_mut<Hud>();
    // Checked every tick, so the sheet and the font are loaded only once.
    if (huds->get_singleton() == nullptr)
        huds->set_singleton(
            Hud{scenetypes::gamescene::banner_font(load_sheet(game, package, objects_sheet))});
}

void HudDrawer::draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
                     const Transform& view, float) {
    const auto huds = components.store<Hud>();
    const auto states = components.store<GameState>();
    const Hud* hud = huds->get_singleton();
    const GameState* state = states->get_singleton();
    if (hud == nullptr || state == nullptr) ORVANE_PANIC("Could not obtain singleton!");

    // Both texts fit easily; formatting into a buffer keeps the frame free of
    // allocations.
    char text[32];
    // The timer counts ticks at 60 a second, and the division truncates: 659 ticks show 10.
    const int seconds = std::max(state->timer / 60, 0);
    // format_to_n stops at the buffer size, and .out points past the last character written. So
    // end - text is the length, and no terminator is needed.
    auto end = fmt::format_to_n(text, sizeof text, "{}", seconds).out;
    draw_text(hud->font, {text, static_cast<std::size_t>(end - text)}, draw,
              view * Transform::translation(240.0f, 12.0f),
              TextStyle{{1.0f, 1.0f, 1.0f}, 0.75f, true});

    end = fmt::format_to_n(text, sizeof text, "{} pts", state->score).out;
    // The score is half transparent while the round is still going.
    const float score_alpha = state->phase == RoundPhase::GameOver ? 1.0f : 0.5f;
    draw_text(hud->font, {text, static_cast<std::size_t>(end - text)}, draw,
              view * Transform::translation(240.0f, 228.0f),
              TextStyle{{1.0f, 1.0f, 1.0f}, score_alpha, true});
}

} // namespace zandrel::objects::hud
