#pragma once
// Seconds left and score at the top and bottom of the view; the font is kept
// as the singleton of its store.

#include <orvane/systems.hpp>

#include "components.hpp"
#include "util/font.hpp"

namespace zandrel::objects::hud {

struct Hud {
    Font font;
};

// Makes the HUD with its text font in the scene's first tick.
class HudSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

// Draws the whole seconds left (never below 0) and the score, which is shown
// in full only once the game is over.
class HudDrawer final : public orvane::DrawerSystem {
public:
    void draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
              const orvane::Transform& view, float interpolation) override;
};

} // namespace zandrel::objects::hud
