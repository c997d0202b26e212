// The web build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose functions emscripten
// links directly, so the drawing's `#include <epoxy/gl.h>` lands here.
#pragma once

#include <GLES3/gl3.h>

#include <cstring>

inline int epoxy_gl_version() {
    return 30;
}
inline bool epoxy_is_desktop_gl() {
    return false;
}
// Whether the context offers the extension `name` ("GL_EXT_texture_filter_anisotropic").
inline bool epoxy_has_gl_extension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (e && std::strcmp(e, name) == 0) return true;
    }
    return false;
}

// WebGL 2 has no base-vertex draws. The widgets draw with it only on desktop GL (they ask
// epoxy_is_desktop_gl), so on the web this is reached with a base vertex of 0 alone.
inline void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                     GLint) {
    glDrawElements(mode, count, type, indices);
}
