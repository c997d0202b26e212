// The renderer's GLSL programs. Each body is written once in the subset that desktop OpenGL
// 3.3 core and OpenGL ES 3.0 share; only the first lines differ (GlProgram.h).
#pragma once

#include "app/draw/GlProgram.h"

namespace hf {

// Lit, fogged surfaces with the torch's shadow map.
extern const ProgramSource kSceneProgram;
// Depth only, seen from the shadow-casting light.
extern const ProgramSource kDepthProgram;
// Both vertex bodies bend a skinned mesh when SKINNED is defined in front of them, with
// skinMatrix() from Skinning.cpp; their uniforms are otherwise the same.
// Camera-facing particle quads, placed in the vertex shader from the instance number.
extern const ProgramSource kParticleProgram;

// The sky where no opaque surface is: gradient, stars and the moon by night, fog.
extern const ProgramSource kSkyProgram;

// The scene's picture stretched over the window.
extern const ProgramSource kPresentProgram;

// The most lights one surface adds up; the nearest ones to the camera are kept.
inline constexpr int kMaxLights = 8;

}  // namespace hf
