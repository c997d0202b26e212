// Building a GLSL program from two bodies written in the subset that desktop OpenGL 3.3 core and
// OpenGL ES 3.0 share; only the first lines, put in front here, differ.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace hf {

// Default precisions for OpenGL ES that cover every sampler the renderer's shaders use.
inline constexpr const char* kHighPrecision =
    "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";

struct ProgramSource {
    const char* name;      // names the program in error messages
    const char* vertex;    // bodies, without a #version line
    const char* fragment;
    const char* esPrecision = kHighPrecision;  // put after "#version 300 es"
};

// `body` behind "#version 330 core", or behind "#version 300 es" and `esPrecision`.
std::string ShaderText(const char* body, bool es, const char* esPrecision = kHighPrecision);

// Compiles and links `source`; 0, with `error` naming the program and the stage that failed
// ("scene fragment: ...", "scene link: ..."), when it fails.
GLuint BuildProgram(const ProgramSource& source, bool es, std::string& error);

}  // namespace hf
