#pragma once
// The title screen's state; kept as the singleton of its store.

#include <cstdint>

#include "components.hpp"
#include "util/font.hpp"

namespace zandrel::objects::title {

struct Title {
    DataId sheet = 0;
    Font text_font;
    Font marquee_font;
    std::uint32_t tick = 0;
    std::int32_t world = 0;
    std::uint32_t cursor = 0; // selected digit, 0 the ones digit
    std::uint8_t mode = 0;    // 0 title, 1 world select
};

} // namespace zandrel::objects::title
