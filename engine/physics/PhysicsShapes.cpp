// Collider shapes: their scaled sizes, their Bullet shapes, inside tests and the triangles the
// navigation bake reads.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace hf {

namespace {

// MakeShapeKey reduces a collider and its scale to a ShapeKey, and BuildShape turns that key into
// a Bullet shape. PointInside reads the same key from a slot, so its answers follow the sizes that
// were built. AppendTriangles makes a key of its own and writes world-space triangles, copying a
// mesh collider's and generating those of the round shapes and boxes through LocalMesh. The key
// keeps raw sizes; each reader applies the kMinDim floor itself, so a change to that floor must be
// made in all of them.
constexpr float kMinDim = 1e-3f;
constexpr float kPi = 3.14159265358979f;

// Triangles in the shape's own frame, wound so that they face away from `inner(centroid)`.
struct LocalMesh {
    std::vector<Vec3> points;
    std::vector<int> tris;
    template <class Inner>
    void tri(int a, int b, int c, Inner inner) {
        // The corner order decides which way the cross product points. If it points towards the
        // inner point, swapping two corners turns the triangle round, so callers need not care
        // about winding. The points must already be in the list.
        const Vec3 n = glm::cross(points[b] - points[a], points[c] - points[a]);
        const Vec3 centroid = (points[a] + points[b] + points[c]) / 3.0f;
        if (glm::dot(n, centroid - inner(centroid)) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
};

// A capsule (or a sphere when halfSegment is 0) as rings of points.
LocalMesh roundMesh(float radius, float halfSegment) {
    constexpr int kSlices = 12;
    constexpr int kRingsPerCap = 4;
    LocalMesh m;
    // The nearest point on the axis segment, which is the centre itself for a sphere.
    auto inner = [halfSegment](Vec3 p) {
        return Vec3(0, std::clamp(p.y, -halfSegment, halfSegment), 0);
    };
    // Point 0 is the bottom pole; the rings follow from bottom to top, and the top pole comes
    // last.
    m.points.push_back({0, -halfSegment - radius, 0});
    std::vector<int> ringStart;
    for (int cap = 0; cap < 2; ++cap) {
        for (int r = 1; r <= kRingsPerCap; ++r) {
            // With no segment both equators coincide, and keeping both would join them with
            // zero-area triangles. A sphere gets 7 rings and a capsule 8.
            if (cap == 1 && r == 1 && halfSegment <= 0) continue;  // a sphere's one equator
            // Bottom cap from the pole up to the equator, then the top cap from its equator.
            const float a =
                cap == 0 ? -kPi / 2 + kPi / 2 * r / kRingsPerCap : kPi / 2 * (r - 1) / kRingsPerCap;
            // The angle runs through -67.5, -45, -22.5 and 0 degrees in the bottom cap, then 0,
            // 22.5, 45 and 67.5 in the top one, each cap shifted to its end of the segment.
            const float y = radius * std::sin(a) + (cap == 0 ? -halfSegment : halfSegment);
            const float rr = radius * std::cos(a);
            ringStart.push_back(static_cast<int>(m.points.size()));
            for (int s = 0; s < kSlices; ++s) {
                const float t = 2 * kPi * s / kSlices;
                m.points.push_back({rr * std::cos(t), y, rr * std::sin(t)});
            }
        }
    }
    const int top = static_cast<int>(m.points.size());
    m.points.push_back({0, halfSegment + radius, 0});
    for (int s = 0; s < kSlices; ++s) {
        // Wraps round, so slice 11 joins slice 0 and closes the ring.
        const int n = (s + 1) % kSlices;
        m.tri(0, ringStart.front() + s, ringStart.front() + n, inner);
        m.tri(top, ringStart.back() + s, ringStart.back() + n, inner);
    }
    // Joins neighbouring rings with two triangles per slice. On a capsule the band between the two
    // equators is its straight side.
    for (std::size_t r = 0; r + 1 < ringStart.size(); ++r)
        for (int s = 0; s < kSlices; ++s) {
            const int n = (s + 1) % kSlices;
            const int a = ringStart[r] + s, b = ringStart[r] + n;
            const int c = ringStart[r + 1] + n, d = ringStart[r + 1] + s;
            m.tri(a, b, c, inner);
            m.tri(a, c, d, inner);
        }
    return m;
}

LocalMesh boxMesh(Vec3 half) {
    LocalMesh m;
    // Bits 0, 1 and 2 of the corner number choose the positive side in x, y and z: corner 5 is
    // (+x, -y, +z).
    for (int i = 0; i < 8; ++i)
        m.points.push_back(
            {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
    // Each face lists its corners in order round the edge, so that splitting along the first and
    // third covers it exactly. Either direction will do, since tri fixes the winding.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    auto inner = [](Vec3) { return Vec3(0); };
    for (const auto& f : kFaces) {
        m.tri(f[0], f[1], f[2], inner);
        m.tri(f[0], f[2], f[3], inner);
    }
    return m;
}

}  // namespace

ShapeKey MakeShapeKey(const Collider& c, const ColliderShape& shape, Vec3 scale) {
    (void)c;
    ShapeKey k;
    k.type = shape.type;
    // Mirroring does not change a box, sphere or capsule, so the sign is dropped for them; meshes
    // keep the signed scale.
    const Vec3 s = glm::abs(scale);
    switch (shape.type) {
        case ColliderShape::Type::None:
            break;
        case ColliderShape::Type::Box:
            // Half extents: a size of 2 at scale -3 gives 3.
            k.dims = s * glm::abs(shape.size) * 0.5f;
            break;
        case ColliderShape::Type::Sphere:
            // A sphere cannot stretch, so the largest axis scale sets the radius: radius 1 at
            // scale (1, 2, 3) gives 3.
            k.dims = {shape.size.x * std::max({s.x, s.y, s.z}), 0, 0};
            break;
        case ColliderShape::Type::Capsule:
            // The radius takes the wider of x and z, while the full height, caps included, follows
            // y.
            k.dims = {shape.size.x * std::max(s.x, s.z), shape.size.y * s.y, 0};
            break;
        case ColliderShape::Type::Mesh:
            k.meshScale = scale;
            // The key records where the mesh data is and how much there is, without comparing
            // contents. Both pointers must be set, as they are dereferenced here.
            k.meshData = shape.vertices->data();
            k.vertexCount = shape.vertices->size();
            k.indexCount = shape.triangles->size();
            if (auto* m = dynamic_cast<const MeshCollider*>(&c)) k.meshVersion = m->version();
            break;
    }
    return k;
}

bool BuildShape(const ShapeKey& key, const ColliderShape& shape, BuiltShape& out) {
    out = BuiltShape{};
    switch (key.type) {
        case ColliderShape::Type::None:
            return false;
        case ColliderShape::Type::Box:
            out.shape = std::make_unique<btBoxShape>(ToBt(glm::max(key.dims, Vec3(kMinDim))));
            return true;
        case ColliderShape::Type::Sphere:
            out.shape = std::make_unique<btSphereShape>(std::max(key.dims.x, kMinDim));
            return true;
        case ColliderShape::Type::Capsule: {
            const float r = std::max(key.dims.x, kMinDim);
            // Bullet wants the distance between the cap centres, not the full height: height 2
            // with r = 0.5 gives 1. A height below two radii gives 0, which is a sphere.
            out.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, key.dims.y - 2 * r));
            return true;
        }
        case ColliderShape::Type::Mesh: {
            const auto& verts = *shape.vertices;
            const auto& tris = *shape.triangles;
            if (tris.empty() || tris.size() % 3 != 0) return false;
            // Bullet reads vertices through these indices unchecked, so one bad index refuses the
            // whole mesh.
            for (int i : tris)
                if (i < 0 || static_cast<std::size_t>(i) >= verts.size()) return false;
            out.meshVertices.reserve(verts.size() * 3);
            for (const Vec3& v : verts) {
                // Scale is baked into the vertices, mirroring included.
                const Vec3 p = v * key.meshScale;
                out.meshVertices.insert(out.meshVertices.end(), {p.x, p.y, p.z});
            }
            out.meshIndices = tris;
            // Bullet keeps pointers into these arrays and copies nothing. They live in out next to
            // the shape, must be filled before this line, and must not be resized or freed while
            // the shape is in use.
            out.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(tris.size() / 3), out.meshIndices.data(), 3 * sizeof(int),
                static_cast<int>(verts.size()), out.meshVertices.data(), 3 * sizeof(btScalar));
            out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshArray.get(), true);
            return true;
        }
    }
    return false;
}

bool PointInside(const ColliderSlot& s, Vec3 p) {
    // Points on the surface, or a hair beneath it, count as outside, so a ray starting there is
    // still tested.
    constexpr float kEps = 1e-5f;
    const Vec3 q = glm::inverse(s.frame.rotation) * (p - s.frame.position);
    switch (s.key.type) {
        case ColliderShape::Type::Box: {
            const Vec3 h = glm::max(s.key.dims, Vec3(kMinDim));
            return std::abs(q.x) < h.x - kEps && std::abs(q.y) < h.y - kEps &&
                   std::abs(q.z) < h.z - kEps;
        }
        case ColliderShape::Type::Sphere:
            return glm::length(q) < std::max(s.key.dims.x, kMinDim) - kEps;
        case ColliderShape::Type::Capsule: {
            const float r = std::max(s.key.dims.x, kMinDim);
            const float half = std::max(0.0f, s.key.dims.y * 0.5f - r);
            // Distance to the nearest point on the axis segment covers the side and both caps in
            // one test.
            const Vec3 axis(0, std::clamp(q.y, -half, half), 0);
            return glm::length(q - axis) < r - kEps;
        }
        default:
            // Meshes are treated as surfaces without an inside.
            return false;
    }
}

void Collider::AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    const ColliderShape sh = shape();
    // This check must come first: the code below dereferences the mesh pointers and indexes the
    // vertices without further tests.
    if (sh.type == ColliderShape::Type::None || !shapeProblem().empty()) return;
    ShapeFrame f =
        FrameOf(gameObject(), sh.type == ColliderShape::Type::Mesh ? Vec3(0) : sh.center);
    // Upright shapes ignore the object's rotation but keep its position.
    if (sh.upright) f.rotation = IdentityQuat();
    const ShapeKey k = MakeShapeKey(*this, sh, f.scale);
    // The caller's lists may already hold other colliders, so new indices start after the existing
    // vertices: with 100 present, index 2 becomes 102.
    const int base = static_cast<int>(vertices.size());
    if (sh.type == ColliderShape::Type::Mesh) {
        for (const Vec3& v : *sh.vertices)
            vertices.push_back(f.position + f.rotation * (v * f.scale));
        // A mirroring scale turns the winding inside out.
        const bool flip = f.scale.x * f.scale.y * f.scale.z < 0;
        const auto& t = *sh.triangles;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            indices.push_back(base + t[i]);
            indices.push_back(base + (flip ? t[i + 2] : t[i + 1]));
            indices.push_back(base + (flip ? t[i + 1] : t[i + 2]));
        }
        return;
    }
    LocalMesh m;
    if (sh.type == ColliderShape::Type::Box) {
        // The key's sizes already include the scale, so the points made here only need rotating
        // and moving, unlike the mesh vertices above.
        m = boxMesh(glm::max(k.dims, Vec3(kMinDim)));
    } else if (sh.type == ColliderShape::Type::Sphere) {
        m = roundMesh(std::max(k.dims.x, kMinDim), 0);
    } else {
        const float r = std::max(k.dims.x, kMinDim);
        // Half the height less one cap: height 2 with r = 0.5 gives 0.5, half of the length
        // BuildShape passes to Bullet.
        m = roundMesh(r, std::max(0.0f, k.dims.y * 0.5f - r));
    }
    for (const Vec3& p : m.points) vertices.push_back(f.position + f.rotation * p);
    for (int i : m.tris) indices.push_back(base + i);
}

}  // namespace hf
