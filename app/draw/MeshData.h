// Triangle meshes in memory before they reach the GPU: the primitive shapes mesh renderers
// name, and what a model file reads into.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace hf {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Three per triangle (a, b, c), with (b - a) x (c - a) pointing out of the surface.
    std::vector<std::uint32_t> indices;
};

// The unit primitive (sizes in MeshRenderer.h), with outward normals.
MeshData MakePrimitive(MeshShape shape);

// How the scene shader scales a primitive's texture coordinates so one repeat of the texture
// covers `tileSize` metres of each face, from the shape's world matrix `model`: w is 0 (keep the
// shape's own coordinates: tileSize 0, or a model file, whose coordinates are its own), 1 (a
// box: each face takes two of the extents xyz, picked by its normal) or 2 (scale by xy).
glm::vec4 TileScale(MeshShape shape, bool modelFile, const glm::mat4& model, float tileSize);

}  // namespace hf
