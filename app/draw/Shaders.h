// The renderer's GLSL programs. Each body is written once in the subset that desktop OpenGL
// 3.3 core and OpenGL ES 3.0 share; only the first lines differ (ShaderText).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace hf {

struct ProgramSource {
    const char* name;
    const char* vertex;    // bodies, without a #version line
    const char* fragment;
};

// Lit, fogged surfaces with the torch's shadow map.
extern const ProgramSource kSceneProgram;
// Depth only, seen from the shadow-casting light.
extern const ProgramSource kDepthProgram;
// Camera-facing particle quads, placed in the vertex shader from the instance number.
extern const ProgramSource kParticleProgram;

// The scene's picture stretched over the window.
extern const ProgramSource kPresentProgram;

// The most lights one surface adds up; the nearest ones to the camera are kept.
inline constexpr int kMaxLights = 8;

// `body` behind "#version 330 core", or behind "#version 300 es" with default precisions.
std::string ShaderText(const char* body, bool es);

// Compiles and links `source`; 0, with `error` naming the program and stage, when it fails.
GLuint BuildProgram(const ProgramSource& source, bool es, std::string& error);

}  // namespace hf
