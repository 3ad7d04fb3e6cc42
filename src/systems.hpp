#pragma once
// The game scene's general-purpose thinkers: the animation step, the depth
// sort of the sprites and the camera.

#include <orvane/systems.hpp>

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

} // namespace zandrel
