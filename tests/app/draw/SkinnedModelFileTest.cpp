// Skinned glTF files read without a GL context: the skin and its clips come mirrored into the
// game's axes as the mesh does, and the shipped creatures stand on the floor facing forward,
// the size of a person, with a clip for every state their prefab's animator plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "app/draw/ModelFile.h"
#include "engine/anim/AnimatorPose.h"

namespace hf {
namespace {

struct TempFile {
    std::string path;
    ~TempFile() { std::filesystem::remove(path); }
};

TempFile WriteGlb(const std::string& name, nlohmann::json gltf, std::string bin) {
    bin.resize((bin.size() + 3) / 4 * 4, '\0');
    gltf["buffers"] = {{{"byteLength", bin.size()}}};
    std::string json = gltf.dump();
    json.resize((json.size() + 3) / 4 * 4, ' ');
    std::string glb = "glTF";
    const auto u32 = [&](std::uint32_t v) { glb.append(reinterpret_cast<const char*>(&v), 4); };
    u32(2);
    u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    glb += "JSON" + json;
    u32(static_cast<std::uint32_t>(bin.size()));
    glb += std::string("BIN\0", 4) + bin;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("hf-skin-" + std::to_string(::getpid()) + "-" + name))
                                 .string();
    std::ofstream(path, std::ios::binary) << glb;
    return {path};
}

// Appends `values` to `bin` and describes them as an accessor of `type` (float unless given).
nlohmann::json Accessor(std::string& bin, nlohmann::json& views, const void* data,
                        std::size_t bytes, std::size_t count, const char* type,
                        int componentType = 5126) {
    const std::size_t offset = bin.size();
    bin.append(static_cast<const char*>(data), bytes);
    bin.resize((bin.size() + 3) / 4 * 4, '\0');
    views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    return {{"bufferView", views.size() - 1},
            {"componentType", componentType},
            {"count", count},
            {"type", type}};
}

void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << "(" << got.x << ", " << got.y << ", " << got.z << ")";
    EXPECT_NEAR(got.y, want.y, 1e-4f) << "(" << got.x << ", " << got.y << ", " << got.z << ")";
    EXPECT_NEAR(got.z, want.z, 1e-4f) << "(" << got.x << ", " << got.y << ", " << got.z << ")";
}

// In glTF's axes: a rig node 1 m along z holds one bone 1 m along x; a triangle bound wholly to
// the bone has a corner at (1, 0, 2), 1 m in front of the bone. The clip "Turn" turns the bone
// a quarter about +y in a second, which carries that corner to (2, 0, 1). In the game's axes x
// is mirrored: the corner is bound at (-1, 0, 2) and turned to (-2, 0, 1).
TEST(ModelFile, ReadsASkinAndItsClipsMirroredLikeTheMesh) {
    std::string bin;
    nlohmann::json views = nlohmann::json::array();
    const float corners[] = {1, 0, 2, 1, 1, 2, 2, 0, 2};
    const std::uint8_t joints[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const float weights[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    glm::mat4 bind = glm::inverse(glm::translate(glm::mat4(1), Vec3(1, 0, 1)));
    const float times[] = {0, 1};
    const float s = std::sqrt(0.5f);
    const float turns[] = {0, 0, 0, 1, 0, s, 0, s};
    nlohmann::json accessors = {
        Accessor(bin, views, corners, sizeof corners, 3, "VEC3"),
        Accessor(bin, views, joints, sizeof joints, 3, "VEC4", 5121),
        Accessor(bin, views, weights, sizeof weights, 3, "VEC4"),
        Accessor(bin, views, &bind[0][0], sizeof bind, 1, "MAT4"),
        Accessor(bin, views, times, sizeof times, 2, "SCALAR"),
        Accessor(bin, views, turns, sizeof turns, 2, "VEC4"),
    };
    accessors[0]["min"] = {1, 0, 2};
    accessors[0]["max"] = {2, 1, 2};
    accessors[4]["min"] = {0};
    accessors[4]["max"] = {1};
    const nlohmann::json gltf = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0, 2}}}}},
        {"nodes",
         {{{"name", "Rig"}, {"translation", {0, 0, 1}}, {"children", {1}}},
          {{"name", "Bone"}, {"translation", {1, 0, 0}}},
          {{"name", "Body"}, {"mesh", 0}, {"skin", 0}, {"translation", {5, 5, 5}}}}},
        {"meshes",
         {{{"primitives",
            {{{"attributes", {{"POSITION", 0}, {"JOINTS_0", 1}, {"WEIGHTS_0", 2}}}}}}}}},
        {"skins", {{{"joints", {1}}, {"inverseBindMatrices", 3}}}},
        {"animations",
         {{{"name", "Turn"},
           {"samplers", {{{"input", 4}, {"output", 5}}}},
           {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}}}},
        {"bufferViews", views},
        {"accessors", accessors}};
    const TempFile file = WriteGlb("turn.glb", gltf, bin);

    MeshData mesh;
    ModelRig rig;
    std::string error;
    ASSERT_TRUE(LoadModelFile(file.path, mesh, error, &rig)) << error;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    ASSERT_EQ(mesh.skin.size(), 3u);
    ASSERT_EQ(rig.skeleton.size(), 1u);
    EXPECT_EQ(rig.skeleton.names[0], "Bone");
    ExpectNear(rig.skeleton.rest[0].translation, {-1, 0, 0});
    ExpectNear(Vec3(rig.skeleton.rootParents[0][3]), {0, 0, 1});
    ASSERT_EQ(rig.clips.size(), 1u);
    ASSERT_EQ(rig.clips[0].name, "Turn");
    EXPECT_FLOAT_EQ(rig.clips[0].duration, 1);

    // The skinned mesh's own node (moved to 5, 5, 5) does not place it: its bone does.
    const MeshVertex* front = nullptr;
    for (const MeshVertex& v : mesh.vertices)
        if (glm::length(v.position - Vec3(-1, 0, 2)) < 1e-5f) front = &v;
    ASSERT_NE(front, nullptr) << "the corner at (1, 0, 2) reads mirrored to (-1, 0, 2)";
    const SkinWeights& w = mesh.skin[std::size_t(front - mesh.vertices.data())];
    EXPECT_EQ(w.joints[0], 0);
    EXPECT_FLOAT_EQ(w.weights.x, 1);

    struct Case {
        float seconds;
        Vec3 corner;
    };
    const Case cases[] = {{0, {-1, 0, 2}}, {1, {-2, 0, 1}}, {0.5f, {-1 - s, 0, 1 + s}}};
    Pose pose;
    std::vector<glm::mat4> matrices;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s");
        SampleClip(rig.clips[0], rig.skeleton, c.seconds, pose);
        JointMatrices(rig.skeleton, pose, matrices);
        ExpectNear(Vec3(matrices[0] * glm::vec4(front->position, 1)), c.corner);
    }
}

// A model without texture coordinates draws its material colours in one call: each vertex's
// uv is the centre of its part's colour in the palette. The lever has iron, a black plate and
// a red knob.
TEST(ModelFile, AModelWithoutUvCarriesItsColoursInAPalette) {
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(LoadModelFile(HUSHFALL_CONTENT_DIR "/models/lever.glb", mesh, error)) << error;
    ASSERT_EQ(mesh.palette.size(), 3u);
    ASSERT_FALSE(mesh.parts.empty());
    for (const MeshPart& part : mesh.parts)
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            const Vec2 uv = mesh.vertices[mesh.indices[i]].uv;
            const auto texel = static_cast<std::size_t>(uv.x * 3);
            ASSERT_LT(texel, 3u);
            EXPECT_FLOAT_EQ(uv.x, (float(texel) + 0.5f) / 3);
            EXPECT_EQ(mesh.palette[texel], part.color);
        }
}

// The shipped creatures in the pose they were bound in, then at the end of "Death".
TEST(ModelFile, TheCreaturesStandOnTheFloorFacingForwardAndDieLyingDown) {
    const std::vector<std::string> clips = {"Idle", "Walk", "Chase", "Seen", "Attack", "Death"};
    struct Case {
        const char* file;
        float height;  // the top of the figure standing, metres
    };
    for (const Case c : {Case{"guard", 1.9f}, Case{"wanderer", 1.68f}}) {
        SCOPED_TRACE(c.file);
        MeshData mesh;
        ModelRig rig;
        std::string error;
        ASSERT_TRUE(LoadModelFile(std::string(HUSHFALL_CONTENT_DIR "/models/") + c.file + ".glb",
                                  mesh, error, &rig))
            << error;
        EXPECT_LE(mesh.indices.size() / 3, 3000u) << "few enough triangles for a phone";
        EXPECT_LE(rig.skeleton.size(), kMaxJoints);
        for (const std::string& clip : clips) EXPECT_NE(FindClip(rig.clips, clip), nullptr) << clip;

        const auto bounds = [&](const Pose& pose) {
            std::vector<glm::mat4> m;
            JointMatrices(rig.skeleton, pose, m);
            // The whole figure, and its feet (what lies within 12 cm of the floor standing).
            Vec3 low(1e9f), high(-1e9f), feetLow(1e9f), feetHigh(-1e9f);
            for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
                const SkinWeights& w = mesh.skin[i];
                glm::mat4 skin = m[w.joints[0]] * w.weights.x + m[w.joints[1]] * w.weights.y +
                                 m[w.joints[2]] * w.weights.z + m[w.joints[3]] * w.weights.w;
                const Vec3 p(skin * glm::vec4(mesh.vertices[i].position, 1));
                low = glm::min(low, p);
                high = glm::max(high, p);
                if (mesh.vertices[i].position.y > 0.12f) continue;
                feetLow = glm::min(feetLow, p);
                feetHigh = glm::max(feetHigh, p);
            }
            return std::array{low, high, feetLow, feetHigh};
        };
        const auto [low, high, feetLow, feetHigh] = bounds(rig.skeleton.rest);
        EXPECT_NEAR(low.y, 0, 0.01f) << "the soles on the floor";
        EXPECT_NEAR(high.y, c.height, 0.03f);
        // The toes point along +z, the game's forward: the feet reach farther ahead of the
        // ankles than behind them.
        EXPECT_GT(feetHigh.z, -feetLow.z + 0.05f);

        Pose dead;
        const Clip& death = *FindClip(rig.clips, "Death");
        SampleClip(death, rig.skeleton, ClipTime(death, 60, false), dead);
        const auto [deadLow, deadHigh, deadFeetLow, deadFeetHigh] = bounds(dead);
        EXPECT_LT(deadHigh.y, 0.5f) << "lying down";
        EXPECT_GT(deadLow.y, -0.1f) << "not sunk into the floor";
    }
}

}  // namespace
}  // namespace hf
