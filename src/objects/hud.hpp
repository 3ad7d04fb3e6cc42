#pragma once
// Seconds left and score; kept as the singleton of its store.

#include "components.hpp"
#include "util/font.hpp"

namespace zandrel::objects::hud {

struct Hud {
    Font font;
};

} // namespace zandrel::objects::hud
