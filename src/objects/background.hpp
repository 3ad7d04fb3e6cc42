#pragma once
// The game scene's background: one large quad that breathes and drifts about
// the middle of the view, tinted by the world's background hue. Its state is
// kept as the singleton of its store.

#include <cstdint>

#include <orvane/systems.hpp>

#include "components.hpp"

namespace zandrel::objects::background {

struct Background {
    DataId sheet = 0;
    std::uint32_t tick = 0; // ticks of the scene, 1 in its first
};

// Makes the background in the scene's first tick and counts the ticks.
class BackgroundSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

// Draws the background quad (no camera) on tick + a.
class BackgroundDrawer final : public orvane::DrawerSystem {
public:
    void draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
              const orvane::Transform& view, float interpolation) override;
};

} // namespace zandrel::objects::background
