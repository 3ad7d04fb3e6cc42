#pragma once
// A floating score number over an eaten fruit.

#include <cstdint>
#include <string>

#include <orvane/systems.hpp>

#include "components.hpp"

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

} // namespace zandrel::objects::pointmarker
