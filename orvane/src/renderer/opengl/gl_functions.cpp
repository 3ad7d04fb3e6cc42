/*
 * Fills the OpenGL function table through the SDL backend and decides whether the current context
 * can serve the renderer. It also turns GL error codes into names for error messages. load must
 * run with the context current, because both the lookups and the version query go through it.
 */
#include "renderer/opengl/gl_functions.hpp"

#include <fmt/format.h>

#include <orvane/opengl_renderer.hpp>

namespace orvane {

std::string GlFunctions::load(const SdlGlBackend& backend) {
    std::string missing;
// Each expansion assigns one member from its looked-up address; a null result adds the GL name to
// the list, with ", " before every name but the first, giving text like "glGetStringi,
// glBlitFramebuffer".
#define ORVANE_GL_LOAD(type, member, name)                                                         \
    member = reinterpret_cast<type>(backend.get_proc_address(name));                               \
    if (!member) missing += missing.empty() ? name : ", " name;
    ORVANE_GL_REQUIRED_FUNCTIONS(ORVANE_GL_LOAD)
#undef ORVANE_GL_LOAD
    VertexAttribDivisor = reinterpret_cast<PFNGLVERTEXATTRIBDIVISORPROC>(
        backend.get_proc_address("glVertexAttribDivisor"));
    // Neither name found leaves the divisor null without failing load; it is optional.
    if (!VertexAttribDivisor)
        VertexAttribDivisor = reinterpret_cast<PFNGLVERTEXATTRIBDIVISORPROC>(
            backend.get_proc_address("glVertexAttribDivisorARB"));

    // Checked before the version query, because GetIntegerv may itself be among the missing entry
    // points.
    if (!missing.empty())
        return fmt::format("The OpenGL implementation is too old: it lacks {}", missing);
    GLint major = 0;
    GLint minor = 0;
    GetIntegerv(GL_MAJOR_VERSION, &major);
    GetIntegerv(GL_MINOR_VERSION, &minor);
    // 3.1 and 2.1 fail here, while 3.2, 3.3 and 4.0 pass.
    if (major < 3 || (major == 3 && minor < 2))
        return fmt::format("The OpenGL implementation is too old: version {}.{}, 3.2 needed", major,
                           minor);
    return {};
}

std::string gl_error_text(GLenum error) {
    switch (error) {
    case GL_NO_ERROR: return "GL_NO_ERROR";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return fmt::format("GL error 0x{:04X}", error);
    }
}

} // namespace orvane
