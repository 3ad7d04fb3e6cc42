#pragma once
// The growing, fading picture shown when the last fruit of a layout is eaten.

#include <cstdint>

#include <orvane/systems.hpp>

#include "components.hpp"

namespace zandrel::objects::burst {

struct Burst {
    std::uint32_t tick = 0; // ticks lived
};

// Grows and fades every burst through its sprite and removes it after its
// lifetime.
class BurstSystem final : public orvane::ThinkerSystem {
public:
    explicit BurstSystem(DataId sheet) : sheet_(sheet) {}
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;

private:
    DataId sheet_;
};

} // namespace zandrel::objects::burst
