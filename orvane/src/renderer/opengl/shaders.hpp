#pragma once
// The built-in GLSL 140 programs and the compile-and-link step shared by the
// built-in programs and loaded fragment shaders (which are always linked with
// the common vertex shader).

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "renderer/opengl/gl_display.hpp"

namespace orvane {

// Attribute locations, bound before linking; the instance attributes follow
// the field order of SpriteInstance.
enum SpriteAttribute : GLuint {
    attr_position = 0,
    attr_transform_col1,
    attr_transform_col2,
    attr_transform_col3,
    attr_transform_offset,
    attr_tex_coords,
    attr_color,
    attr_alpha,
};

extern const char* const common_vertex_shader;
extern const char* const solid_fragment_shader;
extern const char* const textured_fragment_shader;

// Compiles `fragment_source` with the common vertex shader and links them; on
// failure the compiler's or linker's message. The program's t_texture sampler
// reads texture unit 0.
std::variant<GlProgram, std::string>
compile_sprite_program(const std::shared_ptr<const GlDisplay>& display,
                       std::string_view fragment_source);

} // namespace orvane
