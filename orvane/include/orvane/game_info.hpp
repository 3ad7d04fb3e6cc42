#pragma once
// The engine configuration a game hands to Gameloop::create. The command line
// changes a working copy of it (fullscreen, interpolation, kiosk and the
// frame-rate limit); the game's own record is never changed.

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

struct GameInfo {
    // The game's top-level module name; must not be empty. The default logger
    // writes records whose target begins with it.
    std::string package_name;
    // The window title.
    std::string display_name;
    // Logic ticks per second.
    double logic_rate = 60.0;
    // Frame-rate limit used with interpolation. Always replaced from the
    // command line, so the game's value has no effect.
    std::optional<double> fps_limit;
    // Size of the base view in pixels.
    std::uint32_t base_width = 0;
    std::uint32_t base_height = 0;
    // The window's initial size as a multiple of the base size (1..8).
    std::uint32_t window_scale = 1;
    // Default filtering of sheets without their own setting: true linear,
    // false nearest.
    bool texture_filtering = false;
    // Draw at base size off-screen and enlarge by a whole factor (true), or
    // draw straight into the window (false).
    bool upscale_mode = false;
    // Start in fullscreen-desktop mode.
    bool fullscreen = false;
    // Frame interpolation with the frame-rate limit.
    bool interpolate = false;
    // Forced fullscreen; the window system's quit request and Alt+Return are
    // ignored.
    bool kiosk = false;
};

} // namespace orvane
