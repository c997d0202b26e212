// The shapes the renderer draws, checked without a GL context: every primitive's triangles face
// outward and fill the documented unit size, and a glTF file reads in the game's axes.
#include <gtest/gtest.h>

#include "app/draw/MeshData.h"
#include "app/draw/ModelFile.h"

namespace hf {
namespace {

TEST(Primitive, FacesOutwardAndFillsItsUnitSize) {
    struct Case {
        MeshShape shape;
        Vec3 low, high;  // bounds
        Vec3 inside;     // a point every face looks away from
    };
    const Case cases[] = {
        {MeshShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        {MeshShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        {MeshShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {0, 0, 0}},
        {MeshShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {0, 0, 0}},
        {MeshShape::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0, -1, 0}},
        {MeshShape::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        const MeshData m = MakePrimitive(c.shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        Vec3 low(1e9f), high(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            low = glm::min(low, v.position);
            high = glm::max(high, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(low[i], c.low[i], 1e-5f) << "axis " << i;
            EXPECT_NEAR(high[i], c.high[i], 1e-5f) << "axis " << i;
        }
        int inward = 0, badNormals = 0, degenerate = 0;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const MeshVertex& a = m.vertices[m.indices[t]];
            const MeshVertex& b = m.vertices[m.indices[t + 1]];
            const MeshVertex& d = m.vertices[m.indices[t + 2]];
            const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(face) < 1e-9f) {
                ++degenerate;  // a pole's sliver; it draws nothing either way
                continue;
            }
            const Vec3 centre = (a.position + b.position + d.position) / 3.0f;
            if (glm::dot(face, centre - c.inside) <= 0) ++inward;
            if (glm::dot(face, a.normal + b.normal + d.normal) <= 0) ++badNormals;
        }
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(badNormals, 0);
        EXPECT_LE(degenerate * 4, int(m.indices.size() / 3));
    }
}

// The file holds one triangle at z = 2 whose front faces glTF's +z, with its corner at glTF
// x = 1, which is the model's left; in the game's axes that corner sits at x = -1 and the
// triangle still faces +z.
TEST(ModelFile, ReadsGltfMirroredIntoTheGamesAxesWithItsFrontKept) {
    MeshData m;
    std::string error;
    ASSERT_TRUE(LoadModelFile(HUSHFALL_TEST_DATA "/render/models/triangle.gltf", m, error))
        << error;
    ASSERT_EQ(m.indices.size(), 3u);
    const Vec3 a = m.vertices[m.indices[0]].position;
    const Vec3 b = m.vertices[m.indices[1]].position;
    const Vec3 c = m.vertices[m.indices[2]].position;
    float minX = 1e9f, maxZ = -1e9f, minZ = 1e9f;
    for (const MeshVertex& v : m.vertices) {
        minX = std::min(minX, v.position.x);
        minZ = std::min(minZ, v.position.z);
        maxZ = std::max(maxZ, v.position.z);
    }
    EXPECT_FLOAT_EQ(minX, -1);
    EXPECT_FLOAT_EQ(minZ, 2);
    EXPECT_FLOAT_EQ(maxZ, 2);
    EXPECT_GT(glm::cross(b - a, c - a).z, 0);

    const struct {
        const char* file;
    } broken[] = {{"/render/models/none.glb"}, {"/render/scenes/LitBox.json"}};
    for (const auto& f : broken) {
        SCOPED_TRACE(f.file);
        EXPECT_FALSE(LoadModelFile(std::string(HUSHFALL_TEST_DATA) + f.file, m, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace hf
