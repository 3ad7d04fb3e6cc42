#pragma once
// Texture and render-target creation shared by the renderer and the sheet
// preparer. Failures come back as the cause text; callers add their own
// prefix and decide whether the failure is fatal.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "renderer/opengl/gl_display.hpp"

namespace orvane {

// An RGBA8 texture of width x height from 8-bit RGBA rows (the first row is
// texture row 0), or uninitialised when `rgba` is null. With `mipmaps` a full
// chain is generated; without, the base and maximum level are 0.
std::variant<GlTexture, std::string>
create_rgba_texture(const std::shared_ptr<const GlDisplay>& display, std::uint32_t width,
                    std::uint32_t height, const std::uint8_t* rgba, bool mipmaps);

// An RGBA8 texture without mipmaps and a framebuffer drawing into it.
struct RenderTarget {
    GlTexture texture;
    GlFramebuffer framebuffer;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::variant<RenderTarget, std::string>
create_render_target(const std::shared_ptr<const GlDisplay>& display, std::uint32_t width,
                     std::uint32_t height);

} // namespace orvane
