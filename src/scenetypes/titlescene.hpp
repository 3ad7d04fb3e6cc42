#pragma once
// The title screen with its world select: the scene type of a title scene.

#include <orvane/systems.hpp>

namespace orvane {
struct GameControl;
}

namespace zandrel::scenetypes::titlescene {

struct TitleScene {
    void init(orvane::GameControl& game);
    orvane::ThinkerList thinkers() { return std::move(thinkers_); }
    orvane::DrawerList drawers() { return std::move(drawers_); }

private:
    orvane::ThinkerList thinkers_;
    orvane::DrawerList drawers_;
};

} // namespace zandrel::scenetypes::titlescene

namespace zandrel {
using scenetypes::titlescene::TitleScene;
}
