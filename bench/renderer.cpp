// What one frame of sprites costs the renderer: queuing 8192 sprites of one
// sheet and flushing them, against the same instanced draw issued by a
// minimal hand-written GL loop in the same context (baseline). Also the cost
// of one draw_sprite call, which must only copy, against a plain copy of the
// request into an array.
//
// llvmpipe rasterizes on the calling thread (LP_NUM_THREADS=0), so CPU time
// covers the whole draw. Needs a display: scripts/bench gives one.

#include <benchmark/benchmark.h>

#include <GL/glcorearb.h>
#include <SDL.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <orvane/opengl_renderer.hpp>
#include <orvane/resource_stores.hpp>
#include <orvane_datapack/filesystem_source.hpp>

namespace {

namespace fs = std::filesystem;
// Every timed renderer path draws this many sprites; the hand-written loop's instance buffer is
// sprite_count x 64 = 524,288 bytes.
constexpr std::size_t sprite_count = 8192;
// Base view of 480 x 264 pixels: the sprite positions stay inside it and the hand-written render
// target has this size.
constexpr std::uint32_t base_w = 480;
constexpr std::uint32_t base_h = 264;

// Counts heap allocations, to show that draw_sprite makes none.
std::size_t g_allocations = 0;

} // namespace

// Out of line, so that the compiler does not pair the malloc and free inside
// them with the new and delete expressions of their callers.
[[gnu::noinline]] void* operator new(std::size_t size) {
    // Counts every allocation made through global new in the process, including those of the
    // benchmark library; BM_DrawSprite reads only the difference around its own calls.
    ++g_allocations;
    // A zero-size request asks malloc for one byte so that a distinct pointer is returned; a null
    // from malloc becomes bad_alloc, as operator new requires.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both delete forms free, matching the malloc in operator new; the sized form ignores the size.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// One renderer with one 32 x 32 sheet, made once for every benchmark.
struct Fixture {
    // Temporary package root, made by mkdtemp and removed by the destructor.
    fs::path root;
    // Members are destroyed in reverse order: sprites, sheet, window, renderer, stores, video, and
    // root last.
    std::shared_ptr<orvane::SdlVideo> video;
    std::unique_ptr<orvane::ResourceStores> stores;
    std::unique_ptr<orvane::OpenGlRenderer> renderer;
    std::shared_ptr<orvane::SdlWindow> window;
    // Id of the one sheet, set from the store lookup; each sprite request refers to it.
    orvane::DataId sheet = 0;
    std::vector<orvane::DrawSpriteInfo> sprites;

    Fixture() {
        // mkdtemp rewrites the XXXXXX in place, which is why it is handed the string's mutable
        // buffer.
        std::string pattern = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        fs::create_directories(root / "bench" / "sheets");
        // 32 x 32 RGBA is 4096 bytes; i * 7 wraps modulo 256 through the cast.
        std::vector<std::uint8_t> pixels(32 * 32 * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7);
        // The simplified libpng API needs a zeroed png_image with its version set; row stride 0
        // means tightly packed rows.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 32;
        image.height = 32;
        image.format = PNG_FORMAT_RGBA;
        png_image_write_to_file(&image, (root / "bench" / "sheets" / "s.png").c_str(), 0,
                                pixels.data(), 0, nullptr);

        std::string error;
        // A throw here escapes the static's initializer in fixture(), so the next call tries to
        // build the Fixture again.
        video = orvane::SdlVideo::start(error);
        if (!video) throw std::runtime_error(error);
        auto sources = orvane::datapack::PackageSourceList::create();
        sources->add_source(std::make_unique<orvane::datapack::FilesystemSource>(root.string()));
        // All three stores read from the same source list.
        stores = std::make_unique<orvane::ResourceStores>(
            orvane::ResourceStores{orvane::datapack::DataStore<orvane::datapack::Sheet>(sources),
                                   orvane::datapack::DataStore<orvane::datapack::Shader>(sources),
                                   orvane::datapack::DataStore<orvane::datapack::Sound>(sources)});
        auto created = orvane::OpenGlRenderer::create({.video = video,
                                                       .stores = *stores,
                                                       .base_width = base_w,
                                                       .base_height = base_h,
                                                       .window_scale = 1,
                                                       .upscale_mode = true});
        if (!created) throw std::runtime_error(created.error().to_string());
        renderer = std::move(created->renderer);
        window = std::move(created->window);
        // The viewport is set to the base size, so the window and base view match 1:1 when the
        // sprites are placed.
        renderer->recalculate_viewport(base_w, base_h);
        // The sheet file is bench/sheets/s.png, found under package name "bench" and file name
        // "s.png", then synced to the renderer once.
        sheet = *stores->sheets.find_id("bench", "s.png");
        (void)renderer->sync_sheet_store(stores->sheets);

        // 16 x 16 sprites spread over the base view, as a busy frame would be.
        renderer->draw();
        // The view transform is read inside one draw and present pair and baked into every
        // request, so all iterations reuse the same matrices.
        const orvane::Transform view = renderer->view_transform();
        renderer->present();
        for (std::size_t i = 0; i < sprite_count; ++i) {
            orvane::DrawSpriteInfo info;
            info.sheet = sheet;
            // x = (i x 37) mod 464 and y = (i x 53) mod 248 keep every 16 x 16 sprite inside 480 x
            // 264; i = 20 gives x = 276, y = 68.
            const float x = static_cast<float>((i * 37) % (base_w - 16));
            const float y = static_cast<float>((i * 53) % (base_h - 16));
            // The unit quad is scaled to 16 x 16, moved to (x, y), then mapped by the view.
            info.transform =
                view * orvane::Transform::translation(x, y) * orvane::Transform::scaling(16, 16);
            // The hand-written shader computes uv = r.xy + corner x r.zw, so this rect samples the
            // top-left quarter, 16 x 16 texels of the 32 x 32 sheet.
            info.texture_rect = {0.0f, 0.0f, 0.5f, 0.5f};
            sprites.push_back(info);
        }
    }
    ~Fixture() { fs::remove_all(root); }
};

// Made on first use by whichever benchmark runs first, and destroyed at exit, which removes the
// temporary package.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// Looks the name up in the current GL context; the pointer is not checked for null.
template <typename F> F gl_proc(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// Waits until all submitted GL work is done, so timing edges fall after the rasterizer has
// finished.
void gl_finish() {
    gl_proc<PFNGLFINISHPROC>("glFinish")();
}

// Only queueing and flushing are timed: draw() before and present() after run paused, each
// followed by glFinish so their work does not spill into the timed part.
void BM_QueueAndFlush8192(benchmark::State& bench) {
    Fixture& f = fixture();
    for (auto _ : bench) {
        bench.PauseTiming();
        f.renderer->draw();
        gl_finish();
        bench.ResumeTiming();

        for (const auto& sprite : f.sprites)
            f.renderer->draw_sprite(sprite);
        f.renderer->flush();
        // The finish inside the timed span makes the flush's rasterization count toward the frame.
        gl_finish();

        bench.PauseTiming();
        f.renderer->present();
        gl_finish();
        bench.ResumeTiming();
    }
    // Items are sprites, so the report gives sprites per second.
    bench.SetItemsProcessed(bench.iterations() * sprite_count);
}
BENCHMARK(BM_QueueAndFlush8192)->Unit(benchmark::kMillisecond);

// The same frame by hand: the same 64-byte instances written from the same
// requests, one upload of the whole array, one instanced draw of the unit
// quad into a base-size target with the same sheet, blending on.
struct HandWrittenLoop {
    // The function pointers are fetched while the object is built, from the context the Fixture
    // made, so fixture() must run before a HandWrittenLoop is constructed.
    PFNGLBUFFERDATAPROC BufferData = gl_proc<PFNGLBUFFERDATAPROC>("glBufferData");
    PFNGLBINDBUFFERPROC BindBuffer = gl_proc<PFNGLBINDBUFFERPROC>("glBindBuffer");
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer =
        gl_proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    PFNGLBINDVERTEXARRAYPROC BindVertexArray =
        gl_proc<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray");
    PFNGLUSEPROGRAMPROC UseProgram = gl_proc<PFNGLUSEPROGRAMPROC>("glUseProgram");
    PFNGLBINDTEXTUREPROC BindTexture = gl_proc<PFNGLBINDTEXTUREPROC>("glBindTexture");
    PFNGLVIEWPORTPROC Viewport = gl_proc<PFNGLVIEWPORTPROC>("glViewport");
    PFNGLENABLEPROC Enable = gl_proc<PFNGLENABLEPROC>("glEnable");
    PFNGLBLENDFUNCPROC BlendFunc = gl_proc<PFNGLBLENDFUNCPROC>("glBlendFunc");
    PFNGLDRAWELEMENTSINSTANCEDPROC DrawElementsInstanced =
        gl_proc<PFNGLDRAWELEMENTSINSTANCEDPROC>("glDrawElementsInstanced");
    PFNGLFLUSHPROC Flush = gl_proc<PFNGLFLUSHPROC>("glFlush");

    // GL object names, 0 until the constructor generates them.
    GLuint program = 0, vao = 0, vertices = 0, indices = 0, instances = 0, texture = 0, fbo = 0,
           target = 0;
    // The seven instance attributes add up to 2+2+2+2+4+3+1 = 16 floats = 64 bytes, the stride the
    // upload assumes for each staged SpriteInstance.
    std::vector<orvane::SpriteInstance> staged = std::vector<orvane::SpriteInstance>(sprite_count);

    HandWrittenLoop() {
        auto GenBuffers = gl_proc<PFNGLGENBUFFERSPROC>("glGenBuffers");
        auto GenVertexArrays = gl_proc<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays");
        auto GenTextures = gl_proc<PFNGLGENTEXTURESPROC>("glGenTextures");
        auto TexImage2D = gl_proc<PFNGLTEXIMAGE2DPROC>("glTexImage2D");
        auto TexParameteri = gl_proc<PFNGLTEXPARAMETERIPROC>("glTexParameteri");
        auto GenFramebuffers = gl_proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
        auto FramebufferTexture2D =
            gl_proc<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
        auto VertexAttribPointer = gl_proc<PFNGLVERTEXATTRIBPOINTERPROC>("glVertexAttribPointer");
        auto EnableVertexAttribArray =
            gl_proc<PFNGLENABLEVERTEXATTRIBARRAYPROC>("glEnableVertexAttribArray");
        auto VertexAttribDivisor = gl_proc<PFNGLVERTEXATTRIBDIVISORPROC>("glVertexAttribDivisor");
        auto CreateShader = gl_proc<PFNGLCREATESHADERPROC>("glCreateShader");
        auto ShaderSource = gl_proc<PFNGLSHADERSOURCEPROC>("glShaderSource");
        auto CompileShader = gl_proc<PFNGLCOMPILESHADERPROC>("glCompileShader");
        auto CreateProgram = gl_proc<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
        auto AttachShader = gl_proc<PFNGLATTACHSHADERPROC>("glAttachShader");
        auto BindAttribLocation = gl_proc<PFNGLBINDATTRIBLOCATIONPROC>("glBindAttribLocation");
        auto LinkProgram = gl_proc<PFNGLLINKPROGRAMPROC>("glLinkProgram");

        // The instanced quad in as few lines as GLSL allows.
        const char* vs = "#version 140\n"
                         "in vec2 p; in vec2 c1; in vec2 c2; in vec2 c3; in vec2 o;"
                         "in vec4 r; in vec3 k; in float a;"
                         "out vec2 uv; out vec4 tint;"
                         "void main() { vec2 q = p + o;"
                         " gl_Position = vec4(c1 * q.x + c2 * q.y + c3, 0.0, 1.0);"
                         " uv = r.xy + p * r.zw; tint = vec4(k, a); }";
        // The fragment colour is the texel multiplied by the per-instance tint and alpha.
        const char* fs = "#version 140\n"
                         "uniform sampler2D t; in vec2 uv; in vec4 tint; out vec4 colour;"
                         "void main() { colour = texture(t, uv) * tint; }";
        program = CreateProgram();
        for (auto [type, text] :
             {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            const GLuint shader = CreateShader(type);
            ShaderSource(shader, 1, &text, nullptr);
            CompileShader(shader);
            AttachShader(program, shader);
        }
        // Locations are bound before LinkProgram, since bindings take effect only at link: 0 is
        // the per-vertex corner and 1 to 7 are per-instance.
        const char* names[] = {"p", "c1", "c2", "c3", "o", "r", "k", "a"};
        for (GLuint i = 0; i < 8; ++i)
            BindAttribLocation(program, i, names[i]);
        LinkProgram(program);

        GenVertexArrays(1, &vao);
        BindVertexArray(vao);
        // Four corners of the unit square, drawn as two triangles through six indices.
        const float corners[] = {0, 0, 1, 0, 1, 1, 0, 1};
        const std::uint16_t quad[] = {0, 1, 2, 2, 3, 0};
        GenBuffers(1, &vertices);
        BindBuffer(GL_ARRAY_BUFFER, vertices);
        BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        EnableVertexAttribArray(0);
        GenBuffers(1, &indices);
        // The element buffer binding is stored in the bound VAO, which lets the draw use a null
        // index offset.
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        GenBuffers(1, &instances);
        BindBuffer(GL_ARRAY_BUFFER, instances);
        // 524,288 bytes are reserved with no data; frame() fills the whole buffer again on every
        // call.
        BufferData(GL_ARRAY_BUFFER, sprite_count * 64, nullptr, GL_DYNAMIC_DRAW);
        const GLint sizes[] = {2, 2, 2, 2, 4, 3, 1};
        std::size_t offset = 0;
        // Offsets run 0, 8, 16, 24, 32, 48, 60 for c1, c2, c3, o, r, k, a, ending at 64; divisor 1
        // advances each attribute once per instance.
        for (GLuint i = 0; i < 7; ++i) {
            VertexAttribPointer(i + 1, sizes[i], GL_FLOAT, GL_FALSE, 64,
                                reinterpret_cast<const void*>(offset));
            EnableVertexAttribArray(i + 1);
            VertexAttribDivisor(i + 1, 1);
            offset += static_cast<std::size_t>(sizes[i]) * 4;
        }
        // Unbinding the VAO keeps the later buffer binds from changing its recorded state.
        BindVertexArray(0);

        // A 32 x 32 texture, the same size as the sheet, filled with the value 200.
        std::vector<std::uint8_t> pixels(32 * 32 * 4, 200);
        GenTextures(1, &texture);
        BindTexture(GL_TEXTURE_2D, texture);
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Nearest filtering on both axes means no mipmaps are needed for the texture to be
        // complete.
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GenTextures(1, &target);
        BindTexture(GL_TEXTURE_2D, target);
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, base_w, base_h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
        // MAX_LEVEL 0 makes the render target complete without mipmaps, so it can be a framebuffer
        // attachment.
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GenFramebuffers(1, &fbo);
        BindFramebuffer(GL_FRAMEBUFFER, fbo);
        FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Picks six of the nine transform entries as the three two-float vectors the shader combines
    // as c1 x corner.x + c2 x corner.y + c3, then uploads and draws all 8192 instances.
    void frame(const std::vector<orvane::DrawSpriteInfo>& sprites) {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const orvane::DrawSpriteInfo& s = sprites[i];
            const auto& m = s.transform.m;
            staged[i] = {{m[0], m[1]},   {m[3], m[4]}, {m[6], m[7]}, s.offset,
                         s.texture_rect, s.color,      s.alpha};
        }
        BindBuffer(GL_ARRAY_BUFFER, instances);
        // The whole buffer is re-specified with fresh data on every frame.
        BufferData(GL_ARRAY_BUFFER, sprite_count * 64, staged.data(), GL_DYNAMIC_DRAW);
        BindFramebuffer(GL_FRAMEBUFFER, fbo);
        Viewport(0, 0, base_w, base_h);
        UseProgram(program);
        BindTexture(GL_TEXTURE_2D, texture);
        Enable(GL_BLEND);
        BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        BindVertexArray(vao);
        DrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, sprite_count);
        // glFlush only submits; the caller's gl_finish waits for the draw to complete.
        Flush();
    }
};

// fixture() is called first so that a GL context exists before HandWrittenLoop fetches its
// functions.
void BM_HandWrittenInstancedDraw8192(benchmark::State& bench) {
    Fixture& f = fixture();
    HandWrittenLoop loop;
    for (auto _ : bench) {
        loop.frame(f.sprites);
        gl_finish();
    }
    bench.SetItemsProcessed(bench.iterations() * sprite_count);
}
BENCHMARK(BM_HandWrittenInstancedDraw8192)->Unit(benchmark::kMillisecond);

// draw_sprite alone: 8192 calls per iteration; the flush that empties the
// queue runs outside the timing (with no frame open it draws nothing).
void BM_DrawSprite(benchmark::State& bench) {
    Fixture& f = fixture();
    // Allocations are summed over every iteration, so any allocation in draw_sprite gives a
    // non-zero counter.
    std::size_t allocations = 0;
    for (auto _ : bench) {
        // The count is read just around the draw_sprite calls, leaving the paused flush out of it.
        const std::size_t before = g_allocations;
        for (const auto& sprite : f.sprites)
            f.renderer->draw_sprite(sprite);
        allocations += g_allocations - before;
        bench.PauseTiming();
        f.renderer->flush();
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * sprite_count);
    // Rate then inverted: total time / (iterations x 8192), the time one draw_sprite call takes.
    bench.counters["ns_per_sprite"] =
        benchmark::Counter(static_cast<double>(bench.iterations() * sprite_count),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_DrawSprite)->Unit(benchmark::kMicrosecond);

// Baseline: the same requests copied whole into a plain array.
void BM_CopySpriteRequests(benchmark::State& bench) {
    Fixture& f = fixture();
    // Sized once outside the loop, so the copies make no allocation.
    std::vector<orvane::DrawSpriteInfo> copies(sprite_count);
    for (auto _ : bench) {
        for (std::size_t i = 0; i < sprite_count; ++i) {
            copies[i] = f.sprites[i];
            // DoNotOptimize on each copy keeps the compiler from merging or dropping the stores;
            // ClobberMemory after the loop makes them count as written.
            benchmark::DoNotOptimize(copies[i]);
        }
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * sprite_count);
}
BENCHMARK(BM_CopySpriteRequests)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Rasterize on this thread, so that CPU time is the whole cost of a draw.
    ::setenv("LP_NUM_THREADS", "0", 0);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line flags end the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
