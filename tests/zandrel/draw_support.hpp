#pragma once
// A hand-built scene for the drawer tests: the stores of one scene, a drawing
// context on a recording renderer and the view of a 480 x 264 base picture;
// recorded quads are mapped back from device coordinates to base pixels.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <orvane/component_store.hpp>
#include <orvane/draw_control.hpp>
#include <orvane/scene_components.hpp>
#include <orvane/systems.hpp>
#include <orvane/transform.hpp>

#include "recording_renderer.hpp"
#include "scenetypes/gamescene.hpp"
#include "util/font.hpp"

namespace zandrel::test_support {

using orvane::DrawSpriteInfo;
using orvane::Transform;

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

// Base pixels (origin top left, y down) to device coordinates, as the
// renderer's view does for a 480 x 264 picture.
inline Transform base_view() {
    return Transform::from_columns(2.0f / 480.0f, 0.0f, 0.0f, 0.0f, -2.0f / 264.0f, 0.0f, -1.0f,
                                   1.0f, 1.0f);
}

inline Point to_base(std::array<float, 2> ndc) {
    return {(ndc[0] + 1.0f) * 240.0f, (1.0f - ndc[1]) * 132.0f};
}

// Where unit-quad corner (u, v) of a recorded quad lands, in base pixels.
inline Point corner(const DrawSpriteInfo& info, float u, float v) {
    return to_base(info.transform.apply(u + info.offset[0], v + info.offset[1]));
}

// The box the quad's four corners span.
struct Box {
    float left, top, right, bottom;
};

inline Box bounds(const DrawSpriteInfo& info) {
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
        const Point p = corner(info, u, v);
        box.left = std::fmin(box.left, p.x);
        box.top = std::fmin(box.top, p.y);
        box.right = std::fmax(box.right, p.x);
        box.bottom = std::fmax(box.bottom, p.y);
    }
    return box;
}

// The characters of font whose glyphs the quads show, in order.
inline std::string glyph_text(const Font& font, std::span<const DrawSpriteInfo> quads) {
    std::string text;
    for (const DrawSpriteInfo& q : quads) {
        const auto column =
            static_cast<std::uint32_t>(std::lround(q.texture_rect[0] * font.columns));
        const auto row = static_cast<std::uint32_t>(std::lround(q.texture_rect[1] * font.rows));
        const std::uint32_t glyph = row * font.columns + column;
        char found = '?';
        for (const auto& [c, g] : font.glyphs)
            if (g == glyph) found = static_cast<char>(c);
        text.push_back(found);
    }
    return text;
}

// The text font of the HUD, the banners and the title headings, on sheet 1.
inline Font text_font() {
    return scenetypes::gamescene::banner_font(1);
}

// Components of one scene plus a recording drawing context.
struct DrawScene {
    orvane::SceneComponents components;
    orvane::DrawControl control;
    orvane::testing::RecordingRenderer* recorder = nullptr;
    std::uint64_t next_id = 1;

    DrawScene() {
        auto renderer = std::make_unique<orvane::testing::RecordingRenderer>();
        recorder = renderer.get();
        control.renderer = std::move(renderer);
    }

    // A new entity handle.
    orvane::Entity entity() { return {next_id++, 1}; }

    template <typename T> void add(orvane::Entity owner, T value) {
        components.store_mut<T>()->add(owner, orvane::make_component(std::move(value)));
    }

    template <typename T> T& singleton(T value) {
        return components.store_mut<T>()->set_singleton(std::move(value));
    }

    // Runs the drawer on a fresh recording under base_view().
    const std::vector<DrawSpriteInfo>& draw(orvane::DrawerSystem& drawer,
                                            float interpolation = 0.0f) {
        recorder->sprites.clear();
        drawer.draw(components, control, base_view(), interpolation);
        return recorder->sprites;
    }
};

} // namespace zandrel::test_support
