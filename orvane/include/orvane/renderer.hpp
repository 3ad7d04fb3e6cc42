#pragma once
// The renderer interface, the records it takes, what a renderer back-end is
// made from and its error. Drawers queue sprites through draw_sprite; the game
// loop drives the frame: syncs, draw, the scene's drawers, flush, present.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <orvane/transform.hpp>
#include <orvane_datapack/data_id.hpp>
#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/prepared_store.hpp>
#include <orvane_datapack/result.hpp>
#include <orvane_datapack/shader.hpp>
#include <orvane_datapack/sheet.hpp>

namespace orvane {

using datapack::DataId;

struct ResourceStores;
class SdlVideo;

// One sprite request.
struct DrawSpriteInfo {
    // An id of the sheets store; one without a prepared texture is drawn with
    // the renderer's fallback texture.
    DataId sheet = 0;
    // An id of the shaders store; 0 (or one without a prepared program)
    // selects the built-in textured program.
    DataId shader = 0;
    // Maps the unit quad, after `offset`, to normalized device coordinates.
    Transform transform;
    // Added to each unit-quad corner before `transform`; (-0.5, -0.5) centres.
    std::array<float, 2> offset{0.0f, 0.0f};
    // x, y, width, height in texture coordinates (0..1 across the sheet).
    std::array<float, 4> texture_rect{0.0f, 0.0f, 1.0f, 1.0f};
    std::array<float, 3> color{1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
};

// A request to cover the whole render target.
struct DrawFillInfo {
    DataId shader = 0; // 0: the built-in untextured program
    std::array<float, 3> color{1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
};

struct RendererError {
    enum class Kind : std::uint8_t {
        InitFailed,         // creation failed
        ResourceLoadFailed, // creating a GPU handle store failed
    };

    Kind kind = Kind::InitFailed;
    std::string text;

    static RendererError init_failed(std::string text) {
        return {Kind::InitFailed, std::move(text)};
    }
    static RendererError resource_load_failed(std::string text) {
        return {Kind::ResourceLoadFailed, std::move(text)};
    }

    // "Renderer init failed: {}" or "Resource load failed: {}".
    std::string to_string() const;
};

// What a renderer back-end is made from.
struct RendererConfig {
    std::shared_ptr<SdlVideo> video; // the started video subsystem
    ResourceStores& stores;          // the prepared stores connect to these
    std::uint32_t base_width = 0;
    std::uint32_t base_height = 0;
    std::uint32_t window_scale = 1; // 1..8
    bool texture_filtering = false; // default for sheets: true linear, false nearest
    bool fullscreen = false;
    bool kiosk = false;
    bool upscale_mode = true;
};

// Success, or why a prepared store could not sync with the given data store.
using StoreSyncResult = datapack::Result<void, datapack::PreparedStoreError>;

class Renderer {
public:
    virtual ~Renderer() = default;

    // The view transform made by the latest draw (identity before the first).
    virtual const Transform& view_transform() const = 0;
    virtual StoreSyncResult sync_sheet_store(datapack::DataStore<datapack::Sheet>& sheets) = 0;
    virtual StoreSyncResult sync_shader_store(datapack::DataStore<datapack::Shader>& shaders) = 0;
    // Copies the request; it is drawn at a later draw_sprite or at flush.
    virtual void draw_sprite(const DrawSpriteInfo& info) = 0;
    virtual void draw_fill(const DrawFillInfo& info) = 0;
    // Reads the window's current size; no effect while a frame is open.
    virtual void recalculate_viewport(float base_width, float base_height) = 0;
    // Opens a frame.
    virtual void draw() = 0;
    // Finishes the open frame; no effect when none is open.
    virtual void present() = 0;
    virtual void flush() = 0;
};

} // namespace orvane

template <> struct fmt::formatter<orvane::RendererError> : fmt::formatter<std::string_view> {
    template <typename FormatContext>
    auto format(const orvane::RendererError& error, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(error.to_string(), ctx);
    }
};
