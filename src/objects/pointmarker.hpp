#pragma once
// A floating score number over an eaten fruit.

#include <cstdint>
#include <string>
#include <utility>

#include <orvane/systems.hpp>

#include "components.hpp"
#include "util/font.hpp"

namespace zandrel::objects::pointmarker {

struct PointMarker {
    std::string text;
    std::uint32_t tick = 0; // ticks lived
};

// Counts the ticks of every point marker and removes it after its lifetime.
class PointMarkerSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

// Draws each marker's points centred 4 pixels above its place (not
// interpolated), opaque up to tick 96 and fading out over its last 24 ticks.
class PointMarkerDrawer final : public orvane::DrawerSystem {
public:
    explicit PointMarkerDrawer(Font font) : font_(std::move(font)) {}

    void draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
              const orvane::Transform& view, float interpolation) override;

private:
    Font font_;
};

} // namespace zandrel::objects::pointmarker
