/*
 * Four game-scene systems that share the component stores. ActorSystem steps each Actor with the
 * Sprite of the same entity. SpriteSortSystem puts the sprite store in depth order, and
 * SpriteDrawer relies on that order. CameraSystem creates the Camera singleton, clamps every
 * camera to its bounds and records its positions between ticks. SpriteDrawer reads those positions
 * to place its view, so it panics if CameraSystem has not yet run a tick.
 */
#include "systems.hpp"

#include <algorithm>
#include <cmath>

#include <orvane/draw_control.hpp>
#include <orvane/renderer.hpp>
#include <orvane/scene_components.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/panic.hpp>

#include "components.hpp"

namespace zandrel {

using components::Actor;
using components::Camera;
using components::Physical;
using components::Sprite;

void ActorSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                        orvane::GameControl&) {
    auto actors = components.store_mut<Actor>();
    auto sprites = components.store_mut<Sprite>();
    // Each actor is handed the sprite stored under its own owner entity.
    for (auto [owner, actor] : actors->elements_mut())
        actor.step(sprites->lookup_mut(owner));
}

namespace {

bool depth_less(const Sprite& a, const Sprite& b) {
    // A NaN depth compares false both ways and would break the ordering that is_sorted and
    // sort_elements rely on, so it is fatal here rather than silently misordered.
    if (std::isnan(a.depth) || std::isnan(b.depth)) ORVANE_PANIC("Sprite depth is not a number");
    return a.depth < b.depth;
}

} // namespace

void SpriteSortSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                             orvane::GameControl&) {
    auto sprites = components.store_mut<Sprite>();
    // The store is nearly always in order already: one pass of comparisons
    // (which meets every depth) and nothing moves.
    const auto elements = sprites->elements();
    const bool sorted =
        std::is_sorted(elements.begin(), elements.end(), [](const auto& a, const auto& b) {
            return depth_less(a.component, b.component);
        });
    if (!sorted) sprites->sort_elements(depth_less);
}

void CameraSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                         orvane::GameControl&) {
    auto cameras = components.store_mut<Camera>();
    // Only the first call finds no singleton and stores a default Camera; later ticks keep and
    // step the same one.
    if (!cameras->get_singleton()) cameras->set_singleton(Camera{});
    const auto step = [this](Camera& c) {
        // fmax/fmin take the other operand when one is NaN.
        c.x = std::fmin(std::fmax(c.x, c.min_x), c.max_x);
        c.y = std::fmin(std::fmax(c.y, c.min_y), c.max_y);
        // On the first tick last_x holds no earlier position, so it is seeded with the clamped
        // one; previous then equals current and the first frame is drawn without motion.
        if (first_tick_) {
            c.last_x = c.x;
            c.last_y = c.y;
        }
        // previous_* ends up as the position after the prior tick and last_* as this tick's, which
        // camera_view interpolates between.
        c.previous_x = c.last_x;
        c.previous_y = c.last_y;
        c.last_x = c.x;
        c.last_y = c.y;
    };
    step(*cameras->get_singleton_mut());
    for (auto [owner, camera] : cameras->elements_mut())
        step(camera);
    // The flag is per system and is cleared after all cameras present now are stepped, so cameras
    // added on later ticks get no seeding.
    first_tick_ = false;
}

void SpriteDrawer::draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
                        const orvane::Transform& view, float interpolation) {
    using orvane::Transform;
    const auto physicals = components.store<Physical>();
    const auto sprites = components.store<Sprite>();
    const auto cameras = components.store<Camera>();
    const Camera* camera = cameras->get_singleton();
    if (camera == nullptr) ORVANE_PANIC("Could not obtain Camera singleton!");

    const Transform v = camera_view(view, *camera, interpolation, settings_);
    const bool shadow = settings_.shadow_pass;
    // In the shadow pass every sprite is drawn black at shadow_alpha times its own alpha.
    const float alpha_factor = shadow ? shadow_alpha : 1.0f;
    orvane::DrawSpriteInfo info;
    info.shader = 0;
    info.color =
        shadow ? std::array<float, 3>{0.0f, 0.0f, 0.0f} : std::array<float, 3>{1.0f, 1.0f, 1.0f};
    for (const auto& [owner, sprite] : sprites->elements()) {
        const Physical* physical = physicals->lookup(owner);
        // Entities without a Physical have no position to draw at, so their sprites are skipped.
        if (physical == nullptr || !sprite.visible || (shadow && !sprite.shadow)) continue;
        const auto [px, py] = draw_position(*physical, interpolation, settings_.round_positions);
        // The origin (a fraction of the quad) lies on the position.
        info.transform = v * Transform::translation(px, py) * Transform::rotation(sprite.angle) *
                         Transform::scaling(sprite.width, sprite.height);
        // The negated origin shifts the scaled quad: with origin 0.5, 0.5 the quad's centre lands
        // on (px, py).
        info.offset = {-sprite.origin_x, -sprite.origin_y};
        info.texture_rect = sprite.texture_rect;
        info.sheet = sprite.sheet;
        info.alpha = sprite.alpha * alpha_factor;
        draw.renderer->draw_sprite(info);
    }
}

} // namespace zandrel
