#pragma once
// The growing, fading picture shown when the last fruit of a layout is eaten.

#include <cstdint>

#include "components.hpp"

namespace zandrel::objects::burst {

struct Burst {
    std::uint32_t tick = 0; // ticks lived
};

} // namespace zandrel::objects::burst
