#pragma once
// How the base view fits into the window. Upscale mode: the base picture is
// enlarged by a whole factor and fitted into the window, centred, aspect kept;
// sizes are in units of the fitted picture. Direct mode: sprites go straight
// into the window; sizes are in base pixels and a scissor rectangle (drawable
// pixels, origin bottom left) clips drawing to the base area.
//
// The window's size is in window coordinates; its drawable (the framebuffer
// that is drawn into) is larger on a high-density display, 2x on a typical
// one. Proportions come from the window, pixels from the drawable.

#include <array>
#include <cstdint>
#include <optional>

namespace orvane {

struct ClipRect {
    std::uint32_t left = 0;
    std::uint32_t bottom = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const ClipRect&) const = default;
};

struct Viewport {
    // Upscale: the window's size in units of the fitted picture (each >= 1).
    // Direct: the window's size in base pixels.
    std::array<float, 2> view_size{0.0f, 0.0f};
    // Margin between the view's edge and the picture, in view_size units.
    std::array<float, 2> view_offset{0.0f, 0.0f};
    // Direct mode only: the drawable's pixels that show the base area.
    std::optional<ClipRect> clip;
    // Upscale mode: the whole enlargement factor, >= 1.
    std::uint32_t upscale_factor = 1;
};

// Computes the viewport for a window of `window_w` x `window_h` (window
// coordinates) whose drawable is `drawable_w` x `drawable_h` pixels, and a
// base view of `base_w` x `base_h`. Direct mode keeps
// `previous.upscale_factor`.
Viewport compute_viewport(std::uint32_t window_w, std::uint32_t window_h, std::uint32_t drawable_w,
                          std::uint32_t drawable_h, float base_w, float base_h, bool upscale_mode,
                          const Viewport& previous);

} // namespace orvane
