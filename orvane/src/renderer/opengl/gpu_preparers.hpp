#pragma once
// The renderer's prepared objects and their preparers: a texture per sheet
// and a linked program per shader item, made when the data stores load them.

#include <memory>

#include <orvane_datapack/prepared_store.hpp>
#include <orvane_datapack/shader.hpp>
#include <orvane_datapack/sheet.hpp>

#include "renderer/opengl/gl_display.hpp"

namespace orvane {

struct GpuSheetHandle {
    GlTexture texture; // empty: no texture
    bool linear_magnification = false;
    bool linear_minification = false;
};

struct GpuShaderHandle {
    GlProgram program; // empty: no program
};

using GpuSheetStore = datapack::PreparedStore<datapack::Sheet, GpuSheetHandle>;
using GpuShaderStore = datapack::PreparedStore<datapack::Shader, GpuShaderHandle>;

// Uploads a sheet's pixels (taken out of the item) as an RGBA8 texture.
class SheetPreparer final : public datapack::DataPreparer<datapack::Sheet, GpuSheetHandle> {
public:
    // `default_filtering`: true linear, false nearest, for sheets without a
    // marker of their own.
    SheetPreparer(std::shared_ptr<const GlDisplay> display, bool default_filtering)
        : display_(std::move(display)), default_filtering_(default_filtering) {}

    GpuSheetHandle prepare(datapack::Sheet& sheet, datapack::DataId id) override;
    void unprepare(GpuSheetHandle&, datapack::DataId) override {}

private:
    std::shared_ptr<const GlDisplay> display_;
    bool default_filtering_;
};

// Links a shader item's fragment text with the common vertex shader.
class ShaderPreparer final : public datapack::DataPreparer<datapack::Shader, GpuShaderHandle> {
public:
    explicit ShaderPreparer(std::shared_ptr<const GlDisplay> display)
        : display_(std::move(display)) {}

    GpuShaderHandle prepare(datapack::Shader& shader, datapack::DataId id) override;
    void unprepare(GpuShaderHandle&, datapack::DataId) override {}

private:
    std::shared_ptr<const GlDisplay> display_;
};

} // namespace orvane
