#include "systems.hpp"

#include <cmath>

#include <orvane/scene_components.hpp>
#include <orvane_core/panic.hpp>

#include "components.hpp"

namespace zandrel {

using components::Actor;
using components::Camera;
using components::Sprite;

void ActorSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                        orvane::GameControl&) {
    auto actors = components.store_mut<Actor>();
    auto sprites = components.store_mut<Sprite>();
    for (auto [owner, actor] : actors->elements_mut())
        actor.step(sprites->lookup_mut(owner));
}

namespace {

bool depth_less(const Sprite& a, const Sprite& b) {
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
    bool sorted = true;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        if (depth_less(elements[i].component, elements[i - 1].component)) {
            sorted = false;
            break;
        }
    }
    if (!sorted) sprites->sort_elements(depth_less);
}

void CameraSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                         orvane::GameControl&) {
    auto cameras = components.store_mut<Camera>();
    if (!cameras->get_singleton()) cameras->set_singleton(Camera{});
    const auto step = [this](Camera& c) {
        // fmax/fmin take the other operand when one is NaN.
        c.x = std::fmin(std::fmax(c.x, c.min_x), c.max_x);
        c.y = std::fmin(std::fmax(c.y, c.min_y), c.max_y);
        if (first_tick_) {
            c.last_x = c.x;
            c.last_y = c.y;
        }
        c.previous_x = c.last_x;
        c.previous_y = c.last_y;
        c.last_x = c.x;
        c.last_y = c.y;
    };
    step(*cameras->get_singleton_mut());
    for (auto [owner, camera] : cameras->elements_mut())
        step(camera);
    first_tick_ = false;
}

} // namespace zandrel
