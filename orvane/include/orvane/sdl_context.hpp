#pragma once
// SDL itself, started with no subsystems (SDL_Init(0)). SDL_Quit runs when
// the last holder lets go; the subsystem handles started on it hold it as
// their keep-alive, so SDL shuts down only after its last part.

#include <memory>
#include <string>

namespace orvane {

class SdlContext {
public:
    // Starts SDL. On failure returns null and puts SDL_GetError's text into
    // `error`.
    static std::shared_ptr<SdlContext> start(std::string& error);

    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;

private:
    SdlContext() = default;
};

} // namespace orvane
