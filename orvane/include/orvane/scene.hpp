#pragma once
// The interface through which the game loop drives a scene, and the empty
// scene type that fills the loop's slots when no game scene is there.

#include <cstdint>

#include "orvane/systems.hpp"

namespace orvane {

struct GameControl;
struct DrawControl;
struct Transform;

class Scene {
public:
    virtual ~Scene() = default;

    // One logic tick; starts the scene first if it has not started.
    virtual void think(GameControl& game) = 0;
    // One frame; does nothing before the scene starts or after it ends.
    virtual void draw(DrawControl& draw, const Transform& view, float interpolation) = 0;
    // True when the scene started now, false when it had started already.
    virtual bool start(GameControl& game) = 0;
    // True when the scene ended now, false when it was not running.
    virtual bool end(GameControl& game) = 0;

    virtual std::uint64_t entity_count() const = 0;
    virtual std::uint64_t component_count() const = 0;
};

// The empty scene type: no data, no systems; starting a GenericScene of it
// warns that no scene is loaded.
struct NullScene {
    void init(GameControl& game);
    ThinkerList thinkers() { return {}; }
    DrawerList drawers() { return {}; }
};

} // namespace orvane
