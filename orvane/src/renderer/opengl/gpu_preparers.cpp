/*
 * Turns loaded sheet and shader items into GPU objects for the prepared stores. Each preparer
 * stops with ORVANE_PANIC when the upload or the compile and link fails, instead of returning an
 * empty handle.
 */
#include "renderer/opengl/gpu_preparers.hpp"

#include <orvane_core/panic.hpp>

#include "renderer/opengl/gl_textures.hpp"
#include "renderer/opengl/shaders.hpp"

namespace orvane {

GpuSheetHandle SheetPreparer::prepare(datapack::Sheet& sheet, datapack::DataId) {
    const auto access = display_->shared();

    // The item keeps its size; its pixels move into the texture.
    std::vector<std::uint8_t> pixels;
    pixels.swap(sheet.pixels);
    // Computed in 64 bits, so a large width * height * 4 cannot wrap; for example, a 16 x 8 sheet
    // must bring exactly 512 bytes.
    const std::uint64_t expected =
        static_cast<std::uint64_t>(sheet.width) * static_cast<std::uint64_t>(sheet.height) * 4;
    if (pixels.size() != expected) ORVANE_PANIC("Texture data size mismatch");

    auto texture = create_rgba_texture(display_, sheet.width, sheet.height, pixels.data(), true);
    if (auto* error = std::get_if<std::string>(&texture))
        ORVANE_PANIC("Texture upload failed: {}", *error);

    // A sheet's own filtering setting wins over the default, and the one flag sets both
    // magnification and minification.
    const bool linear = sheet.texture_filtering.value_or(default_filtering_);
    return GpuSheetHandle{std::move(std::get<GlTexture>(texture)), linear, linear};
}

GpuShaderHandle ShaderPreparer::prepare(datapack::Shader& shader, datapack::DataId) {
    const auto access = display_->shared();
    auto program = compile_sprite_program(display_, shader.source);
    if (auto* error = std::get_if<std::string>(&program))
        ORVANE_PANIC("Shader compilation failed: {}", *error);
    return GpuShaderHandle{std::move(std::get<GlProgram>(program))};
}

} // namespace orvane
