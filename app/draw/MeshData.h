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

}  // namespace hf
