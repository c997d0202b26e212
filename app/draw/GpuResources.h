// GPU objects the renderer keeps between frames: meshes in buffers, the target the scene is
// drawn into and the torch's shadow map, each made again only when its size changes.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "app/draw/MeshData.h"

namespace hf {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;   // 0: nothing to draw (a file that could not be read)
    GLuint skinVbo = 0;  // joints (attribute 3) and weights (attribute 4) of a skinned mesh
    bool skinned = false;
    std::vector<MeshPart> parts;  // empty: one colour
    GLuint palette = 0;           // the parts' colours as an image its uv reads (MeshData::palette)
};

// Uploads `data`; an empty mesh gives one with count 0.
GpuMesh UploadMesh(const MeshData& data);
void Release(GpuMesh& m);

// The targets the scene is drawn into before it reaches the window: multisampled (when the
// level asks) and resolved into a texture, at the level's fraction of the window.
struct Target {
    int width = 0, height = 0, samples = 0;
    GLuint fbo = 0, color = 0, depth = 0;  // drawn into (color: a renderbuffer when multisampled)
    GLuint textureFbo = 0, texture = 0;    // the single-sampled picture
};

// The torch's depth map, sampled with comparison and linear filtering.
struct Shadow {
    int size = 0;
    GLuint fbo = 0, depth = 0;
};

// Makes `target` (or `shadow`) anew when its size or sample count differs from what is asked.
void EnsureTarget(Target& target, int width, int height, int samples);
void EnsureShadow(Shadow& shadow, int size);
void Release(Target& t);
void Release(Shadow& s);

}  // namespace hf
