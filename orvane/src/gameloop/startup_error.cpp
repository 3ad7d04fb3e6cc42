/*
 * Turns start-up failures into text: subsystem_name names an SDL subsystem, to_string formats
 * whichever cause the variant holds, and startup_failed panics with that text.
 */
#include "orvane/startup_error.hpp"

#include <orvane_core/panic.hpp>

namespace orvane {

std::string_view subsystem_name(SdlSubsystem subsystem) {
    switch (subsystem) {
    case SdlSubsystem::Main: return "Main";
    case SdlSubsystem::Event: return "Event";
    case SdlSubsystem::Video: return "Video";
    case SdlSubsystem::GameController: return "GameController";
    }
    // Reached only for a value that matches no enumerator, such as one cast from an integer.
    return "Unknown";
}

std::string StartupError::to_string() const {
    struct Shown {
        std::string operator()(const Sdl& e) const {
            return fmt::format("SDL {} subsystem: {}", subsystem_name(e.subsystem), e.text);
        }
        std::string operator()(const RendererError& e) const { return e.to_string(); }
        std::string operator()(const AudioError& e) const { return e.to_string(); }
    };
    return std::visit(Shown{}, cause);
}

void startup_failed(const StartupError& error) {
    ORVANE_PANIC("Startup failed: {}", error.to_string());
}

} // namespace orvane
