#include "orvane/viewport.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {
namespace {

// f32 to u32 with saturation: NaN and negatives give 0, values beyond the
// range give the largest u32. Truncates toward zero.
std::uint32_t saturate_u32(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// The pixels of a w x h framebuffer that show an area of aspect o fitted
// into it, centred; origin bottom left, as the scissor takes it. An odd
// margin leaves the extra pixel at the top or the right.
ClipRect fit_clip(std::uint32_t width, std::uint32_t height, float o) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float m = w / h;
    ClipRect clip{0, 0, width, height};
    if (m > o) {
        const std::uint32_t cw = saturate_u32(h * o);
        clip.left = (width - cw) >> 1;
        clip.width = cw;
    } else if (o > m) {
        const std::uint32_t ch = saturate_u32(w / o);
        clip.bottom = (height - ch) >> 1;
        clip.height = ch;
    }
    return clip;
}

} // namespace

Viewport compute_viewport(std::uint32_t window_w, std::uint32_t window_h, std::uint32_t drawable_w,
                          std::uint32_t drawable_h, float base_w, float base_h, bool upscale_mode,
                          const Viewport& previous) {
    const float w = static_cast<float>(window_w);
    const float h = static_cast<float>(window_h);
    const float m = w / h;           // the window's aspect
    const float o = base_w / base_h; // the base aspect

    Viewport result;
    if (upscale_mode) {
        float r = 1.0f;
        float offset_y = 0.0f;
        result.view_size = {1.0f, 1.0f};
        if (m > o) {
            r = m / o;
            result.view_size = {r, 1.0f};
        } else if (o > m) {
            result.view_size = {1.0f, o / m};
            offset_y = (o / m - 1.0f) * 0.5f;
        }
        result.view_offset = {(r - 1.0f) * 0.5f, offset_y};
        result.clip.reset();
        // The fitted scale rounded to the nearest whole number (half away
        // from zero), never below 1.
        result.upscale_factor =
            std::max<std::uint32_t>(1, saturate_u32(std::round(w / base_w / r)));
        return result;
    }

    result.view_size = {base_w, base_h};
    if (m > o) {
        result.view_size = {m / o * base_w, base_h};
    } else if (o > m) {
        result.view_size = {base_w, o / m * base_h};
    }
    result.view_offset = {(result.view_size[0] - base_w) * 0.5f,
                          (result.view_size[1] - base_h) * 0.5f};
    result.clip = fit_clip(drawable_w, drawable_h, o);
    result.upscale_factor = previous.upscale_factor;
    return result;
}

} // namespace orvane
