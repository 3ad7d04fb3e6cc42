/*
 * Holds the GLSL 140 sources for the common vertex shader and the solid and textured fragment
 * shaders, and builds sprite programs from them. compile_sprite_program compiles the common vertex
 * shader and a given fragment source through the display's GL function table, binds the fixed
 * attribute locations and the fragment output, links, and points the texture sampler at unit 0.
 * Failures come back as text in the variant instead of a program, and the shader objects made
 * along the way are deleted on every path.
 */
#include "renderer/opengl/shaders.hpp"

#include <fmt/format.h>

namespace orvane {

// The three transform columns form an affine 3x3 matrix, with a third row of 0, 0, 1, applied to
// the corner plus offset, and the result is used directly as clip space. tex_coords holds a UV
// origin in [0] and [1] and a scale in [2] and [3], so corner (1, 1) with (0.25, 0.5, 0.5, 0.5)
// samples (0.75, 1.0).
const char* const common_vertex_shader = R"(#version 140
in vec2 a_position;
in vec2 a_transform_col1;
in vec2 a_transform_col2;
in vec2 a_transform_col3;
in vec2 a_transform_offset;
in vec4 a_tex_coords;
in vec3 a_color;
in float a_alpha;

out vec2 v_uv;
out float v_alpha;
out vec3 v_color;

void main() {
    mat3 m = mat3(vec3(a_transform_col1, 0.0), vec3(a_transform_col2, 0.0),
                  vec3(a_transform_col3, 1.0));
    vec2 position = (m * vec3(a_position + a_transform_offset, 1.0)).xy;
    // The texture coordinate follows the quad corner without the offset.
    v_uv = vec2(a_position.x * a_tex_coords[2] + a_tex_coords[0],
                a_position.y * a_tex_coords[3] + a_tex_coords[1]);
    v_alpha = a_alpha;
    v_color = a_color;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Ignores v_uv: the output is the instance colour with its alpha.
const char* const solid_fragment_shader = R"(#version 140
in vec2 v_uv;
in vec3 v_color;
in float v_alpha;

out vec4 TargetScreen;

void main() {
    TargetScreen = vec4(v_color.r, v_color.g, v_color.b, v_alpha);
}
)";

// The texel is tinted by multiplying it, component by component, with the instance colour and
// alpha.
const char* const textured_fragment_shader = R"(#version 140
uniform sampler2D t_texture;

in vec2 v_uv;
in vec3 v_color;
in float v_alpha;

out vec4 TargetScreen;

void main() {
    TargetScreen = texture(t_texture, v_uv) * vec4(v_color, v_alpha);
}
)";

namespace {

// The info log of a shader or program (read with its own pair of queries),
// without the trailing NUL and newlines.
std::string info_log(GLuint object, PFNGLGETSHADERIVPROC get_value,
                     PFNGLGETSHADERINFOLOGPROC get_log) {
    GLint length = 0;
    get_value(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating NUL; a zero or negative length gives an empty
    // string and no log read.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) get_log(object, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// A compiled shader object, or the compiler's message.
std::variant<GLuint, std::string> compile(const GlFunctions& gl, GLenum type,
                                          std::string_view source) {
    const GLuint shader = gl.CreateShader(type);
    // A zero id means no shader object exists, so there is nothing to delete.
    if (shader == 0) return std::string("glCreateShader failed");
    const GLchar* text = source.data();
    // An explicit length lets the source be a string_view that is not NUL-terminated.
    const GLint length = static_cast<GLint>(source.size());
    gl.ShaderSource(shader, 1, &text, &length);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string message = info_log(shader, gl.GetShaderiv, gl.GetShaderInfoLog);
        gl.DeleteShader(shader);
        // Some drivers leave the log empty on failure, so a fixed message stands in.
        if (message.empty()) message = "the shader did not compile";
        // Any type other than GL_VERTEX_SHADER is labelled fragment.
        return fmt::format("{} shader: {}", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                           message);
    }
    return shader;
}

} // namespace

std::variant<GlProgram, std::string>
compile_sprite_program(const std::shared_ptr<const GlDisplay>& display,
                       std::string_view fragment_source) {
    // The display's access is held for the whole build, so every GL call below goes through its
    // function table.
    const auto access = display->shared();
    const GlFunctions& gl = access->gl;
    auto vertex = compile(gl, GL_VERTEX_SHADER, common_vertex_shader);
    if (auto* error = std::get_if<std::string>(&vertex)) return std::move(*error);
    auto fragment = compile(gl, GL_FRAGMENT_SHADER, fragment_source);
    if (auto* error = std::get_if<std::string>(&fragment)) {
        // The fragment shader already deleted itself inside compile; only the vertex shader
        // remains.
        gl.DeleteShader(std::get<GLuint>(vertex));
        return std::move(*error);
    }

    GlProgram program(display, gl.CreateProgram());
    if (!program) {
        gl.DeleteShader(std::get<GLuint>(vertex));
        gl.DeleteShader(std::get<GLuint>(fragment));
        return std::string("glCreateProgram failed");
    }
    const GLuint id = program.id();
    gl.AttachShader(id, std::get<GLuint>(vertex));
    gl.AttachShader(id, std::get<GLuint>(fragment));
    // Bindings take effect only at link time, so they must come before LinkProgram; the renderer's
    // vertex setup relies on these fixed locations.
    gl.BindAttribLocation(id, attr_position, "a_position");
    gl.BindAttribLocation(id, attr_transform_col1, "a_transform_col1");
    gl.BindAttribLocation(id, attr_transform_col2, "a_transform_col2");
    gl.BindAttribLocation(id, attr_transform_col3, "a_transform_col3");
    gl.BindAttribLocation(id, attr_transform_offset, "a_transform_offset");
    gl.BindAttribLocation(id, attr_tex_coords, "a_tex_coords");
    gl.BindAttribLocation(id, attr_color, "a_color");
    gl.BindAttribLocation(id, attr_alpha, "a_alpha");
    // The built-in programs name their output TargetScreen; a loaded shader
    // with one output of another name gets location 0 all the same.
    gl.BindFragDataLocation(id, 0, "TargetScreen");
    gl.LinkProgram(id);
    // A linked program keeps what it needs, so the shader objects can be detached and freed
    // whether or not the link succeeded.
    gl.DetachShader(id, std::get<GLuint>(vertex));
    gl.DetachShader(id, std::get<GLuint>(fragment));
    gl.DeleteShader(std::get<GLuint>(vertex));
    gl.DeleteShader(std::get<GLuint>(fragment));

    GLint ok = GL_FALSE;
    gl.GetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string message = info_log(id, gl.GetProgramiv, gl.GetProgramInfoLog);
        return message.empty() ? std::string("the program did not link") : message;
    }

    // This is -1 when the fragment shader has no active t_texture, as with the solid shader, and
    // then the sampler step is skipped.
    const GLint sampler = gl.GetUniformLocation(id, "t_texture");
    if (sampler >= 0) {
        // Uniform1i acts on the current program, so the program is bound for the call and then
        // unbound, leaving no program bound.
        gl.UseProgram(id);
        gl.Uniform1i(sampler, 0);
        gl.UseProgram(0);
    }
    return program;
}

} // namespace orvane
