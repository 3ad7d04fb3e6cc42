/*
 * Owns SDL resources through shared pointers. Subsystem handles start an SDL subsystem and quit it
 * when released, and the window handle destroys its SDL window. The window keeps a pointer to the
 * video handle, so video is not quit while the window exists.
 */
#include "orvane/sdl_handles.hpp"

#include <SDL.h>

#include <orvane_core/panic.hpp>

namespace orvane {

std::shared_ptr<SdlSubsystemHandle>
SdlSubsystemHandle::start(std::uint32_t flags, std::string& error,
                          std::shared_ptr<const void> keep_alive) {
    if (SDL_InitSubSystem(flags) != 0) {
        // On success error is left untouched; on failure it gets SDL's message and the caller gets
        // null.
        error = SDL_GetError();
        return nullptr;
    }
    return std::shared_ptr<SdlSubsystemHandle>(
        new SdlSubsystemHandle(flags, std::move(keep_alive)));
}

SdlSubsystemHandle::~SdlSubsystemHandle() {
    // SDL counts each subsystem's inits, so this quit balances only the init made in start.
    SDL_QuitSubSystem(flags_);
}

SdlVideo::SdlVideo(std::shared_ptr<const void> keep_alive)
    : SdlSubsystemHandle(SDL_INIT_VIDEO, std::move(keep_alive)) {}

std::shared_ptr<SdlVideo> SdlVideo::start(std::string& error,
                                          std::shared_ptr<const void> keep_alive) {
    // Same steps as the general start, with the video flag fixed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::shared_ptr<SdlVideo>(new SdlVideo(std::move(keep_alive)));
}

SdlWindow::SdlWindow(SDL_Window* window, std::shared_ptr<SdlVideo> video)
    : window_("The game window", window), video_(std::move(video)) {
    if (!window) ORVANE_PANIC("The game window handle needs a window");
}

SdlWindow::~SdlWindow() {
    // Destroying the window while access is lent out would leave the borrower with a destroyed
    // window.
    if (window_.is_borrowed()) ORVANE_PANIC("The game window was released while borrowed");
    SDL_DestroyWindow(*window_.shared());
}

} // namespace orvane
