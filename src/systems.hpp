#pragma once
// The game scene's general-purpose systems: the animation step, the depth
// sort of the sprites, the camera, and the sprite drawer.

#include <orvane/systems.hpp>

#include "util/drawing.hpp"

namespace zandrel {

// Steps every actor's animation and copies its current frame into the
// entity's sprite.
class ActorSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

// Keeps the sprite store sorted by depth (stable), so the sprite drawer draws
// lower depths first. A depth that is not a number is fatal.
class SpriteSortSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

// Creates the camera singleton at (0, 0) on the first tick, keeps it within
// its bounds and remembers the previous position for drawing between ticks.
class CameraSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;

private:
    bool first_tick_ = true;
};

// Draws every visible sprite, in store (depth) order, at its object's place
// between ticks; in the shadow pass only those that cast a shadow, in black.
class SpriteDrawer final : public orvane::DrawerSystem {
public:
    explicit SpriteDrawer(DrawerSettings settings) : settings_(settings) {}

    void draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
              const orvane::Transform& view, float interpolation) override;

private:
    DrawerSettings settings_;
};

} // namespace zandrel
