/*
 * Creates textures and render targets and returns either the owned GL object or text naming the
 * failure. create_render_target builds on create_rgba_texture, with no pixels and no mipmaps, and
 * then attaches that texture to a new framebuffer. Both functions bind an object only while
 * configuring it, and reset that binding to 0 before returning.
 */
#include "renderer/opengl/gl_textures.hpp"

#include <limits>

#include <fmt/format.h>

namespace orvane {

std::variant<GlTexture, std::string>
create_rgba_texture(const std::shared_ptr<const GlDisplay>& display, std::uint32_t width,
                    std::uint32_t height, const std::uint8_t* rgba, bool mipmaps) {
    // GLsizei is signed, so a size above its maximum would turn negative in the cast; zero is
    // rejected as well. For example, 3000000000 x 1 returns "invalid texture size 3000000000 x 1".
    constexpr auto max_size = static_cast<std::uint32_t>(std::numeric_limits<GLsizei>::max());
    if (width == 0 || height == 0 || width > max_size || height > max_size)
        return fmt::format("invalid texture size {} x {}", width, height);

    const auto access = display->shared();
    const GlFunctions& gl = access->gl;
    // Drained first, so the single GetError below reports only this upload.
    gl.clear_errors();
    GLuint id = 0;
    gl.GenTextures(1, &id);
    if (id == 0) return std::string("glGenTextures gave no texture");
    // Owned from here on, so an error return that drops it deletes the GL texture again.
    GlTexture texture(display, id);

    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, id);
    // Rows of width * 4 bytes are always a multiple of 4, so alignment 4 never expects padding
    // between rows.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (mipmaps) {
        gl.GenerateMipmap(GL_TEXTURE_2D);
    } else {
        // Limiting the levels to 0 keeps the texture complete even under a mipmapping minification
        // filter, such as the one present uses on the upscale target.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    // Read before the unbind, so only the upload steps are judged.
    const GLenum error = gl.GetError();
    gl.BindTexture(GL_TEXTURE_2D, 0);
    if (error != GL_NO_ERROR) return gl_error_text(error);
    return texture;
}

std::variant<RenderTarget, std::string>
create_render_target(const std::shared_ptr<const GlDisplay>& display, std::uint32_t width,
                     std::uint32_t height) {
    auto texture = create_rgba_texture(display, width, height, nullptr, false);
    if (auto* error = std::get_if<std::string>(&texture)) return std::move(*error);

    const auto access = display->shared();
    const GlFunctions& gl = access->gl;
    GLuint id = 0;
    gl.GenFramebuffers(1, &id);
    if (id == 0) return std::string("glGenFramebuffers gave no framebuffer");
    RenderTarget target{std::move(std::get<GlTexture>(texture)), GlFramebuffer(display, id), width,
                        height};
    gl.BindFramebuffer(GL_FRAMEBUFFER, id);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                            target.texture.id(), 0);
    // The status is checked before the error flag, so an incomplete framebuffer is reported by its
    // status code even when an error was also set.
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    const GLenum error = gl.GetError();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        return fmt::format("the framebuffer is incomplete (status 0x{:04X})", status);
    if (error != GL_NO_ERROR) return gl_error_text(error);
    return target;
}

} // namespace orvane
