// The shapes the renderer draws, checked without a GL context: every primitive's triangles face
// outward and fill the documented unit size, and glTF files (.gltf and .glb) read in the game's
// axes with their node transforms baked in, smooth normals where they have none, and shared
// vertices.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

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
// triangle still faces +z. The text and the binary form read alike.
TEST(ModelFile, ReadsGltfMirroredIntoTheGamesAxesWithItsFrontKept) {
    MeshData m;
    std::string error;
    for (const char* file : {"triangle.gltf", "triangle.glb"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(
            LoadModelFile(std::string(HUSHFALL_TEST_DATA "/render/models/") + file, m, error))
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
    }

    // A binary file cut short after its header and half its JSON.
    const std::string cut = (std::filesystem::temp_directory_path() /
                             ("hf-model-" + std::to_string(::getpid()) + "-cut.glb"))
                                .string();
    std::filesystem::copy_file(HUSHFALL_TEST_DATA "/render/models/triangle.glb", cut,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(cut, 200);
    for (const std::string& file :
         {std::string(HUSHFALL_TEST_DATA "/render/models/none.glb"),
          std::string(HUSHFALL_TEST_DATA "/render/scenes/LitBox.json"), cut}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(LoadModelFile(file, m, error));
        EXPECT_FALSE(error.empty());
    }
    std::filesystem::remove(cut);
}

// Writes a binary glTF of one mesh (positions only: no normals, no indices, so every triangle
// has corners of its own) with the given nodes; the first node is the scene's root.
// A file in the temporary folder, removed when the test is done with it.
struct TempFile {
    std::string path;
    ~TempFile() { std::filesystem::remove(path); }
};

// `count` is what the accessor claims, the corners' number unless given.
TempFile WriteGlb(const std::string& name, const std::vector<Vec3>& corners,
                  const nlohmann::json& nodes, std::optional<std::uint64_t> count = {}) {
    std::string bin(corners.size() * sizeof(Vec3), '\0');
    std::memcpy(bin.data(), corners.data(), bin.size());
    const nlohmann::json gltf = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", nodes},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}}}}}}},
        {"buffers", {{{"byteLength", bin.size()}}}},
        {"bufferViews", {{{"buffer", 0}, {"byteLength", bin.size()}}}},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"count", count.value_or(corners.size())},
           {"type", "VEC3"},
           {"min", {-10, -10, -10}},
           {"max", {10, 10, 10}}}}}};
    std::string json = gltf.dump();
    json.resize((json.size() + 3) / 4 * 4, ' ');
    bin.resize((bin.size() + 3) / 4 * 4, '\0');
    std::string glb;
    const auto u32 = [&](std::uint32_t v) { glb.append(reinterpret_cast<const char*>(&v), 4); };
    glb += "glTF";
    u32(2);
    u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    glb += "JSON" + json;
    u32(static_cast<std::uint32_t>(bin.size()));
    glb += std::string("BIN\0", 4) + bin;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("hf-model-" + std::to_string(::getpid()) + "-" + name))
                                 .string();
    std::ofstream(path, std::ios::binary) << glb;
    return {path};
}

void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// A unit square in glTF's xy plane facing +z, two triangles, under a parent moved 2 along z and
// a child turned a quarter about +y and scaled 2: in glTF the square faces +x, spans y 0..2 and
// z 0..2 at x 0; in the game's axes it faces -x. Its six corners share four vertices.
TEST(ModelFile, BakesTheNodeTransformsOfABinaryFile) {
    const std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                      {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const nlohmann::json nodes = {
        {{"translation", {0, 0, 2}}, {"children", {1}}},
        {{"rotation", {0, 0.70710678, 0, 0.70710678}}, {"scale", {2, 2, 2}}, {"mesh", 0}}};
    MeshData m;
    std::string error;
    ASSERT_TRUE(LoadModelFile(WriteGlb("square.glb", square, nodes).path, m, error)) << error;
    ASSERT_EQ(m.vertices.size(), 4u);
    ASSERT_EQ(m.indices.size(), 6u);
    Vec3 low(1e9f), high(-1e9f);
    for (const MeshVertex& v : m.vertices) {
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
        ExpectNear(v.normal, {-1, 0, 0});
    }
    ExpectNear(low, {0, 0, 0});
    ExpectNear(high, {0, 2, 2});
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 a = m.vertices[m.indices[t]].position;
        const Vec3 b = m.vertices[m.indices[t + 1]].position;
        const Vec3 c = m.vertices[m.indices[t + 2]].position;
        EXPECT_LT(glm::cross(b - a, c - a).x, 0) << "triangle " << t / 3 << " faces away";
    }
}

// A roof of two slopes meeting at a ridge along z, placed by a node matrix 3 up: the file has no
// normals, so each corner gets the average of the faces that meet there. The ridge corners of
// both slopes are the same vertices, pointing straight up; the eaves point out along their
// slope.
TEST(ModelFile, SmoothsTheNormalsAFileLacks) {
    const Vec3 ridgeA{0, 1, 0}, ridgeB{0, 1, 1}, leftA{-1, 0, 0}, rightA{1, 0, 0};
    const std::vector<Vec3> roof = {leftA, ridgeB, ridgeA, rightA, ridgeA, ridgeB};
    const nlohmann::json nodes = {
        {{"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1}}, {"mesh", 0}}};
    MeshData m;
    std::string error;
    ASSERT_TRUE(LoadModelFile(WriteGlb("roof.glb", roof, nodes).path, m, error)) << error;
    ASSERT_EQ(m.vertices.size(), 4u);
    ASSERT_EQ(m.indices.size(), 6u);
    const float r = std::sqrt(0.5f);
    for (const MeshVertex& v : m.vertices) {
        SCOPED_TRACE(testing::Message() << v.position.x << " " << v.position.y);
        if (v.position.y > 3.5f)
            ExpectNear(v.normal, {0, 1, 0});
        else if (v.position.x > 0)  // glTF's left eave, mirrored
            ExpectNear(v.normal, {r, r, 0});
        else
            ExpectNear(v.normal, {-r, r, 0});
    }
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& c = m.vertices[m.indices[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(b.position - a.position, c.position - a.position),
                           a.normal + b.normal + c.normal),
                  0)
            << "triangle " << t / 3 << " faces away from its normals";
    }
}

// A broken file whose nodes hold each other as children: the walk down from the scene's root
// stops where it would go round again, and the mesh is read once.
TEST(ModelFile, NodesThatHoldEachOtherAreWalkedOnce) {
    const std::vector<Vec3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const nlohmann::json nodes = {{{"children", {1}}}, {{"children", {0}}, {"mesh", 0}}};
    MeshData m;
    std::string error;
    ASSERT_TRUE(LoadModelFile(WriteGlb("cycle.glb", triangle, nodes).path, m, error)) << error;
    EXPECT_EQ(m.indices.size(), 3u);
}

// An accessor that claims more corners than its buffer holds, by a little or by so many that the
// byte count wraps around, is not read: the model has no triangles and says so.
TEST(ModelFile, AnAccessorReachingPastItsBufferIsNotRead) {
    const std::vector<Vec3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const nlohmann::json nodes = {{{"mesh", 0}}};
    for (const std::uint64_t count : {std::uint64_t(4), (std::uint64_t(1) << 62) + 1}) {
        SCOPED_TRACE(count);
        MeshData m;
        std::string error;
        EXPECT_FALSE(LoadModelFile(WriteGlb("long.glb", triangle, nodes, count).path, m, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace hf
