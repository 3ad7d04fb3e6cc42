#pragma once
// The game scene's background; kept as the singleton of its store.

#include <cstdint>

#include "components.hpp"

namespace zandrel::objects::background {

struct Background {
    DataId sheet = 0;
    std::uint32_t tick = 0; // ticks of the scene, 1 in its first
};

} // namespace zandrel::objects::background
