/*
 * Wraps an SDL window and an SDL OpenGL context so the renderer can swap buffers, look up GL entry
 * points, read the drawable size and make the context current. Each call that touches the window
 * first takes the window's shared access and holds it until the call returns.
 */
#include <SDL.h>

#include <orvane/opengl_renderer.hpp>
#include <orvane_core/panic.hpp>

#include <string>

namespace orvane {

SdlGlBackend::SdlGlBackend(std::shared_ptr<SdlWindow> window, void* context)
    : window_(std::move(window)), context_(context) {}

// The context is deleted here, before the window_ member is released.
SdlGlBackend::~SdlGlBackend() {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool SdlGlBackend::swap_buffers() const {
    const auto window = window_->shared();
    SDL_GL_SwapWindow(*window);
    return true;
}

void* SdlGlBackend::get_proc_address(std::string_view name) const {
    const auto window = window_->shared();
    // A name with an embedded NUL would be cut short by c_str() and look up a different function,
    // so it gets nullptr instead.
    if (name.find('\0') != std::string_view::npos) return nullptr;
    // The copy supplies the terminating NUL that a string_view need not have.
    const std::string terminated(name);
    return SDL_GL_GetProcAddress(terminated.c_str());
}

std::array<std::uint32_t, 2> SdlGlBackend::get_framebuffer_dimensions() const {
    const auto window = window_->shared();
    int width = 0;
    int height = 0;
    // In pixels, which can differ from the window size on high-DPI displays.
    SDL_GL_GetDrawableSize(*window, &width, &height);
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

bool SdlGlBackend::is_current() const {
    return SDL_GL_GetCurrentContext() == context_;
}

void SdlGlBackend::make_current() const {
    const auto window = window_->shared();
    if (SDL_GL_MakeCurrent(*window, static_cast<SDL_GLContext>(context_)) != 0)
        ORVANE_PANIC("{}", SDL_GetError());
}

} // namespace orvane
