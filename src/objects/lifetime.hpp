#pragma once
// The short life of point markers, banners and bursts: each counts its ticks
// and is removed in the tick its count passes the lifetime, so the drawers see
// the counts 1 to 120.

#include <cstdint>

#include <orvane/scene_components.hpp>
#include <orvane/scene_control.hpp>

namespace zandrel::objects {

inline constexpr std::uint32_t lifetime = 120;

// Adds one tick to the `tick` of every T and queues the removal of those past
// the lifetime; `also` runs for every element after its count (removed ones
// included) with the owner and the element.
template <typename T, typename Also>
void count_lifetimes(orvane::ComponentStore<T>& store, orvane::SceneControl& control, Also also) {
    for (auto [owner, element] : store.elements_mut()) {
        element.tick += 1;
        if (element.tick > lifetime) control.remove_entity(owner);
        also(owner, element);
    }
}

template <typename T>
void count_lifetimes(orvane::ComponentStore<T>& store, orvane::SceneControl& control) {
    count_lifetimes(store, control, [](orvane::Entity, const T&) {});
}

} // namespace zandrel::objects
