#pragma once
// The title screen: the game's name, a scrolling marquee, and either the eight
// fruit kinds with a hint each (title mode) or the eight-digit world select.
// Its state is kept as the singleton of its store.

#include <cstdint>

#include <orvane/systems.hpp>

#include "components.hpp"
#include "util/font.hpp"

namespace zandrel::objects::title {

inline constexpr std::uint8_t mode_title = 0;
inline constexpr std::uint8_t mode_world_select = 1;

// World numbers have eight digits: 0 to 99999999.
inline constexpr std::int32_t world_count = 100000000;

struct Title {
    DataId sheet = 0;
    Font text_font;
    Font marquee_font;
    std::uint32_t tick = 0;   // think steps since the title state was made
    std::int32_t world = 0;   // the world number as last shown
    std::uint32_t cursor = 0; // selected digit, 0 the ones digit
    std::uint8_t mode = mode_title;
};

// The narrow font of the marquee and the fruit hints, on `sheet`.
Font marquee_font(DataId sheet);

// The title screen's actions, as pressed this tick.
struct TitleKeys {
    bool accept = false;
    bool cancel = false;
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
};

// What a title step asks of the program.
enum class TitleRequest : std::uint8_t { None, StartGame, Quit };

// One think step on the title state: counts the tick, switches modes, and in
// world select moves the cursor and edits `world` (the kept world number),
// wrapping within eight digits. Accept comes first, then cancel, then the
// digits; cancel in world select only goes back to title mode.
TitleRequest step_title(Title& title, const TitleKeys& keys, std::int32_t& world);

// The title screen's one thinker: makes the title state in its first step,
// reads the actions "accept", "cancel", "left", "right", "up" and "down",
// keeps the chosen world number in the global data (an i32), and starts a
// game scene or asks the program to quit.
class TitleSystem final : public orvane::ThinkerSystem {
public:
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

// Paints the title screen on tick + a.
class TitleDrawer final : public orvane::DrawerSystem {
public:
    void draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
              const orvane::Transform& view, float interpolation) override;
};

} // namespace zandrel::objects::title
