#pragma once
// A text banner in the middle of the view (bonuses, world number, hints).

#include <cstdint>
#include <string>
#include <utility>

#include <orvane/systems.hpp>

#include "components.hpp"
#include "util/font.hpp"

namespace zandrel::objects::banner {

struct Banner {
    std::string text;
    std::uint32_t tick = 0; // ticks lived
};

// Counts the ticks of every banner and removes it after its lifetime.
class BannerSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

// Draws each banner's text centred on its place (not interpolated), opaque
// up to tick 40 and fading out by tick 120.
class BannerDrawer final : public orvane::DrawerSystem {
public:
    explicit BannerDrawer(Font font) : font_(std::move(font)) {}

    void draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
              const orvane::Transform& view, float interpolation) override;

private:
    Font font_;
};

} // namespace zandrel::objects::banner
