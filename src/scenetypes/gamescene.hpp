#pragma once
// The timed game: the scene type of a game scene. Its init builds the player
// and fruit animation sets and the text fonts and lists the scene's systems
// in their running and drawing order.

#include <memory>

#include <orvane/systems.hpp>

#include "util/animation.hpp"
#include "util/font.hpp"

namespace orvane {
struct GameControl;
}

namespace zandrel::scenetypes::gamescene {

struct GameScene {
    // Every player and fruit actor shares one of these.
    std::shared_ptr<const AnimationSet> player_animations = std::make_shared<AnimationSet>();
    std::shared_ptr<const AnimationSet> fruit_animations = std::make_shared<AnimationSet>();

    void init(orvane::GameControl& game);
    orvane::ThinkerList thinkers() { return std::move(thinkers_); }
    orvane::DrawerList drawers() { return std::move(drawers_); }

private:
    // Filled by init; handed to the scene right after it.
    orvane::ThinkerList thinkers_;
    orvane::DrawerList drawers_;
};

// The two animation sets of a game scene on the sheet `sheet`.
std::shared_ptr<const AnimationSet> player_animation_set(DataId sheet);
std::shared_ptr<const AnimationSet> fruit_animation_set(DataId sheet);

// The small font of the floating points and the text font of the banners.
Font point_marker_font(DataId sheet);
Font banner_font(DataId sheet);

} // namespace zandrel::scenetypes::gamescene

namespace zandrel {
using scenetypes::gamescene::GameScene;
}
