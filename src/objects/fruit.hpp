#pragma once
// A fruit on the field.

#include <cstdint>

#include "components.hpp"

namespace zandrel::objects::fruit {

struct Fruit {
    std::int32_t spawn_timer = 20; // ticks of the appearing effect left
    std::int32_t age = 0;          // ticks of play since the effect ended
    std::uint8_t kind = fruit_kind::raspberry;
};

} // namespace zandrel::objects::fruit
