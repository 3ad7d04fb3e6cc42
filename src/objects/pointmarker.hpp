#pragma once
// A floating score number over an eaten fruit.

#include <cstdint>
#include <string>

#include "components.hpp"

namespace zandrel::objects::pointmarker {

struct PointMarker {
    std::string text;
    std::uint32_t tick = 0; // ticks lived
};

} // namespace zandrel::objects::pointmarker
