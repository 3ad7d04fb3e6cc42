#pragma once
// RAII handles over SDL objects that several engine parts share: a started
// SDL subsystem (SDL_QuitSubSystem when its last holder lets go) and the game
// window (SDL_DestroyWindow when its last holder lets go). The window's
// accesses are counted on the engine's single thread: any number of shared
// holders or one exclusive holder; a conflicting access is a fatal error.
//
//     std::string error;
//     auto video = SdlVideo::start(error);      // null: error holds SDL's text
//     auto window = std::make_shared<SdlWindow>(SDL_CreateWindow(...), video);
//     SDL_SetWindowTitle(*window->exclusive(), "title");

#include <cstdint>
#include <memory>
#include <string>

#include <orvane_datapack/counted_access.hpp>

struct SDL_Window;

namespace orvane {

// One or more started SDL subsystems (SDL_InitSubSystem with `flags`).
class SdlSubsystemHandle {
public:
    // Starts the subsystems. On failure returns null and puts SDL_GetError's
    // text into `error`. `keep_alive` is held until the subsystems are shut
    // down, e.g. the handle of the SDL context, so that SDL_Quit cannot run
    // before them.
    static std::shared_ptr<SdlSubsystemHandle> start(std::uint32_t flags, std::string& error,
                                                     std::shared_ptr<const void> keep_alive = {});

    virtual ~SdlSubsystemHandle();
    SdlSubsystemHandle(const SdlSubsystemHandle&) = delete;
    SdlSubsystemHandle& operator=(const SdlSubsystemHandle&) = delete;

    std::uint32_t flags() const { return flags_; }

protected:
    SdlSubsystemHandle(std::uint32_t flags, std::shared_ptr<const void> keep_alive)
        : flags_(flags), keep_alive_(std::move(keep_alive)) {}

private:
    std::uint32_t flags_;
    std::shared_ptr<const void> keep_alive_;
};

// The started SDL video subsystem (SDL_INIT_VIDEO).
class SdlVideo final : public SdlSubsystemHandle {
public:
    static std::shared_ptr<SdlVideo> start(std::string& error,
                                           std::shared_ptr<const void> keep_alive = {});

private:
    explicit SdlVideo(std::shared_ptr<const void> keep_alive);
};

// The game window. Holds the video subsystem until the window is destroyed.
class SdlWindow {
public:
    // Takes ownership of `window`, which must not be null.
    SdlWindow(SDL_Window* window, std::shared_ptr<SdlVideo> video);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    using Shared = datapack::SharedAccess<SDL_Window*>;
    using Exclusive = datapack::ExclusiveAccess<SDL_Window*>;

    // Shared access while the guard lives; fatal when held exclusively.
    [[nodiscard]] Shared shared() const { return window_.shared(); }
    // Exclusive access while the guard lives; fatal when held in any way.
    [[nodiscard]] Exclusive exclusive() { return window_.exclusive(); }

private:
    datapack::Counted<SDL_Window*> window_;
    std::shared_ptr<SdlVideo> video_;
};

} // namespace orvane
