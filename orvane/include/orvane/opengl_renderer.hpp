#pragma once
// The OpenGL 3.2 core renderer on an SDL window. Upscale mode draws at the
// base size into an off-screen picture, enlarges it by a whole factor with
// nearest-neighbour sampling and fits that into the window with linear
// filtering; direct mode draws straight into the window, clipped to the
// fitted base area. Outside the picture the window stays black.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include <orvane/renderer.hpp>
#include <orvane/sdl_handles.hpp>
#include <orvane/sprite_batch.hpp>
#include <orvane/viewport.hpp>

namespace orvane {

// The glue between SDL and the OpenGL context: the window and the context.
// The context is deleted when the backend is released.
class SdlGlBackend {
public:
    // Takes ownership of `context` (an SDL_GLContext) made on `window`.
    SdlGlBackend(std::shared_ptr<SdlWindow> window, void* context);
    ~SdlGlBackend();
    SdlGlBackend(const SdlGlBackend&) = delete;
    SdlGlBackend& operator=(const SdlGlBackend&) = delete;

    // SDL_GL_SwapWindow; always reports success.
    bool swap_buffers() const;
    // Null for a name with a NUL byte, otherwise SDL_GL_GetProcAddress.
    void* get_proc_address(std::string_view name) const;
    // The drawable size: width, height.
    std::array<std::uint32_t, 2> get_framebuffer_dimensions() const;
    bool is_current() const;
    // SDL_GL_MakeCurrent; a failure is fatal.
    void make_current() const;

    const std::shared_ptr<SdlWindow>& window() const { return window_; }

private:
    std::shared_ptr<SdlWindow> window_;
    void* context_;
};

class OpenGlRenderer final : public Renderer {
public:
    // What `create` hands back: the renderer and a second handle of the
    // window it made, for the DrawControl.
    struct Created {
        std::unique_ptr<OpenGlRenderer> renderer;
        std::shared_ptr<SdlWindow> window;
    };

    // Makes the window, the context and every GPU object, and connects the
    // prepared stores to the config's sheets and shaders stores. The window
    // is windowed; the caller sets the start mode and then the viewport.
    static datapack::Result<Created, RendererError> create(const RendererConfig& config);

    ~OpenGlRenderer() override;

    const Transform& view_transform() const override;
    StoreSyncResult sync_sheet_store(datapack::DataStore<datapack::Sheet>& sheets) override;
    StoreSyncResult sync_shader_store(datapack::DataStore<datapack::Shader>& shaders) override;
    void draw_sprite(const DrawSpriteInfo& info) override { batch_.draw_sprite(info); }
    void draw_fill(const DrawFillInfo& info) override { batch_.draw_fill(info); }
    void recalculate_viewport(float base_width, float base_height) override;
    void draw() override;
    void present() override;
    void flush() override { batch_.flush(); }

    const Viewport& viewport() const;
    bool frame_open() const;
    std::size_t queued_count() const { return batch_.queued_count(); }

    struct State;

private:
    explicit OpenGlRenderer(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    SpriteBatch batch_;
};

} // namespace orvane
