/*
 * Declares the table of OpenGL function pointers that the renderer calls through. It is generated
 * from one X-macro list, so the members and the lookups in load cannot drift apart. The list
 * expands twice: here into null-initialised members, and in load into lookups that record each
 * name that is missing. The attribute divisor sits outside the list, because a context may lack
 * it. A table is filled once and then read through the display. clear_errors and gl_error_text
 * support the pattern used around it: drain errors, make the calls, read GetError once and name
 * the code.
 */
#pragma once
// The OpenGL entry points the renderer uses, looked up through SDL once the
// context is current. Built on the Khronos core-profile header; no loader
// library is involved.

#include <string>

#include <GL/glcorearb.h>

namespace orvane {

// A forward declaration is enough, because load only takes the backend by reference; the source
// file includes the full class.
class SdlGlBackend;

// X(type, member, "glName"): every entry point the renderer needs.
#define ORVANE_GL_REQUIRED_FUNCTIONS(X)                                                            \
    X(PFNGLGETSTRINGPROC, GetString, "glGetString")                                                \
    X(PFNGLGETSTRINGIPROC, GetStringi, "glGetStringi")                                             \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, "glGetIntegerv")                                          \
    X(PFNGLGETERRORPROC, GetError, "glGetError")                                                   \
    X(PFNGLENABLEPROC, Enable, "glEnable")                                                         \
    X(PFNGLDISABLEPROC, Disable, "glDisable")                                                      \
    X(PFNGLCLEARCOLORPROC, ClearColor, "glClearColor")                                             \
    X(PFNGLCLEARPROC, Clear, "glClear")                                                            \
    X(PFNGLVIEWPORTPROC, Viewport, "glViewport")                                                   \
    X(PFNGLSCISSORPROC, Scissor, "glScissor")                                                      \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate, "glBlendEquationSeparate")            \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, "glBlendFuncSeparate")                        \
    X(PFNGLCOLORMASKPROC, ColorMask, "glColorMask")                                                \
    X(PFNGLDEPTHMASKPROC, DepthMask, "glDepthMask")                                                \
    X(PFNGLPOLYGONMODEPROC, PolygonMode, "glPolygonMode")                                          \
    X(PFNGLFLUSHPROC, Flush, "glFlush")                                                            \
    X(PFNGLFINISHPROC, Finish, "glFinish")                                                         \
    X(PFNGLREADPIXELSPROC, ReadPixels, "glReadPixels")                                             \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, "glPixelStorei")                                          \
    X(PFNGLGENTEXTURESPROC, GenTextures, "glGenTextures")                                          \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, "glDeleteTextures")                                 \
    X(PFNGLBINDTEXTUREPROC, BindTexture, "glBindTexture")                                          \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")                                    \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, "glTexImage2D")                                             \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, "glTexParameteri")                                    \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, "glGenerateMipmap")                                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                                             \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")                                    \
    X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                                             \
    X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                                             \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, "glBufferSubData")                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, "glGenVertexArrays")                              \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, "glDeleteVertexArrays")                     \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, "glBindVertexArray")                              \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer")                  \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray")      \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, "glDrawElementsInstanced")            \
    X(PFNGLCREATESHADERPROC, CreateShader, "glCreateShader")                                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, "glShaderSource")                                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader, "glCompileShader")                                    \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, "glGetShaderiv")                                          \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, "glGetShaderInfoLog")                           \
    X(PFNGLDELETESHADERPROC, DeleteShader, "glDeleteShader")                                       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, "glCreateProgram")                                    \
    X(PFNGLATTACHSHADERPROC, AttachShader, "glAttachShader")                                       \
    X(PFNGLDETACHSHADERPROC, DetachShader, "glDetachShader")                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, "glBindAttribLocation")                     \
    X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation, "glBindFragDataLocation")               \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, "glLinkProgram")                                          \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, "glGetProgramiv")                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, "glGetProgramInfoLog")                        \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, "glDeleteProgram")                                    \
    X(PFNGLUSEPROGRAMPROC, UseProgram, "glUseProgram")                                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, "glGetUniformLocation")                     \
    X(PFNGLUNIFORM1IPROC, Uniform1i, "glUniform1i")                                                \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, "glGenFramebuffers")                              \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, "glDeleteFramebuffers")                     \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, "glBindFramebuffer")                              \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, "glFramebufferTexture2D")               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, "glCheckFramebufferStatus")         \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, "glBlitFramebuffer")

// Every pointer starts null, so a table that was never loaded, or a load that stopped short, shows
// its gaps as null members. The renderer's create stops when load returns non-empty text, so the
// listed members are called without null checks afterwards. VertexAttribDivisor is the one member
// that must still be tested before use.
struct GlFunctions {
// Member names are the GL names without the gl prefix, so a call such as gl.GetString(GL_VERSION)
// reads like the C call. The helper macro is undefined straight after, so its name does not leak
// into files that include this header.
#define ORVANE_GL_MEMBER(type, member, name) type member = nullptr;
    // Adding a function takes one new list entry: it gains a member here and a lookup in load, and
    // a null lookup makes load name it as missing.
    ORVANE_GL_REQUIRED_FUNCTIONS(ORVANE_GL_MEMBER)
#undef ORVANE_GL_MEMBER
    // Core since 3.3; a 3.2 context may offer it as GL_ARB_instanced_arrays.
    // Absent: instanced attributes are not available.
    PFNGLVERTEXATTRIBDIVISORPROC VertexAttribDivisor = nullptr;

    // Looks every entry point up through the backend. Returns the empty text
    // on success, otherwise why the implementation cannot serve the renderer.
    std::string load(const SdlGlBackend& backend);

    // Drops every error flag left by earlier calls, so that the next
    // GetError speaks only of the calls made after this one.
    void clear_errors() const {
        // Loops because each GetError call returns and resets only one recorded flag. A single
        // call could leave an older error behind, to be blamed on the next checked operation. The
        // drained codes are discarded.
        while (GetError() != GL_NO_ERROR) {
        }
    }
};

// "GL_INVALID_OPERATION" and the like, for error causes.
std::string gl_error_text(GLenum error);

} // namespace orvane
