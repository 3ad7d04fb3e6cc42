// The OpenGL renderer against a real window, real GL (Mesa llvmpipe under
// Xvfb) and real pixels read back from the window.

#include <gtest/gtest.h>

#include <GL/glcorearb.h>
#include <SDL.h>
#include <dlfcn.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <orvane/opengl_renderer.hpp>
#include <orvane/resource_stores.hpp>
#include <orvane_datapack/filesystem_source.hpp>

#include "capture_logger.hpp"
#include "virtual_display.hpp"

// Last: the X11 headers define macros (BadName, ...) that clash with names above.
#include <SDL_syswm.h>

namespace {

namespace fs = std::filesystem;
using orvane::DrawSpriteInfo;
using orvane::OpenGlRenderer;
using orvane::Transform;

using Rgba = std::array<std::uint8_t, 4>;

// Pixels read back from the window, four bytes per pixel, row by row; width and height give the
// stride that at() needs.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // top row first

    Rgba at(std::uint32_t x, std::uint32_t y) const {
        // Each pixel starts at byte (y * width + x) * 4; for a 128-wide image, (17, 9) starts at
        // (9 * 128 + 17) * 4 = 4676. Callers keep x below width and y below height.
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// A package folder "common/sheets" under a fresh temporary root.
class TempPackage {
public:
    TempPackage() {
        // mkdtemp replaces the XXXXXX in the buffer and creates that directory, so each fixture
        // gets its own root; the string must be writable, hence data() on a local copy.
        std::string pattern = (fs::temp_directory_path() / "orvane-renderer-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        // The FilesystemSource is given this root, so sheet() finds files under "common/sheets" as
        // package "common".
        fs::create_directories(root_ / "common" / "sheets");
    }
    // Removes the root with every sheet and marker written into it.
    ~TempPackage() { fs::remove_all(root_); }

    // Writes an 8-bit RGBA PNG sheet of w x h from `pixels` (top row first).
    void add_sheet(const std::string& name, std::uint32_t w, std::uint32_t h,
                   const std::vector<Rgba>& pixels) {
        // The simplified libpng API expects a zeroed png_image with only version, size and format
        // set before writing.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = w;
        image.height = h;
        image.format = PNG_FORMAT_RGBA;
        const std::string path = (root_ / "common" / "sheets" / name).string();
        // A row stride of 0 means rows are packed at w * 4 bytes, so pixels must hold w * h
        // entries. A failed ASSERT here returns only from this helper; the test itself goes on.
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
            << image.message;
    }
    void add_marker(const std::string& name) {
        // Writes an empty file; FilteringFollowsTheDefaultAndTheMarkers puts "smooth.png.filtered"
        // next to "smooth.png" and expects that sheet drawn with linear filtering.
        std::ofstream(root_ / "common" / "sheets" / name) << "";
    }

    std::string root() const { return root_.string(); }

private:
    fs::path root_;
};

// Reads a GL entry point for the test's own readback.
template <typename F> F gl_proc(const char* name) {
    // F must match the real signature of the GL function; nothing checks it or checks for a null
    // result.
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// Each test gets a fresh package folder, video subsystem and store set from SetUp; make() then
// builds the renderer and window from them.
class OpenGlRendererTest : public testing::Test {
protected:
    void SetUp() override {
        // Capture starts first, so the driver lines that create() logs during make() are recorded.
        test_support::start_log_capture();
        ASSERT_TRUE(test_support::ensure_display()) << "no X display and no Xvfb";
        std::string error;
        video_ = orvane::SdlVideo::start(error);
        ASSERT_TRUE(video_) << error;
        sources_ = orvane::datapack::PackageSourceList::create();
        // One source list, pointing at the package root, is shared by the sheet, shader and sound
        // stores built next.
        sources_->add_source(std::make_unique<orvane::datapack::FilesystemSource>(package_.root()));
        stores_ = std::make_unique<orvane::ResourceStores>(
            orvane::ResourceStores{orvane::datapack::DataStore<orvane::datapack::Sheet>(sources_),
                                   orvane::datapack::DataStore<orvane::datapack::Shader>(sources_),
                                   orvane::datapack::DataStore<orvane::datapack::Sound>(sources_)});
    }

    void TearDown() override {
        // Releases everything in the reverse of creation order: renderer and window, then stores,
        // then video.
        renderer_.reset();
        window_.reset();
        stores_.reset();
        video_.reset();
    }

    // Makes the renderer with a base of w x h and a window of scale times that.
    void make(bool upscale, std::uint32_t w, std::uint32_t h, std::uint32_t scale = 1,
              bool filtering = false) {
        // With upscale true the tests expect an integer factor with black bars; with false, a clip
        // rectangle inside the window.
        const orvane::RendererConfig config{.video = video_,
                                            .stores = *stores_,
                                            .base_width = w,
                                            .base_height = h,
                                            .window_scale = scale,
                                            .texture_filtering = filtering,
                                            .upscale_mode = upscale};
        auto created = OpenGlRenderer::create(config);
        ASSERT_TRUE(created) << created.error().to_string();
        renderer_ = std::move(created->renderer);
        window_ = std::move(created->window);
        // base_ is kept so that resize() can recompute the viewport for the same base size.
        base_ = {static_cast<float>(w), static_cast<float>(h)};
        renderer_->recalculate_viewport(base_[0], base_[1]);
    }

    // Resizes the window and waits until GL sees the new drawable size.
    void resize(int w, int h) {
        // Writing the size borrows the window exclusively; reads use shared().
        SDL_SetWindowSize(*window_->exclusive(), w, h);
        // Polls up to 200 times, 5 ms apart (about one second), until the drawable size matches;
        // if it never does, it goes on anyway.
        for (int i = 0; i < 200; ++i) {
            SDL_PumpEvents();
            int dw = 0;
            int dh = 0;
            SDL_GL_GetDrawableSize(*window_->shared(), &dw, &dh);
            if (dw == w && dh == h) break;
            SDL_Delay(5);
        }
        renderer_->recalculate_viewport(base_[0], base_[1]);
        // The driver resizes its buffers at a swap: one empty frame first.
        renderer_->draw();
        renderer_->present();
    }

    orvane::DataId sheet(const std::string& name) {
        // If the lookup fails, this records a non-fatal failure and returns 0, and id 0 draws the
        // fallback checkerboard.
        auto id = stores_->sheets.find_id("common", name);
        EXPECT_TRUE(id) << name << ": " << (id ? std::string() : id.error().to_string());
        return id ? *id : 0;
    }

    void sync() {
        // Uploads sheets and shaders; tests call sheet() for their names before this.
        ASSERT_TRUE(renderer_->sync_sheet_store(stores_->sheets));
        ASSERT_TRUE(renderer_->sync_shader_store(stores_->shaders));
    }

    // A sprite covering base pixels (x, y) .. (x + w, y + h) of the whole sheet.
    DrawSpriteInfo sprite(orvane::DataId sheet, float x, float y, float w, float h) const {
        DrawSpriteInfo info;
        info.sheet = sheet;
        // Applied right to left: the unit quad is scaled to w x h, moved to (x, y), then mapped by
        // the view. For sprite(id, 8, 4, 4, 4), the corner (1, 1) becomes (4, 4), then (12, 8).
        info.transform =
            renderer_->view_transform() * Transform::translation(x, y) * Transform::scaling(w, h);
        return info;
    }

    // Presents the frame and reads the whole window back from the X server,
    // top row first: the pixels the window really shows after the swap.
    Image present_and_read() {
        // Flushes queued sprites into the frame, swaps, then waits in glFinish for GL to finish
        // before the X server is read.
        renderer_->flush();
        renderer_->present();
        gl_proc<void (*)()>("glFinish")();

        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo needs the version filled in first.
        SDL_VERSION(&info.version);
        EXPECT_TRUE(SDL_GetWindowWMInfo(*window_->shared(), &info));
        EXPECT_EQ(info.subsystem, SDL_SYSWM_X11);
        // libX11 is loaded with SDL; its entry points are looked up at run
        // time so the test needs no link line of its own.
        using GetImage =
            XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
        using Sync = int (*)(Display*, Bool);
        const auto x_sync = reinterpret_cast<Sync>(::dlsym(RTLD_DEFAULT, "XSync"));
        const auto x_get_image = reinterpret_cast<GetImage>(::dlsym(RTLD_DEFAULT, "XGetImage"));
        EXPECT_TRUE(x_sync && x_get_image);
        // Flushes the X request queue and waits for the server, so the read below sees the swapped
        // frame.
        x_sync(info.info.x11.display, False);

        int w = 0;
        int h = 0;
        SDL_GetWindowSize(*window_->shared(), &w, &h);
        XImage* shot =
            x_get_image(info.info.x11.display, info.info.x11.window, 0, 0, w, h, ~0ul, ZPixmap);
        EXPECT_NE(shot, nullptr);
        Image image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), {}};
        image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned long p = shot->f.get_pixel(shot, x, y);
                std::uint8_t* out = image.rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
                // The shifts take red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7
                // of the masked value.
                out[0] = static_cast<std::uint8_t>((p & shot->red_mask) >> 16);
                out[1] = static_cast<std::uint8_t>((p & shot->green_mask) >> 8);
                out[2] = static_cast<std::uint8_t>(p & shot->blue_mask);
                // Alpha is set to 255 for every pixel, so expect_near compares colour channels
                // only.
                out[3] = 255;
            }
        }
        shot->f.destroy_image(shot);
        return image;
    }

    // Declared first, so the package folder exists before SetUp runs and is removed after every
    // other member.
    TempPackage package_;
    std::shared_ptr<orvane::SdlVideo> video_;
    std::shared_ptr<orvane::datapack::PackageSourceList> sources_;
    std::unique_ptr<orvane::ResourceStores> stores_;
    std::unique_ptr<OpenGlRenderer> renderer_;
    std::shared_ptr<orvane::SdlWindow> window_;
    std::array<float, 2> base_{};
};

constexpr Rgba red{255, 0, 0, 255};
constexpr Rgba green{0, 255, 0, 255};
constexpr Rgba blue{0, 0, 255, 255};
constexpr Rgba white{255, 255, 255, 255};
constexpr Rgba black{0, 0, 0, 255};

void expect_near(const Rgba& actual, const Rgba& expected, int tolerance, const char* where) {
    // Checks red, green and blue only, each within tolerance, and names the spot and the whole
    // colour on failure.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance)
            << where << " channel " << c << ": got (" << int(actual[0]) << ", " << int(actual[1])
            << ", " << int(actual[2]) << ")";
}

TEST_F(OpenGlRendererTest, CreatesTheWindowAndLogsTheDriver) {
    // The window is the base times the scale: 64 * 2 = 128 by 32 * 2 = 64.
    make(true, 64, 32, 2);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(*window_->shared(), &w, &h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);
    const Uint32 flags = SDL_GetWindowFlags(*window_->shared());
    EXPECT_EQ(flags & 0x2022u, 0x2022u) << "OpenGL, resizable, high-DPI";
    EXPECT_STREQ(SDL_GetWindowTitle(*window_->shared()), "");
    // In upscale mode the view transform stays the identity, so sprite() positions are in base
    // pixels.
    EXPECT_EQ(renderer_->view_transform(), Transform::identity());

    int renderer_lines = 0;
    int version_lines = 0;
    for (const auto& line : test_support::log_lines()) {
        // Every renderer line must be Info, and each of the two driver lines must appear exactly
        // once.
        if (line.target != "orvane::renderer::opengl") continue;
        EXPECT_EQ(line.level, orvane::log::Level::Info);
        if (line.message.starts_with("Renderer: ")) ++renderer_lines;
        if (line.message.starts_with("OpenGL version: ")) ++version_lines;
    }
    EXPECT_EQ(renderer_lines, 1);
    EXPECT_EQ(version_lines, 1);
}

TEST_F(OpenGlRendererTest, ViewportFollowsTheWindowButNotDuringAFrame) {
    // The test expects factor 3 for a 480 x 264 base in a 1280 x 720 window.
    make(true, 480, 264, 1);
    resize(1280, 720);
    EXPECT_EQ(renderer_->viewport().upscale_factor, 3u);

    // Opens a frame; the size change below happens while it is open.
    renderer_->draw();
    test_support::clear_log_lines();
    SDL_SetWindowSize(*window_->exclusive(), 960, 528);
    renderer_->recalculate_viewport(480, 264);
    EXPECT_EQ(renderer_->viewport().upscale_factor, 3u) << "unchanged while a frame is open";
    // The refused recalculation logs exactly one warning and keeps the old factor.
    ASSERT_EQ(test_support::log_lines().size(), 1u);
    EXPECT_EQ(test_support::log_lines()[0],
              (test_support::LogLine{orvane::log::Level::Warn, "orvane::renderer::opengl",
                                     "Cannot recalculate viewport in the middle of drawing"}));
    // After present() closes the frame, 960 x 528, exactly 480 * 2 by 264 * 2, gives factor 2.
    renderer_->present();
    renderer_->recalculate_viewport(480, 264);
    EXPECT_EQ(renderer_->viewport().upscale_factor, 2u);
}

TEST_F(OpenGlRendererTest, UpscaleShowsASheetAtItsPlace) {
    // A 4 x 4 sheet in quadrants: red, green / blue, white.
    std::vector<Rgba> pixels(16);
    // Top half red and green, bottom half blue and white, two sheet pixels per quadrant edge.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * 4 + x] = y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : white);
    package_.add_sheet("quads.png", 4, 4, pixels);
    make(true, 64, 32, 2);
    const orvane::DataId id = sheet("quads.png");
    sync();

    renderer_->draw();
    // The 4 x 4 base sprite at (8, 4) covers window pixels 16 to 23 across and 8 to 15 down at
    // factor 2.
    renderer_->draw_sprite(sprite(id, 8, 4, 4, 4));
    const Image image = present_and_read();
    ASSERT_EQ(image.width, 128u);
    ASSERT_EQ(image.height, 64u);

    // Base pixel (8, 4) is window pixel (16, 8) at factor 2; each sheet pixel
    // covers 2 x 2 window pixels.
    expect_near(image.at(17, 9), red, 2, "top left");
    // Probes sit one pixel inside each quadrant; the black probes at 15, 24, 7 and 16 sit just
    // outside each edge.
    expect_near(image.at(22, 9), green, 2, "top right");
    expect_near(image.at(17, 14), blue, 2, "bottom left");
    expect_near(image.at(22, 14), white, 2, "bottom right");
    expect_near(image.at(15, 9), black, 2, "left of the sprite");
    expect_near(image.at(24, 9), black, 2, "right of the sprite");
    expect_near(image.at(17, 7), black, 2, "above the sprite");
    expect_near(image.at(17, 16), black, 2, "below the sprite");
}

TEST_F(OpenGlRendererTest, SheetZeroShowsTheFallbackCheckerboard) {
    // A 256 x 128 window at factor 1; each sprite is 128 x 128, side by side.
    make(true, 256, 128, 1);
    renderer_->draw();
    // The fallback image at 1:1: linear filtering at texel centres.
    renderer_->draw_sprite(sprite(0, 0, 0, 128, 128));
    // Both the null id and an unknown id are expected to give the same checkerboard.
    renderer_->draw_sprite(sprite(12345, 128, 0, 128, 128)); // an id that names nothing
    const Image image = present_and_read();

    const auto is_pink = [](Rgba p) { return p[0] >= 150 && p[2] >= 100; };
    const auto is_purple = [](Rgba p) { return p[0] <= 99 && p[1] == 0 && p[2] <= 82; };
    for (std::uint32_t left : {0u, 128u}) {
        int pink = 0;
        int purple = 0;
        for (std::uint32_t y = 0; y < 128; ++y) {
            for (std::uint32_t x = 0; x < 128; ++x) {
                // The test expects the pink squares at top left and bottom right of each 128 x 128
                // sprite, each square 64 pixels wide.
                const bool pink_square = (x < 64) == (y < 64);
                const Rgba p = image.at(left + x, y);
                if (pink_square ? is_pink(p) : is_purple(p)) ++(pink_square ? pink : purple);
            }
        }
        // Only the seams between squares blend under linear filtering.
        EXPECT_GE(pink, 64 * 64 * 2 - 300) << "sprite at " << left;
        // Each colour covers two 64 x 64 squares, 8192 pixels, less 300 allowed for blended seams.
        EXPECT_GE(purple, 64 * 64 * 2 - 300) << "sprite at " << left;
    }
}

TEST_F(OpenGlRendererTest, HalfTransparentSpriteBlendsOver) {
    package_.add_sheet("white.png", 1, 1, {white});
    // At factor 4 the 16 x 16 base fills a 64 x 64 window; the overlay covers window pixels 16 to
    // 47.
    make(true, 16, 16, 4);
    const orvane::DataId id = sheet("white.png");
    sync();

    renderer_->draw();
    renderer_->draw_sprite(sprite(id, 0, 0, 16, 16));
    DrawSpriteInfo over = sprite(id, 4, 4, 8, 8);
    // The colour tints the white texel red; at alpha 0.5 over white, red stays 255 and green and
    // blue become 0.5 * 255, about 128.
    over.color = {1.0f, 0.0f, 0.0f};
    over.alpha = 0.5f;
    renderer_->draw_sprite(over);
    const Image image = present_and_read();

    expect_near(image.at(32, 32), Rgba{255, 128, 128, 255}, 2, "blended");
    expect_near(image.at(4, 4), white, 2, "underneath only");
}

TEST_F(OpenGlRendererTest, UpscaleLeavesBlackBarsWhenTheAspectDiffers) {
    package_.add_sheet("white.png", 1, 1, {white});
    make(true, 64, 32, 2);
    const orvane::DataId id = sheet("white.png");
    sync();
    // 64 x 32 at factor 2 is 128 x 64, which leaves (128 - 64) / 2 = 32 rows of bar above and
    // below.
    resize(128, 128); // base aspect 2, window aspect 1
    EXPECT_EQ(renderer_->viewport().upscale_factor, 2u);

    renderer_->draw();
    renderer_->draw_sprite(sprite(id, 0, 0, 64, 32));
    const Image image = present_and_read();
    ASSERT_EQ(image.height, 128u);
    // The 128 x 64 picture sits centred: rows 32 to 95.
    for (std::uint32_t x : {0u, 64u, 127u}) {
        // Each region is probed two rows inside its edges; the bars must be exactly black.
        expect_near(image.at(x, 2), black, 0, "top bar");
        expect_near(image.at(x, 30), black, 0, "top bar");
        expect_near(image.at(x, 34), white, 2, "picture");
        expect_near(image.at(x, 93), white, 2, "picture");
        expect_near(image.at(x, 97), black, 0, "bottom bar");
        expect_near(image.at(x, 125), black, 0, "bottom bar");
    }
}

TEST_F(OpenGlRendererTest, DirectModeDrawsIntoTheClipRectangle) {
    package_.add_sheet("white.png", 1, 1, {white});
    // Direct mode at factor 2; the resize below gives a clip of 128 x 64 at y 32, like the upscale
    // bars.
    make(false, 64, 32, 2);
    const orvane::DataId id = sheet("white.png");
    sync();
    resize(128, 128);
    ASSERT_TRUE(renderer_->viewport().clip.has_value());
    EXPECT_EQ(*renderer_->viewport().clip, (orvane::ClipRect{0, 32, 128, 64}));

    renderer_->draw();
    // A fill covers the whole target but the scissor keeps it in the clip.
    renderer_->draw_fill({.shader = 0, .color = {0.0f, 0.0f, 1.0f}, .alpha = 1.0f});
    // Base pixel (4, 2) is window pixel (8, 32 + 4).
    renderer_->draw_sprite(sprite(id, 4, 2, 2, 2));
    const Image image = present_and_read();
    expect_near(image.at(64, 20), black, 0, "above the clip");
    expect_near(image.at(64, 110), black, 0, "below the clip");
    expect_near(image.at(64, 64), blue, 0, "filled inside the clip");
    expect_near(image.at(9, 37), white, 0, "the sprite");
    expect_near(image.at(13, 37), blue, 0, "right of the sprite");
}

TEST_F(OpenGlRendererTest, FilteringFollowsTheDefaultAndTheMarkers) {
    // Black | white, enlarged 16 times: nearest keeps a hard edge, linear
    // fades across it.
    package_.add_sheet("plain.png", 2, 1, {black, white});
    package_.add_sheet("smooth.png", 2, 1, {black, white});
    package_.add_marker("smooth.png.filtered");
    // Filtering is off by default, so only the marked sheet is expected to be smoothed.
    make(true, 64, 16, 1, false);
    const orvane::DataId plain = sheet("plain.png");
    const orvane::DataId smooth = sheet("smooth.png");
    sync();

    renderer_->draw();
    renderer_->draw_sprite(sprite(plain, 0, 0, 32, 8));
    // Each 2-texel sheet is stretched to 32 pixels, so each texel is 16 pixels wide, with texel
    // centres at 8 and 24.
    renderer_->draw_sprite(sprite(smooth, 32, 0, 32, 8));
    const Image image = present_and_read();
    // 12 of 16 pixels into the black half: nearest black, linear partly lit.
    expect_near(image.at(12, 4), black, 0, "nearest");
    // At x = 12 the pixel centre is 12.5, (12.5 - 8) / 16, about 0.28 of the way from black to
    // white, so the red channel is about 72.
    EXPECT_GT(image.at(32 + 12, 4)[0], 20) << "linear";
    EXPECT_LT(image.at(32 + 12, 4)[0], 128) << "linear";
}

TEST_F(OpenGlRendererTest, TextureRectanglesBeyondTheSheetRepeatMirrored) {
    package_.add_sheet("pair.png", 2, 1, {red, blue});
    make(true, 8, 2, 1);
    const orvane::DataId id = sheet("pair.png");
    sync();
    renderer_->draw();
    DrawSpriteInfo info = sprite(id, 0, 0, 8, 1);
    // The expected row shows this width of 2 spanning the sheet twice across the 8-pixel sprite,
    // two window pixels per texel.
    info.texture_rect = {0.0f, 0.0f, 2.0f, 1.0f};
    renderer_->draw_sprite(info);
    const Image image = present_and_read();
    // Red red blue blue | blue blue red red: mirrored, not clamped or wrapped.
    const Rgba expected[] = {red, red, blue, blue, blue, blue, red, red};
    for (std::uint32_t x = 0; x < 8; ++x)
        expect_near(image.at(x, 0), expected[x], 0, "texel");
}

TEST_F(OpenGlRendererTest, PreparedSheetsGiveUpTheirPixels) {
    package_.add_sheet("white.png", 3, 2, std::vector<Rgba>(6, white));
    make(true, 16, 16, 1);
    const orvane::DataId id = sheet("white.png");
    // 3 * 2 pixels * 4 bytes = 24 bytes before the upload.
    ASSERT_EQ(stores_->sheets.get(id)->pixels.size(), 24u);
    sync();
    const auto* item = stores_->sheets.get(id);
    // After sync the store keeps the size but has handed its pixel bytes over.
    EXPECT_TRUE(item->pixels.empty());
    EXPECT_EQ(item->width, 3u);
    EXPECT_EQ(item->height, 2u);
}

TEST_F(OpenGlRendererTest, SyncWithAnotherStoreIsRefused) {
    make(true, 16, 16, 1);
    orvane::datapack::DataStore<orvane::datapack::Sheet> other(sources_);
    // A store that was never tied to this renderer is refused with an error rather than a fatal
    // stop.
    auto synced = renderer_->sync_sheet_store(other);
    ASSERT_FALSE(synced);
    EXPECT_EQ(synced.error(), orvane::datapack::PreparedStoreError::WrongDataStore);
}

TEST_F(OpenGlRendererTest, SpritesQueuedOutsideAFrameAreDropped) {
    package_.add_sheet("white.png", 1, 1, {white});
    make(true, 16, 16, 1);
    const orvane::DataId id = sheet("white.png");
    sync();
    // No frame is open, so the sprite is expected to be dropped rather than queued.
    renderer_->draw_sprite(sprite(id, 0, 0, 16, 16));
    renderer_->flush();
    EXPECT_EQ(renderer_->queued_count(), 0u);
    renderer_->present(); // no frame: nothing happens
    EXPECT_FALSE(renderer_->frame_open());
    renderer_->draw();
    // The next real frame shows only the black clear.
    const Image image = present_and_read();
    expect_near(image.at(8, 8), black, 0, "nothing drawn");
}

TEST_F(OpenGlRendererTest, ASecondRendererOnTheSameStoresFails) {
    make(true, 16, 16, 1);
    const orvane::RendererConfig config{
        .video = video_, .stores = *stores_, .base_width = 16, .base_height = 16};
    // The first renderer already tied these stores, so the second fails while setting up its sheet
    // handle store.
    auto second = OpenGlRenderer::create(config);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().to_string(),
              "Resource load failed: Failed to create GPU sheet handle store: The provided "
              "DataStore is already associated with a PreparedStore.");
}

TEST_F(OpenGlRendererTest, AWindowTooLargeForSdlIsAnInitError) {
    // 2^31 x 2 does not fit a signed 32-bit width (and wraps to 0 in 32
    // bits); nothing is created.
    const orvane::RendererConfig config{.video = video_,
                                        .stores = *stores_,
                                        .base_width = 1u << 31,
                                        .base_height = 16,
                                        .window_scale = 2};
    auto created = OpenGlRenderer::create(config);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind, orvane::RendererError::Kind::InitFailed);
    EXPECT_TRUE(created.error().to_string().starts_with(
        "Renderer init failed: Could not create game window: "))
        << created.error().to_string();
    // The failure comes before the stores are tied, so a later renderer can still use them.
    EXPECT_FALSE(stores_->sheets.tracker()) << "the stores stay unconnected";
}

using OpenGlRendererDeathTest = OpenGlRendererTest;

TEST_F(OpenGlRendererDeathTest, TheWindowHeldExclusivelyIsAConflict) {
    // The "threadsafe" style re-runs the test binary for the death statement, so the child does
    // its own SetUp and make().
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            make(true, 16, 16, 1);
            const auto busy = window_->exclusive();
            renderer_->recalculate_viewport(16, 16);
        },
        "The game window is already borrowed exclusively");
}

TEST_F(OpenGlRendererDeathTest, DrawTwiceWithoutPresentIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            make(true, 16, 16, 1);
            renderer_->draw();
            renderer_->draw();
        },
        "Cannot call draw\\(\\) twice without a present\\(\\)");
}

TEST_F(OpenGlRendererDeathTest, SheetOfTheWrongSizeIsFatalAtSync) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    package_.add_sheet("white.png", 2, 2, std::vector<Rgba>(4, white));
    EXPECT_DEATH(
        {
            make(true, 16, 16, 1);
            const orvane::DataId id = sheet("white.png");
            stores_->sheets.get(id)->pixels.pop_back();
            (void)renderer_->sync_sheet_store(stores_->sheets);
        },
        "Texture data size mismatch");
}

} // namespace
