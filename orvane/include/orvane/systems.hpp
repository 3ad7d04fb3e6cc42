#pragma once
// The two kinds of game system a scene runs: thinkers once per logic tick,
// drawers once per drawn frame, each list in the order it was registered.
// A system may keep state of its own between calls.

#include <memory>
#include <vector>

namespace orvane {

struct GameControl;
struct DrawControl;
struct Transform;
class SceneComponents;
class SceneControl;

class ThinkerSystem {
public:
    virtual ~ThinkerSystem() = default;

    // Runs once when the scene starts (the scene flushes after each start).
    virtual void start(SceneComponents& components, SceneControl& control, GameControl& game);
    // Runs once per logic tick (the scene flushes after each think).
    virtual void think(SceneComponents& components, SceneControl& control, GameControl& game) = 0;
    // Runs once when the scene ends (the scene flushes after each end).
    virtual void end(SceneComponents& components, SceneControl& control, GameControl& game);
};

// A drawer gets no SceneControl, so it cannot queue structural changes, and
// exclusive store access is a fatal error while it runs.
class DrawerSystem {
public:
    virtual ~DrawerSystem() = default;

    virtual void draw(SceneComponents& components, DrawControl& draw, const Transform& view,
                      float interpolation) = 0;
};

using ThinkerList = std::vector<std::unique_ptr<ThinkerSystem>>;
using DrawerList = std::vector<std::unique_ptr<DrawerSystem>>;

} // namespace orvane
