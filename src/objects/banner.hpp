#pragma once
// A text banner in the middle of the view (bonuses, world number, hints).

#include <cstdint>
#include <string>

#include "components.hpp"

namespace zandrel::objects::banner {

struct Banner {
    std::string text;
    std::uint32_t tick = 0; // ticks lived
};

} // namespace zandrel::objects::banner
