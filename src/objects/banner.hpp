#pragma once
// A text banner in the middle of the view (bonuses, world number, hints).

#include <cstdint>
#include <string>

#include <orvane/systems.hpp>

#include "components.hpp"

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

} // namespace zandrel::objects::banner
