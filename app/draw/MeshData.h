// Triangle meshes in memory before they reach the GPU: the primitive shapes mesh renderers
// name, and what a model file reads into.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace hf {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// Up to four joints that move a vertex of a skinned mesh, with their weights. Weights that add
// up to less than 1 leave the rest of the vertex where the model puts it (a part that no joint
// holds has all four at 0).
struct SkinWeights {
    std::array<std::uint8_t, 4> joints{};
    Vec4 weights{0, 0, 0, 0};
};

// A run of triangles in one material colour (multiplied with the mesh renderer's colour).
struct MeshPart {
    std::uint32_t firstIndex = 0, indexCount = 0;
    Vec4 color{1, 1, 1, 1};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Three per triangle (a, b, c), with (b - a) x (c - a) pointing out of the surface.
    std::vector<std::uint32_t> indices;
    // Empty for a mesh that does not bend, else one per vertex.
    std::vector<SkinWeights> skin;
    // Empty: the whole mesh in the renderer's colour.
    std::vector<MeshPart> parts;
    // A model without texture coordinates whose parts differ in colour: the parts' colours,
    // which its vertices' uv pick out of a one-row image (texel i at u = (i + 0.5) / count), so
    // it draws in one call instead of one per part.
    std::vector<Vec4> palette;
};

// The unit primitive (sizes in MeshRenderer.h), with outward normals.
MeshData MakePrimitive(MeshShape shape);

// How the scene shader scales a primitive's texture coordinates so one repeat of the texture
// covers `tileSize` metres of each face, from the shape's world matrix `model`: w is 0 (keep the
// shape's own coordinates: tileSize 0, or a model file, whose coordinates are its own), 1 (a
// box: each face takes two of the extents xyz, picked by its normal) or 2 (scale by xy).
glm::vec4 TileScale(MeshShape shape, bool modelFile, const glm::mat4& model, float tileSize);

}  // namespace hf
