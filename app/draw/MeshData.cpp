// Primitive shapes as triangle lists.
#include "app/draw/MeshData.h"

#include <cmath>

namespace hf {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;  // around a round shape
constexpr int kRings = 12;     // from pole to pole

void addQuad(MeshData& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, normal, {0, 0}});
    m.vertices.push_back({origin + u, normal, {1, 0}});
    m.vertices.push_back({origin + u + v, normal, {1, 1}});
    m.vertices.push_back({origin + v, normal, {0, 1}});
    // Counter-clockwise seen from the side the normal points to needs u x v along the normal.
    if (glm::dot(glm::cross(u, v), normal) > 0)
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

MeshData box() {
    MeshData m;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            Vec3 n{0, 0, 0};
            n[axis] = side;
            Vec3 u{0, 0, 0}, v{0, 0, 0};
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            addQuad(m, n * 0.5f - u * 0.5f - v * 0.5f, u, v, n);
        }
    return m;
}

// A surface of revolution about y: rings from the bottom up, each at height y with radius r and
// normal slope (nr, ny).
struct Ring {
    float y, r, nr, ny, v;
};

void addRevolution(MeshData& m, const std::vector<Ring>& rings) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Ring& ring : rings)
        for (int s = 0; s <= kSegments; ++s) {
            const float a = 2 * kPi * s / kSegments;
            const float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back({{ring.r * sn, ring.y, ring.r * c},
                                  glm::normalize(Vec3{ring.nr * sn, ring.ny, ring.nr * c}),
                                  {float(s) / kSegments, ring.v}});
        }
    const std::uint32_t row = kSegments + 1;
    for (std::uint32_t i = 0; i + 1 < rings.size(); ++i)
        for (std::uint32_t s = 0; s < kSegments; ++s) {
            const std::uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
            // The angle turns from +z towards +x and rings climb, so (next angle) x (next ring)
            // points outward.
            m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
        }
}

void addDisc(MeshData& m, float y, float radius, float facing) {
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, facing, 0}, {0.5f, 0.5f}});
    for (int s = 0; s <= kSegments; ++s) {
        const float a = 2 * kPi * s / kSegments;
        m.vertices.push_back({{radius * std::sin(a), y, radius * std::cos(a)},
                              {0, facing, 0},
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (std::uint32_t s = 0; s < kSegments; ++s) {
        const std::uint32_t a = centre + 1 + s, b = a + 1;
        if (facing > 0)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

// Half a sphere of `radius` (upper when `top`), centred at height `y`.
void addCap(std::vector<Ring>& rings, float y, float radius, bool top) {
    for (int i = 0; i <= kRings / 2; ++i) {
        const float t = float(i) / (kRings / 2);  // 0 at the equator
        const float phi = (top ? t : 1 - t) * kPi / 2;
        // At the pole the radius is exactly 0: cos of a float pi / 2 is not, and would turn
        // the pole's slivers inside out.
        const bool pole = top ? i == kRings / 2 : i == 0;
        const float sy = (top ? 1 : -1) * (pole ? 1 : std::sin(phi));
        const float cr = pole ? 0 : std::cos(phi);
        rings.push_back({y + radius * sy, radius * cr, cr, sy, 0.5f + sy * 0.5f});
    }
}

MeshData sphere() {
    MeshData m;
    std::vector<Ring> rings;
    addCap(rings, 0, 0.5f, false);
    rings.pop_back();  // the equator once
    addCap(rings, 0, 0.5f, true);
    addRevolution(m, rings);
    return m;
}

MeshData capsule() {
    MeshData m;
    std::vector<Ring> rings;
    addCap(rings, -0.5f, 0.5f, false);
    addCap(rings, 0.5f, 0.5f, true);
    addRevolution(m, rings);
    return m;
}

MeshData cylinder() {
    MeshData m;
    addRevolution(m, {{-1, 0.5f, 1, 0, 0}, {1, 0.5f, 1, 0, 1}});
    addDisc(m, 1, 0.5f, 1);
    addDisc(m, -1, 0.5f, -1);
    return m;
}

}  // namespace

glm::vec4 TileScale(MeshShape shape, bool modelFile, const glm::mat4& model, float tileSize) {
    if (modelFile || !(tileSize > 0)) return {1, 1, 1, 0};
    // The world length of each of the unit shape's axes.
    const Vec3 e = Vec3(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                        glm::length(Vec3(model[2]))) /
                   tileSize;
    // Round shapes wrap their u once around (the circumference) and run v up their height.
    const float around = kPi * 0.5f * (e.x + e.z);
    switch (shape) {
        case MeshShape::Box:
            return {e, 1};
        case MeshShape::Plane:
            return {e.x, e.z, 0, 2};
        case MeshShape::Quad:
            return {e.x, e.y, 0, 2};
        case MeshShape::Sphere:
            return {around, e.y, 0, 2};
        case MeshShape::Capsule:
        case MeshShape::Cylinder:
            return {around, 2 * e.y, 0, 2};
    }
    return {1, 1, 1, 0};
}

MeshData MakePrimitive(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box:
            return box();
        case MeshShape::Sphere:
            return sphere();
        case MeshShape::Capsule:
            return capsule();
        case MeshShape::Cylinder:
            return cylinder();
        case MeshShape::Plane: {
            MeshData m;
            addQuad(m, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
            return m;
        }
        case MeshShape::Quad: {
            MeshData m;
            addQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            return m;
        }
    }
    return {};
}

}  // namespace hf
