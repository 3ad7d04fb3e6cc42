#pragma once
// A renderer that draws nothing; it fills the renderer slot until a real
// back-end is made, and stays when the engine runs without SDL.

#include <orvane/renderer.hpp>

namespace orvane {

class NullRenderer final : public Renderer {
public:
    const Transform& view_transform() const override { return identity_; }
    StoreSyncResult sync_sheet_store(datapack::DataStore<datapack::Sheet>&) override { return {}; }
    StoreSyncResult sync_shader_store(datapack::DataStore<datapack::Shader>&) override {
        return {};
    }
    void draw_sprite(const DrawSpriteInfo&) override {}
    void draw_fill(const DrawFillInfo&) override {}
    void recalculate_viewport(float, float) override {}
    void draw() override {}
    void present() override {}
    void flush() override {}

private:
    Transform identity_ = Transform::identity();
};

} // namespace orvane
