#pragma once
// Why start-up failed: SDL, the renderer or the sound player could not be
// started. Gameloop::create and create_game_control return it; the game's
// entry point turns it into the fatal error "Startup failed: {}".

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include <orvane/renderer.hpp>
#include <orvane/sound_player.hpp>

namespace orvane {

// The part of SDL that failed. Main and Event are started by Gameloop::create,
// Video and GameController by create_game_control.
enum class SdlSubsystem : std::uint8_t { Main, Event, Video, GameController };

// "Main", "Event", "Video" or "GameController".
std::string_view subsystem_name(SdlSubsystem subsystem);

struct StartupError {
    // An SDL part and SDL's error text.
    struct Sdl {
        SdlSubsystem subsystem;
        std::string text;
    };

    std::variant<Sdl, RendererError, AudioError> cause;

    static StartupError sdl(SdlSubsystem subsystem, std::string text) {
        return {Sdl{subsystem, std::move(text)}};
    }

    // "SDL {} subsystem: {}", or the renderer's or sound player's error text.
    std::string to_string() const;
};

// Raises the fatal error "Startup failed: " + the error's text.
[[noreturn]] void startup_failed(const StartupError& error);

} // namespace orvane

template <> struct fmt::formatter<orvane::StartupError> : fmt::formatter<std::string_view> {
    template <typename FormatContext>
    auto format(const orvane::StartupError& error, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(error.to_string(), ctx);
    }
};
