// Compiling and linking GLSL programs, with the driver's log in the error.
#include "app/draw/GlProgram.h"

#include <vector>

namespace hf {

namespace {

// The caller owns the returned shader. On failure it is deleted here and 0 comes back, so there is
// nothing to release.
GLuint compile(GLenum stage, const std::string& text, const std::string& what, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing null and is 0 for an empty log, so one zeroed char is
    // kept as a terminated string.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = what + ": " + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// GLSL wants #version ahead of all other code, so the precision lines follow it.
std::string ShaderText(const char* body, bool es, const char* esPrecision) {
    if (es) return std::string("#version 300 es\n") + esPrecision + body;
    return std::string("#version 330 core\n") + body;
}

GLuint BuildProgram(const ProgramSource& source, bool es, std::string& error) {
    const std::string name = source.name;
    const GLuint vs = compile(GL_VERTEX_SHADER, ShaderText(source.vertex, es, source.esPrecision),
                              name + " vertex", error);
    if (!vs) return 0;
    const GLuint fs =
        compile(GL_FRAGMENT_SHADER, ShaderText(source.fragment, es, source.esPrecision),
                name + " fragment", error);
    // The vertex shader already exists here and would leak without this delete.
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and goes with the program, which leaves the
    // program as the one name to keep.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    // A log longer than 1023 characters is cut short, still terminated.
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    error = name + " link: " + log;
    glDeleteProgram(program);
    return 0;
}

}  // namespace hf
