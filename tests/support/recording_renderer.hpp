#pragma once
// A Renderer that draws nothing and keeps every sprite request it is given, so
// tests can check what a drawer or draw_text submitted.

#include <utility>
#include <vector>

#include <orvane/renderer.hpp>

namespace orvane::testing {

class RecordingRenderer final : public Renderer {
public:
    std::vector<DrawSpriteInfo> sprites;
    std::vector<DrawFillInfo> fills;

    const Transform& view_transform() const override { return view_; }
    StoreSyncResult sync_sheet_store(datapack::DataStore<datapack::Sheet>&) override { return {}; }
    StoreSyncResult sync_shader_store(datapack::DataStore<datapack::Shader>&) override {
        return {};
    }
    void draw_sprite(const DrawSpriteInfo& info) override { sprites.push_back(info); }
    void draw_fill(const DrawFillInfo& info) override { fills.push_back(info); }
    void recalculate_viewport(float, float) override {}
    void draw() override {}
    void present() override {}
    void flush() override {}

    // Where a sprite's unit-quad corner (u, v) lands, offset included.
    static std::pair<float, float> corner(const DrawSpriteInfo& info, float u, float v) {
        const auto p = info.transform.apply(u + info.offset[0], v + info.offset[1]);
        return {p[0], p[1]};
    }

private:
    Transform view_ = Transform::identity();
};

} // namespace orvane::testing
