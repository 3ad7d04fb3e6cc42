#pragma once
// The drawing context handed to every drawer: the active renderer, the game
// window and the video subsystem that keeps it alive, the base view size and
// a copy of the kiosk setting.

#include <array>
#include <memory>

#include <orvane/renderer.hpp>
#include <orvane/sdl_handles.hpp>

namespace orvane {

struct DrawControl {
    std::unique_ptr<Renderer> renderer;
    std::shared_ptr<SdlWindow> window; // absent when the engine runs without SDL
    std::shared_ptr<SdlVideo> video;   // absent without SDL
    std::array<float, 2> base_size{100.0f, 100.0f};
    bool kiosk = false; // while set, the window never leaves fullscreen

    DrawControl() = default;
    DrawControl(std::unique_ptr<Renderer> renderer, std::shared_ptr<SdlWindow> window,
                std::shared_ptr<SdlVideo> video, bool kiosk)
        : renderer(std::move(renderer)), window(std::move(window)), video(std::move(video)),
          kiosk(kiosk) {}
    DrawControl(DrawControl&&) = default;
    DrawControl& operator=(DrawControl&&) = default;

    // The renderer goes first (its GL context needs the window), then the
    // window, then the video subsystem.
    ~DrawControl() {
        renderer.reset();
        window.reset();
        video.reset();
    }
};

} // namespace orvane
