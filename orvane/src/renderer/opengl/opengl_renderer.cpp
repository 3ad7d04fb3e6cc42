/*
 * Implements the OpenGL sprite renderer. create sets up an SDL window with a 3.2 core context, a
 * unit quad with an instance buffer, two built-in programs, a fallback texture and the GPU stores
 * that track sheet and shader data. State acts as the sprite batch's run drawer: upload fills the
 * instance buffer, and draw_run draws one run but does nothing outside an open frame. draw opens a
 * frame, clears the window and sets the view transform; present closes the frame and swaps. In
 * upscale mode, sprites go to a base-size target, and present enlarges that target in two passes.
 */
#include "orvane/opengl_renderer.hpp"

#include <cstring>
#include <limits>

#include <SDL.h>

#include <orvane/resource_stores.hpp>
#include <orvane_core/log.hpp>
#include <orvane_core/panic.hpp>

#include "renderer/opengl/fallback_image.hpp"
#include "renderer/opengl/gl_display.hpp"
#include "renderer/opengl/gl_textures.hpp"
#include "renderer/opengl/gpu_preparers.hpp"
#include "renderer/opengl/shaders.hpp"
#include "renderer/opengl/x11_error_trap.hpp"

namespace orvane {
namespace {

constexpr const char* log_target = "orvane::renderer::opengl";
// Room for one full batch; present reuses the same buffer for its two quads.
constexpr GLsizeiptr instance_buffer_bytes =
    static_cast<GLsizeiptr>(SpriteBatch::capacity * sizeof(SpriteInstance));

// How a texture is sampled by one draw.
struct Sampling {
    GLenum min_filter;
    GLenum mag_filter;
    // One wrap mode, applied to S, T and R alike.
    GLenum wrap;
};

// Where the instance attributes sit inside SpriteInstance.
struct InstanceAttribute {
    GLuint location;
    GLint components;
    std::size_t offset;
};
// Seven per-instance attributes, each read as floats with a stride of sizeof(SpriteInstance). Each
// component count must match its field, for example four floats for tex_coords.
constexpr InstanceAttribute instance_attributes[] = {
    {attr_transform_col1, 2, offsetof(SpriteInstance, transform_col1)},
    {attr_transform_col2, 2, offsetof(SpriteInstance, transform_col2)},
    {attr_transform_col3, 2, offsetof(SpriteInstance, transform_col3)},
    {attr_transform_offset, 2, offsetof(SpriteInstance, transform_offset)},
    {attr_tex_coords, 4, offsetof(SpriteInstance, tex_coords)},
    {attr_color, 3, offsetof(SpriteInstance, color)},
    {attr_alpha, 1, offsetof(SpriteInstance, alpha)},
};

// A full-target quad instance: transform columns (a, 0), (0, d), (tx, ty).
SpriteInstance quad_instance(float a, float d, float tx, float ty) {
    // Read as a matrix with these columns, quad_instance(2, 2, -1, -1) maps unit corner (0, 0) to
    // (-1, -1) and (1, 1) to (2 - 1, 2 - 1) = (1, 1).
    SpriteInstance instance{};
    instance.transform_col1 = {a, 0.0f};
    instance.transform_col2 = {0.0f, d};
    instance.transform_col3 = {tx, ty};
    instance.transform_offset = {0.0f, 0.0f};
    instance.tex_coords = {0.0f, 0.0f, 1.0f, 1.0f};
    instance.color = {1.0f, 1.0f, 1.0f};
    instance.alpha = 1.0f;
    return instance;
}

const char* gl_string(const GlFunctions& gl, GLenum name) {
    const auto* text = reinterpret_cast<const char*>(gl.GetString(name));
    // GetString returns null when the query fails; the empty text keeps the log formatting valid.
    return text ? text : "";
}

bool has_extension(const GlFunctions& gl, std::string_view name) {
    GLint count = 0;
    // A core profile has no single extension string, so the names are queried one by one through
    // GetStringi.
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* text = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, i));
        // Compared whole, so a name that is only a prefix of another extension does not match.
        if (text && name == text) return true;
    }
    return false;
}

RendererError init_failed(std::string_view prefix, std::string_view cause) {
    return RendererError::init_failed(fmt::format("{}{}", prefix, cause));
}

// A buffer filled with `size` bytes of `data` (or room only when data is null).
std::variant<GlBuffer, std::string> create_buffer(const std::shared_ptr<const GlDisplay>& display,
                                                  GLenum target, GLsizeiptr size, const void* data,
                                                  GLenum usage) {
    const auto access = display->shared();
    const GlFunctions& gl = access->gl;
    // Drained first, so the GetError after BufferData reports only this creation.
    gl.clear_errors();
    GLuint id = 0;
    gl.GenBuffers(1, &id);
    if (id == 0) return std::string("glGenBuffers gave no buffer");
    GlBuffer buffer(display, id);
    // The buffer stays bound on return. create relies on this: the vertex attribute pointer reads
    // the bound array buffer, and the element buffer binding is recorded in the bound vertex
    // array.
    gl.BindBuffer(target, id);
    gl.BufferData(target, size, data, usage);
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR) return gl_error_text(error);
    return buffer;
}

} // namespace

struct OpenGlRenderer::State final : RunDrawer {
    // Every GlObject and preparer also holds this display, so the context lives until the last of
    // them is gone.
    std::shared_ptr<GlDisplay> display;
    std::shared_ptr<SdlWindow> game_window;
    GlVertexArray vertex_array;
    GlBuffer quad_vertices;
    GlBuffer quad_indices;
    GlBuffer instance_buffer;
    GlTexture fallback_texture;
    std::array<GlProgram, 2> builtin_programs; // [0] solid, [1] textured
    // Drawable width and height, captured by draw. Its presence marks an open frame until present
    // resets it.
    std::optional<std::array<std::uint32_t, 2>> open_frame;
    std::optional<RenderTarget> low_res_target; // upscale mode only
    std::optional<RenderTarget> upscale_target; // made at the first present
    std::optional<GpuSheetStore> sheet_store;
    std::optional<GpuShaderStore> shader_store;
    Viewport viewport;
    // The factor that upscale_target was built for, 0 until the first present. present rebuilds
    // the target whenever the viewport's factor differs from this value.
    std::uint32_t built_factor = 0;
    Transform view_matrix = Transform::identity();
    // Copied from the config by create; low_res_target exists only when this is true.
    bool upscale_mode = true;

    void upload(const SpriteInstance* instances, std::size_t count) override {
        const auto access = display->shared();
        const GlFunctions& gl = access->gl;
        // The batch is written from offset 0, and draw_run later points the attributes at its
        // run's start within this data.
        gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer.id());
        // Orphans the old storage and writes the new in one call.
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SpriteInstance)),
                      instances, GL_DYNAMIC_DRAW);
    }

    void draw_run(std::size_t start, std::size_t end, const BatchKey& key) override;

    // Flush, not Finish: queued commands are submitted without waiting for them to complete.
    void finish() override {
        const auto access = display->shared();
        access->gl.Flush();
    }

    // Points the instance attributes at entry `start` of the instance buffer.
    void bind_instances(const GlFunctions& gl, std::size_t start, std::size_t end) const {
        // end is one past the last instance, so end equal to capacity is allowed. A missing
        // divisor means create set no divisors, and the instance attributes would then advance per
        // vertex.
        if (end > SpriteBatch::capacity || !gl.VertexAttribDivisor)
            ORVANE_PANIC("Failed to prepare instance buffer");
        gl.BindVertexArray(vertex_array.id());
        gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer.id());
        // Byte offset of the run's first instance; for example, start 3 gives 3 *
        // sizeof(SpriteInstance), which is added to each attribute's offset.
        const std::size_t base = start * sizeof(SpriteInstance);
        for (const InstanceAttribute& attribute : instance_attributes) {
            // DrawElementsInstanced always starts at instance 0, so a run that starts mid-buffer
            // is reached by re-pointing the attributes.
            gl.VertexAttribPointer(attribute.location, attribute.components, GL_FLOAT, GL_FALSE,
                                   sizeof(SpriteInstance),
                                   reinterpret_cast<const void*>(base + attribute.offset));
        }
    }

    // Sampling is stored on the texture object, so every bind rewrites all of it instead of
    // relying on what the texture's last user set.
    static void bind_texture(const GlFunctions& gl, GLuint texture, const Sampling& sampling) {
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(sampling.wrap));
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(sampling.wrap));
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, static_cast<GLint>(sampling.wrap));
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                         static_cast<GLint>(sampling.min_filter));
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                         static_cast<GLint>(sampling.mag_filter));
        // Comparison off, so the texture is sampled as colour.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }

    // Everything but blending, scissor and multisampling, which differ per pass.
    static void common_draw_state(const GlFunctions& gl) {
        // Reset for every draw, because another pass may have changed them. With depth, stencil
        // and culling off, each quad is drawn whatever its winding or order.
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.Disable(GL_DEPTH_TEST);
        gl.DepthMask(GL_FALSE);
        gl.Disable(GL_STENCIL_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // sRGB conversion off, so colours are written as the shader gives them.
        gl.Disable(GL_FRAMEBUFFER_SRGB);
    }

    static void draw_instances(const GlFunctions& gl, std::size_t count) {
        // Six indices, the two triangles of the unit quad, drawn once per instance.
        gl.DrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr,
                                 static_cast<GLsizei>(count));
        const GLenum error = gl.GetError();
        // Read straight after the draw; any flag left by the state calls just before it is
        // reported here as well.
        if (error != GL_NO_ERROR) ORVANE_PANIC("Draw operation failed: {}", gl_error_text(error));
    }

    // One enlargement pass of present: the quad of instance `slot`, textured,
    // no blending, into `framebuffer`.
    void draw_pass(const GlFunctions& gl, std::size_t slot, GLuint framebuffer, std::uint32_t width,
                   std::uint32_t height, GLuint texture, const Sampling& sampling) const {
        // Always the built-in textured program, never a loaded shader.
        gl.UseProgram(builtin_programs[1].id());
        bind_texture(gl, texture, sampling);
        common_draw_state(gl);
        // Without blending, the pass replaces whatever the target held.
        gl.Disable(GL_BLEND);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Enable(GL_MULTISAMPLE);
        gl.Enable(GL_DITHER);
        // Framebuffer 0 is the window.
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        // The quad's instance sits at index slot, written there by present with BufferSubData.
        bind_instances(gl, slot, slot + 1);
        draw_instances(gl, 1);
    }
};

void OpenGlRenderer::State::draw_run(std::size_t start, std::size_t end, const BatchKey& key) {
    // An empty run, or a run while no frame is open, draws nothing.
    if (start >= end || !open_frame) return;
    const auto access = display->shared();
    const GlFunctions& gl = access->gl;

    // Texture: the sheet's own, or the fallback checkerboard, linearly filtered.
    GLuint texture = fallback_texture.id();
    // Mirrored repeat for every texture here. The filters change only for a sheet that has a
    // texture, so the fallback is always sampled linearly.
    Sampling sampling{GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT};
    // A sheet unknown to the store, or one without a texture, is drawn with the checkerboard.
    if (const GpuSheetHandle* sheet = sheet_store->get(key.sheet); sheet && sheet->texture) {
        texture = sheet->texture.id();
        sampling.min_filter = sheet->linear_minification ? GL_LINEAR : GL_NEAREST;
        sampling.mag_filter = sheet->linear_magnification ? GL_LINEAR : GL_NEAREST;
    }
    // Program: the loaded one, or the built-in textured or solid one.
    GLuint program = builtin_programs[key.textured ? 1 : 0].id();
    if (const GpuShaderHandle* shader = shader_store->get(key.shader); shader && shader->program)
        program = shader->program.id();

    gl.UseProgram(program);
    bind_texture(gl, texture, sampling);
    common_draw_state(gl);
    gl.Enable(GL_BLEND);
    gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Straight alpha blending, the same for colour and alpha: src * a + dst * (1 - a). For
    // example, red at alpha 0.25 over white gives (1, 0.75, 0.75).
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                         GL_ONE_MINUS_SRC_ALPHA);
    // Without a clip, the scissor is switched off, so a rectangle left by an earlier draw does not
    // apply.
    if (viewport.clip) {
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(static_cast<GLint>(viewport.clip->left),
                   static_cast<GLint>(viewport.clip->bottom),
                   static_cast<GLsizei>(viewport.clip->width),
                   static_cast<GLsizei>(viewport.clip->height));
    } else {
        gl.Disable(GL_SCISSOR_TEST);
    }
    // Upscale mode draws into the base-size target with multisampling and dithering off. Otherwise
    // sprites go straight to the window at the drawable size that draw captured.
    if (upscale_mode) {
        gl.Disable(GL_MULTISAMPLE);
        gl.Disable(GL_DITHER);
        gl.BindFramebuffer(GL_FRAMEBUFFER, low_res_target->framebuffer.id());
        gl.Viewport(0, 0, static_cast<GLsizei>(low_res_target->width),
                    static_cast<GLsizei>(low_res_target->height));
    } else {
        gl.Enable(GL_MULTISAMPLE);
        gl.Enable(GL_DITHER);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, static_cast<GLsizei>((*open_frame)[0]),
                    static_cast<GLsizei>((*open_frame)[1]));
    }
    bind_instances(gl, start, end);
    draw_instances(gl, end - start);
}

datapack::Result<OpenGlRenderer::Created, RendererError>
OpenGlRenderer::create(const RendererConfig& config) {
    // 1. A 3.2 core context.
    const std::pair<SDL_GLattr, int> attributes[] = {
        {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE},
        {SDL_GL_CONTEXT_MAJOR_VERSION, 3},
        {SDL_GL_CONTEXT_MINOR_VERSION, 2},
    };
    // Names for the panic text, in the same order as the attributes.
    const char* attribute_names[] = {"SDL_GL_CONTEXT_PROFILE_MASK", "SDL_GL_CONTEXT_MAJOR_VERSION",
                                     "SDL_GL_CONTEXT_MINOR_VERSION"};
    for (std::size_t i = 0; i < std::size(attributes); ++i) {
        // Failing to set an attribute panics instead of returning an error.
        if (SDL_GL_SetAttribute(attributes[i].first, attributes[i].second) != 0)
            ORVANE_PANIC("couldn't set attribute {}: {}", attribute_names[i], SDL_GetError());
    }

    // 2. The window, windowed; the caller applies the start mode. An X error
    // on the way (a GL driver that cannot be loaded, say) fails the renderer
    // instead of ending the process; the trap outlives every GL object here.
    const X11ErrorTrap x11_errors;
    // Prefix for every failure up to the loaded entry points, the context's included.
    constexpr const char* window_failed = "Could not create game window: ";
    // In 64 bits: a product that wraps in 32 bits would pass as a small size.
    const std::uint64_t width = std::uint64_t{config.base_width} * config.window_scale;
    const std::uint64_t height = std::uint64_t{config.base_height} * config.window_scale;
    constexpr auto max_int = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // For example, a base of 320 x 180 at scale 4 gives 1280 x 720 and passes, while a width above
    // the int maximum fails with the size in the text.
    if (width > max_int || height > max_int)
        return datapack::fail(init_failed(
            window_failed, fmt::format("the size {} x {} is too large", width, height)));
    // Resizable and high-DPI, so the drawable size can differ from the window size;
    // recalculate_viewport reads both.
    SDL_Window* raw_window =
        SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(width), static_cast<int>(height),
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!raw_window)
        return datapack::fail(
            init_failed(window_failed, fmt::format("SDL error: {}", SDL_GetError())));
    auto window = std::make_shared<SdlWindow>(raw_window, config.video);
    // X errors are checked after each stage that talks to the display: the window, the context
    // with its functions, and the end of set-up.
    if (auto x_error = x11_errors.first_error(raw_window))
        return datapack::fail(init_failed(window_failed, *x_error));

    // 3. The context (current from here on) and the entry points.
    SDL_GLContext context = SDL_GL_CreateContext(raw_window);
    // The context is current from here on, and every GL call below goes through it.
    if (!context) return datapack::fail(init_failed(window_failed, SDL_GetError()));
    auto backend = std::make_unique<SdlGlBackend>(window, context);
    GlFunctions functions;
    // load also requires version 3.2, so an older context fails here with its version in the text.
    if (std::string missing = functions.load(*backend); !missing.empty())
        return datapack::fail(init_failed(window_failed, missing));
    if (auto x_error = x11_errors.first_error(raw_window))
        return datapack::fail(init_failed(window_failed, *x_error));
    // functions goes in as a copy, so the local table stays valid for the direct GL calls below.
    auto display =
        std::make_shared<GlDisplay>("The OpenGL display", GlContext{std::move(backend), functions});
    const GlFunctions& gl = functions;

    auto state = std::make_unique<State>();
    state->display = display;
    state->game_window = window;
    state->upscale_mode = config.upscale_mode;

    // 4. The base-size target of the upscale mode.
    if (config.upscale_mode) {
        // The base-size target is made only in upscale mode; draw and draw_run dereference it only
        // in that mode.
        auto target = create_render_target(display, config.base_width, config.base_height);
        if (auto* error = std::get_if<std::string>(&target))
            return datapack::fail(init_failed("Could not create framebuffer: ", *error));
        state->low_res_target = std::move(std::get<RenderTarget>(target));
    }

    // 5. The unit quad and the instance buffer.
    const float corners[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    // Two triangles over corners 0-1-2 and 2-3-0 of the unit square (0,0), (1,0), (1,1), (0,1), as
    // 16-bit indices to match the draw's GL_UNSIGNED_SHORT.
    const std::uint16_t indices[] = {0, 1, 2, 2, 3, 0};
    GLuint vertex_array = 0;
    // Bound before any buffer or attribute setup, so all of that setup is recorded in this vertex
    // array.
    gl.GenVertexArrays(1, &vertex_array);
    state->vertex_array = GlVertexArray(display, vertex_array);
    gl.BindVertexArray(vertex_array);
    auto vertices =
        create_buffer(display, GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    if (auto* error = std::get_if<std::string>(&vertices))
        return datapack::fail(init_failed("Could not create vertex buffer: ", *error));
    state->quad_vertices = std::move(std::get<GlBuffer>(vertices));
    // Reads the vertex buffer that create_buffer left bound: two floats per corner, tightly
    // packed.
    gl.VertexAttribPointer(attr_position, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(attr_position);
    // The index buffer binding belongs to the vertex array.
    auto index_buffer =
        create_buffer(display, GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    if (auto* error = std::get_if<std::string>(&index_buffer))
        return datapack::fail(init_failed("Could not create index buffer: ", *error));
    state->quad_indices = std::move(std::get<GlBuffer>(index_buffer));
    auto instances =
        create_buffer(display, GL_ARRAY_BUFFER, instance_buffer_bytes, nullptr, GL_DYNAMIC_DRAW);
    if (auto* error = std::get_if<std::string>(&instances))
        return datapack::fail(init_failed("Could not create instance buffer: ", *error));
    state->instance_buffer = std::move(std::get<GlBuffer>(instances));
    // Instance attributes point at offset 0 here, and bind_instances re-points them for each run.
    for (const InstanceAttribute& attribute : instance_attributes) {
        gl.VertexAttribPointer(attribute.location, attribute.components, GL_FLOAT, GL_FALSE,
                               sizeof(SpriteInstance),
                               reinterpret_cast<const void*>(attribute.offset));
        gl.EnableVertexAttribArray(attribute.location);
        // Divisor 1 advances each attribute once per instance instead of once per vertex. Without
        // the divisor this step is skipped, and bind_instances later panics.
        if (gl.VertexAttribDivisor) gl.VertexAttribDivisor(attribute.location, 1);
    }
    // Unbound, so later buffer binds cannot change this vertex array's element buffer.
    gl.BindVertexArray(0);

    // 6. What drives the display.
    ORVANE_INFO(log_target, "Renderer: {} {}", gl_string(gl, GL_VENDOR),
                gl_string(gl, GL_RENDERER));
    ORVANE_INFO(log_target, "OpenGL version: {}", gl_string(gl, GL_VERSION));

    // 7. Free video memory, where the driver tells.
    std::optional<GLint> free_kib;
    // The ATI query is made only when the NVIDIA one is absent. With neither, free_kib stays empty
    // and nothing is logged.
    if (has_extension(gl, "GL_NVX_gpu_memory_info")) {
        GLint value = 0;
        gl.GetIntegerv(0x9049, &value); // GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX
        free_kib = value;
    } else if (has_extension(gl, "GL_ATI_meminfo")) {
        GLint values[4] = {};
        gl.GetIntegerv(0x87FC, values); // GL_TEXTURE_FREE_MEMORY_ATI
        // Only the first of the four values is logged.
        free_kib = values[0];
    }
    // Shifting by 10 turns KiB into MiB, rounding down: 2097151 KiB logs as 2047 MiB.
    if (free_kib) ORVANE_INFO(log_target, "VRAM: {} MiB free", *free_kib >> 10);

    // 8. The built-in programs, solid first.
    const char* fragments[] = {solid_fragment_shader, textured_fragment_shader};
    // Index 0 gets the solid program and index 1 the textured one, matching draw_run's choice by
    // key.textured.
    for (std::size_t i = 0; i < 2; ++i) {
        auto program = compile_sprite_program(display, fragments[i]);
        if (auto* error = std::get_if<std::string>(&program))
            return datapack::fail(init_failed("Could not load shader: ", *error));
        state->builtin_programs[i] = std::move(std::get<GlProgram>(program));
    }

    // 9. The fallback checkerboard.
    FallbackImage image = decode_fallback_image();
    // The decoder's message already begins with "Failed to ...", so no prefix is added.
    if (!image.error.empty()) return datapack::fail(RendererError::init_failed(image.error));
    // Mipmapped like sheets.
    auto fallback =
        create_rgba_texture(display, image.width, image.height, image.rgba.data(), true);
    if (auto* error = std::get_if<std::string>(&fallback))
        return datapack::fail(init_failed("Could not upload texture: ", *error));
    state->fallback_texture = std::move(std::get<GlTexture>(fallback));

    // 10-11. The preparers and the prepared stores on the data stores.
    auto sheets = GpuSheetStore::create(
        config.stores.sheets, std::make_unique<SheetPreparer>(display, config.texture_filtering));
    // A store that cannot be created is a resource error, not an init error. The store receives
    // the preparer, which holds the display.
    if (!sheets)
        return datapack::fail(RendererError::resource_load_failed(fmt::format(
            "Failed to create GPU sheet handle store: {}", datapack::describe(sheets.error()))));
    state->sheet_store.emplace(std::move(*sheets));
    auto shaders =
        GpuShaderStore::create(config.stores.shaders, std::make_unique<ShaderPreparer>(display));
    if (!shaders)
        return datapack::fail(RendererError::resource_load_failed(fmt::format(
            "Failed to create GPU shader handle store: {}", datapack::describe(shaders.error()))));
    state->shader_store.emplace(std::move(*shaders));

    // The last X error check covers everything since the entry points were loaded.
    if (auto x_error = x11_errors.first_error(raw_window))
        return datapack::fail(init_failed("OpenGL set-up failed: ", *x_error));

    // 12. No viewport yet: the caller calls recalculate_viewport next.
    return Created{std::unique_ptr<OpenGlRenderer>(new OpenGlRenderer(std::move(state))),
                   std::move(window)};
}

// batch_ is given the State as its run drawer, so the batch's uploads and runs reach State::upload
// and State::draw_run.
OpenGlRenderer::OpenGlRenderer(std::unique_ptr<State> state)
    : state_(std::move(state)), batch_(*state_) {}

// Defined here, where State is complete, so that the unique_ptr can destroy it.
OpenGlRenderer::~OpenGlRenderer() = default;

const Transform& OpenGlRenderer::view_transform() const {
    return state_->view_matrix;
}

// Forwards to the prepared store, which runs SheetPreparer for the sheets it prepares.
StoreSyncResult OpenGlRenderer::sync_sheet_store(datapack::DataStore<datapack::Sheet>& sheets) {
    return state_->sheet_store->sync(sheets);
}

StoreSyncResult OpenGlRenderer::sync_shader_store(datapack::DataStore<datapack::Shader>& shaders) {
    return state_->shader_store->sync(shaders);
}

const Viewport& OpenGlRenderer::viewport() const {
    return state_->viewport;
}

bool OpenGlRenderer::frame_open() const {
    return state_->open_frame.has_value();
}

void OpenGlRenderer::recalculate_viewport(float base_width, float base_height) {
    State& s = *state_;
    // While a frame is open, the call only warns and keeps the old viewport.
    if (s.open_frame) {
        ORVANE_WARN(log_target, "Cannot recalculate viewport in the middle of drawing");
        return;
    }
    int width = 0;
    int height = 0;
    {
        // The window access is scoped to this block, so it ends before the display is accessed.
        const auto window = s.game_window->shared();
        SDL_GetWindowSize(*window, &width, &height);
    }
    // The scissor works on the framebuffer, which is drawable-sized.
    const auto [drawable_w, drawable_h] =
        s.display->shared()->backend->get_framebuffer_dimensions();
    s.viewport = compute_viewport(static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height), drawable_w, drawable_h,
                                  base_width, base_height, s.upscale_mode, s.viewport);
}

void OpenGlRenderer::draw() {
    State& s = *state_;
    // A second draw before present panics.
    if (s.open_frame) ORVANE_PANIC("Cannot call draw() twice without a present()");
    const auto access = s.display->shared();
    const GlFunctions& gl = access->gl;
    // Taken once per frame; draw_run and present use it for the window viewport.
    s.open_frame = access->backend->get_framebuffer_dimensions();

    // The whole window black, bars included.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Scissor off, so the clear reaches the whole window.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);

    if (s.upscale_mode) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, s.low_res_target->framebuffer.id());
        // The base target is cleared with the same black and with the scissor still off.
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        // Base pixel (x, y), y down, to (2x/W - 1, 1 - 2y/H).
        const auto w = static_cast<float>(s.low_res_target->width);
        const auto h = static_cast<float>(s.low_res_target->height);
        // Worked for a 320 x 180 base: pixel (0, 0) goes to (-1, 1), the top left, and (320, 180)
        // goes to (2 - 1, 1 - 2) = (1, -1).
        s.view_matrix =
            Transform::from_columns(2.0f / w, 0.0f, 0.0f, 0.0f, -2.0f / h, 0.0f, -1.0f, 1.0f, 1.0f);
    } else {
        // Base pixel (x, y) to ((x + ox) 2/vw - 1, 1 - (y + oy) 2/vh): the base
        // area lands centred on the clip rectangle.
        const auto [vw, vh] = s.viewport.view_size;
        const auto [ox, oy] = s.viewport.view_offset;
        // For example, with a view of 640 x 360 and an offset of (20, 0), base x = 0 lands at
        // 40/640 - 1 = -0.9375.
        s.view_matrix = Transform::from_columns(2.0f / vw, 0.0f, 0.0f, 0.0f, -2.0f / vh, 0.0f,
                                                2.0f * ox / vw - 1.0f, 1.0f - 2.0f * oy / vh, 1.0f);
    }
}

void OpenGlRenderer::present() {
    State& s = *state_;
    // Without an open frame, present does nothing, not even a swap.
    if (!s.open_frame) return;
    const auto access = s.display->shared();
    const GlFunctions& gl = access->gl;
    const auto [frame_w, frame_h] = *s.open_frame;

    if (s.upscale_mode) {
        const RenderTarget& low = *s.low_res_target;
        // Slot 0 covers the whole target, v = 0 at the bottom.
        const SpriteInstance whole = quad_instance(2.0f, 2.0f, -1.0f, -1.0f);
        gl.BindBuffer(GL_ARRAY_BUFFER, s.instance_buffer.id());
        // Reallocated at full capacity before the two partial writes, because the batch's last
        // upload may have left the buffer smaller than two instances.
        gl.BufferData(GL_ARRAY_BUFFER, instance_buffer_bytes, nullptr, GL_DYNAMIC_DRAW);
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, sizeof whole, &whole);

        // Rebuilt only when the factor changes; for example, factor 3 on a 320 x 180 base gives a
        // 960 x 540 target.
        if (s.viewport.upscale_factor != s.built_factor) {
            s.built_factor = s.viewport.upscale_factor;
            // The old target is released before the new one is made, so the two never exist at
            // once.
            s.upscale_target.reset();
            auto target = create_render_target(s.display, s.built_factor * low.width,
                                               s.built_factor * low.height);
            if (auto* error = std::get_if<std::string>(&target))
                ORVANE_PANIC("Could not create upscale framebuffer: {}", *error);
            s.upscale_target = std::move(std::get<RenderTarget>(target));
        }
        const RenderTarget& up = *s.upscale_target;

        // Pass 1: whole-factor enlargement, nearest neighbour.
        s.draw_pass(gl, 0, up.framebuffer.id(), up.width, up.height, low.texture.id(),
                    Sampling{GL_NEAREST, GL_NEAREST, GL_MIRRORED_REPEAT});

        // Pass 2: the enlarged picture fitted into the window, centred, linear.
        const auto [vx, vy] = s.viewport.view_size;
        const auto [ox, oy] = s.viewport.view_offset;
        const SpriteInstance fitted =
            quad_instance(2.0f / vx, 2.0f / vy, 2.0f * ox / vx - 1.0f, 2.0f * oy / vy - 1.0f);
        gl.BindBuffer(GL_ARRAY_BUFFER, s.instance_buffer.id());
        // Written to slot 1, so slot 0, which pass 1's draw reads, is left unchanged.
        gl.BufferSubData(GL_ARRAY_BUFFER, sizeof(SpriteInstance), sizeof fitted, &fitted);
        // Drawn to the window at the full drawable size. The mipmapping minification filter works
        // because the upscale target's texture is limited to level 0.
        s.draw_pass(gl, 1, 0, frame_w, frame_h, up.texture.id(),
                    Sampling{GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE});
    }

    s.open_frame.reset();
    // The window's framebuffer is bound again before the swap.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // A failed swap panics with SDL's error text.
    if (!access->backend->swap_buffers()) ORVANE_PANIC("Draw finish failed: {}", SDL_GetError());
}

} // namespace orvane
