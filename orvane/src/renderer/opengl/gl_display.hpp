#pragma once
// The renderer's display: the SDL/OpenGL backend with the function table
// loaded through it. Shared by the renderer, its preparers and every GPU
// object, so the context outlives all of them; accesses are counted.

#include <memory>
#include <utility>

#include <orvane/opengl_renderer.hpp>
#include <orvane_datapack/counted_access.hpp>

#include "renderer/opengl/gl_functions.hpp"

namespace orvane {

// The OpenGL context with its SDL glue and the entry points loaded through it.
struct GlContext {
    std::unique_ptr<SdlGlBackend> backend;
    GlFunctions gl;
};

using GlDisplay = datapack::Counted<GlContext>;

enum class GlObjectKind { Texture, Buffer, VertexArray, Framebuffer, Program };

// One owned GL object name; deleted through the display it was made on.
template <GlObjectKind Kind> class GlObject {
public:
    GlObject() = default;
    GlObject(std::shared_ptr<const GlDisplay> display, GLuint id)
        : display_(std::move(display)), id_(id) {}
    GlObject(GlObject&& other) noexcept
        : display_(std::move(other.display_)), id_(std::exchange(other.id_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            release();
            display_ = std::move(other.display_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~GlObject() { release(); }

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

private:
    void release() {
        if (id_ == 0 || !display_) return;
        const auto display = display_->shared();
        const GlFunctions& gl = display->gl;
        if constexpr (Kind == GlObjectKind::Texture) gl.DeleteTextures(1, &id_);
        if constexpr (Kind == GlObjectKind::Buffer) gl.DeleteBuffers(1, &id_);
        if constexpr (Kind == GlObjectKind::VertexArray) gl.DeleteVertexArrays(1, &id_);
        if constexpr (Kind == GlObjectKind::Framebuffer) gl.DeleteFramebuffers(1, &id_);
        if constexpr (Kind == GlObjectKind::Program) gl.DeleteProgram(id_);
        id_ = 0;
    }

    std::shared_ptr<const GlDisplay> display_;
    GLuint id_ = 0;
};

using GlTexture = GlObject<GlObjectKind::Texture>;
using GlBuffer = GlObject<GlObjectKind::Buffer>;
using GlVertexArray = GlObject<GlObjectKind::VertexArray>;
using GlFramebuffer = GlObject<GlObjectKind::Framebuffer>;
using GlProgram = GlObject<GlObjectKind::Program>;

} // namespace orvane
