// What a designer places for the drawing: mesh renderers and lights read from scene files (and
// refuse bad values naming the field), the choice of the shadow-casting light, the camera's
// matrices in the game's axes, and the quality table the dump shows.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/Services.h"
#include "engine/EngineTypes.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/View.h"
#include "engine/scene/SceneLoader.h"

namespace hf {
namespace {

// Checks the drawing components without drawing anything: JSON snippets become scenes, and the
// tests read back fields, matrices, the chosen shadow caster and the dumped quality values. The
// helper here wraps a component list in a scene with one object, Crate, and returns the scene, or
// null with the error filled in. Tests that name engine component types in JSON register them
// first, because the loader has to find each type by its name. The mesh, light and camera tables
// build a new engine for each case, so no case sees what an earlier one left behind.
std::unique_ptr<Scene> load(AppEngine& engine, const std::string& components,
                            std::string& error) {
    const std::string text =
        R"({"objects": [{"name": "Crate", "components": [)" + components + "]}]}";
    return LoadSceneFromText(engine, "T", "t.json", text, error);
}

TEST(MeshRenderer, ReadsItsShapeAndMaterialAndRefusesBadValuesByField) {
    struct Case {
        const char* component;
        const char* problem;  // "" when the load succeeds
    };
    // One good component that sets many fields comes first, then bad ones that are wrong in a
    // single field. The path "models/../../crate.glb" goes one folder down and two up, so it ends
    // above the content folder although it starts inside it; a check of the leading characters
    // alone would accept it.
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "capsule", "size": [0.8, 0.9, 0.8],
             "center": [0, 0.9, 0], "color": [0.5, 0.4, 0.3, 0.5], "emission": [1, 0, 0],
             "texture": "images/wood.png", "file": "models/crate.glb", "castShadows": false})",
         ""},
        {R"({"type": "MeshRenderer", "mesh": "cone"})", "field \"mesh\""},
        {R"({"type": "MeshRenderer", "file": "../secrets/crate.glb"})",
         "field \"file\": \"../secrets/crate.glb\" leaves the content folder"},
        {R"({"type": "MeshRenderer", "file": "models/../../crate.glb"})",
         "field \"file\": \"models/../../crate.glb\" leaves the content folder"},
        {R"({"type": "MeshRenderer", "texture": "/etc/passwd"})",
         "field \"texture\": \"/etc/passwd\" is an absolute path"},
        {R"({"type": "MeshRenderer", "texture": "C:\\wood.png"})", "field \"texture\""},
        {R"({"type": "MeshRenderer", "size": [1, -1, 1]})", "field \"size\""},
        {R"({"type": "MeshRenderer", "color": [1, 1]})", "field \"color\""},
        {R"({"type": "Light", "lightType": "laser"})", "field \"lightType\""},
        {R"({"type": "Light", "spotAngle": 180})", "field \"spotAngle\""},
        {R"({"type": "Light", "range": 0})", "field \"range\""},
    };
    // Each test registers the types itself, so it passes when run alone as well as after others in
    // the same process. Registering twice therefore has to be harmless.
    RegisterEngineTypes(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        AppEngine engine({});
        std::string error;
        auto scene = load(engine, c.component, error);
        // The test looks at the first character of the text, which is the terminating zero for "",
        // so only cases with an expected problem enter this branch. The ASSERT in it leaves the
        // whole test, not just this case.
        if (*c.problem) {
            ASSERT_EQ(scene, nullptr);
            // A designer needs the file, the object and the field to find a mistake, so the
            // message is searched for each of the three separately; their order is left open.
            EXPECT_NE(error.find("t.json"), std::string::npos) << error;
            EXPECT_NE(error.find("object \"Crate\""), std::string::npos) << error;
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(scene, nullptr) << error;
        auto* r = scene->FindByPath("Crate")->GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        // These values belong to the one case that loads. A second good case would need
        // expectations of its own.
        EXPECT_EQ(r->mesh, MeshShape::Capsule);
        EXPECT_EQ(r->file.path, "models/crate.glb");
        EXPECT_EQ(r->texture.path, "images/wood.png");
        EXPECT_EQ(r->color, Vec4(0.5f, 0.4f, 0.3f, 0.5f));
        EXPECT_EQ(r->emission, Vec3(1, 0, 0));
        EXPECT_FALSE(r->castShadows);
    }
}

// The matrix applies size, then center, then the object's own scale, rotation and position. Unit
// point (0.5, 0, 0) becomes x 0.5 after size 1 and x 1, y 1.5 after the center. The object's scale
// makes x 2, the turn sends that to z -2, and the position gives (2, 1.5, 3).
TEST(MeshRenderer, ModelMatrixPlacesTheUnitShapeAsTheColliderFieldsDo) {
    RegisterEngineTypes(Registry::Get());
    AppEngine engine({});
    std::string error;
    const std::string text = R"({"objects": [{"name": "Door", "position": [2, 0, 5],
        "rotation": [0, 90, 0], "scale": [2, 1, 1], "components": [{"type": "MeshRenderer",
        "size": [1, 3, 0.5], "center": [0.5, 1.5, 0]}]}]})";
    auto scene = LoadSceneFromText(engine, "T", "t.json", text, error);
    ASSERT_NE(scene, nullptr) << error;
    const auto* r = scene->FindByPath("Door")->GetComponent<MeshRenderer>();
    const glm::mat4 m = r->modelMatrix();
    struct Case {
        Vec3 unit, world;
    };
    // Turned 90 degrees about y, the object's +x points along world -z; its scale of 2 along x
    // stretches centre and size alike.
    const Case cases[] = {{{0, 0, 0}, {2, 1.5f, 4}},
                          {{0.5f, 0, 0}, {2, 1.5f, 3}},
                          {{0, 0.5f, 0}, {2, 3, 4}},
                          {{0, 0, 0.5f}, {2.25f, 1.5f, 4}}};
    for (const Case& c : cases) {
        const Vec3 w = Vec3(m * glm::vec4(c.unit, 1));
        // The distance is compared with a small tolerance because a 90 degree turn goes through
        // floating-point sines and cosines, which leave tiny remainders where the exact answer is
        // 0.
        EXPECT_NEAR(glm::length(w - c.world), 0, 1e-5f)
            << c.unit.x << " " << c.unit.y << " " << c.unit.z << " -> " << w.x << " " << w.y
            << " " << w.z;
    }
}

TEST(Light, TheFirstActiveShadowCastingSpotLightDrawsShadows) {
    struct Case {
        const char* what;
        const char* lights;  // objects
        const char* caster;  // "" when none
    };
    // In the first case Moon and Lamp cast shadows and stand before Torch, yet are passed over:
    // Moon is directional, and Lamp leaves out lightType, so the default type must not be spot.
    // Second also qualifies but comes later, which makes the order of objects in the scene part of
    // the rule.
    const Case cases[] = {
        {"first spot with shadows",
         R"({"name": "Moon", "components": [{"type": "Light", "lightType": "directional",
             "castShadows": true}]},
            {"name": "Lamp", "components": [{"type": "Light", "castShadows": true}]},
            {"name": "Torch", "components": [{"type": "Light", "lightType": "spot",
             "castShadows": true}]},
            {"name": "Second", "components": [{"type": "Light", "lightType": "spot",
             "castShadows": true}]})",
         "Torch"},
        {"switched-off object skipped",
         R"({"name": "Torch", "active": false, "components": [{"type": "Light",
             "lightType": "spot", "castShadows": true}]},
            {"name": "Second", "components": [{"type": "Light", "lightType": "spot",
             "castShadows": true}]})",
         "Second"},
        {"disabled light skipped",
         R"({"name": "Torch", "components": [{"type": "Light", "enabled": false,
             "lightType": "spot", "castShadows": true}]})",
         ""},
        {"spot without shadows",
         R"({"name": "Torch", "components": [{"type": "Light", "lightType": "spot"}]})", ""},
    };
    RegisterEngineTypes(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppEngine engine({});
        const std::string text = std::string(R"({"objects": [)") + c.lights + "]}";
        // Loading through the engine makes the result its current scene, which engine.scene()
        // returns below; calling the loader directly would only hand back a scene. The lambda
        // holds the text by reference, so the text has to outlive the load.
        engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& error) {
            return LoadSceneFromText(e, name, "t.json", text, error);
        });
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
        const Light* light = Light::ShadowCaster(*engine.scene());
        // No caster is a valid answer and comes back as null. It is turned into an empty name
        // here, so it compares with "" in the table instead of being dereferenced.
        EXPECT_EQ(light ? light->gameObject().name : std::string(), c.caster);
    }
}

// Where a world point lands on the screen, in normalised device coordinates: x right, y up, depth
// -1 at the near plane and 1 at the far plane.
TEST(CameraView, SeesAlongForwardWithRightOnTheRightAndUpOnTop) {
    RegisterEngineTypes(Registry::Get());
    struct Case {
        const char* what;
        Vec3 cameraRotation;  // Euler degrees
        Vec3 point;
        Vec3 ndc;  // expected; z is checked only where given (not NaN)
    };
    // NaN marks a depth that is not checked. It is unequal even to itself, so the loop has to ask
    // isnan instead of comparing.
    const float nan = std::nanf("");
    // A 90-degree field of view on a square screen: a point 1 m off at 1 m ahead sits on the edge.
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 1.6f, 10}, {0, 0, nan}},
        {"to the right", {0, 0, 0}, {1, 1.6f, 1}, {1, 0, nan}},
        {"above", {0, 0, 0}, {0, 2.6f, 1}, {0, 1, nan}},
        {"on the near plane", {0, 0, 0}, {0, 1.6f, 0.5f}, {0, 0, -1}},
        {"on the far plane", {0, 0, 0}, {0, 1.6f, 100}, {0, 0, 1}},
        {"turned right, +x ahead", {0, 90, 0}, {10, 1.6f, 0}, {0, 0, nan}},
        {"turned right, -z on the right", {0, 90, 0}, {1, 1.6f, -1}, {1, 0, nan}},
        {"looking down, below ahead", {90, 0, 0}, {0, -8.4f, 0}, {0, 0, nan}},
        {"looking down, +z on top", {90, 0, 0}, {0, 0.6f, 1}, {0, 1, nan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppEngine engine({});
        Scene& scene = engine.NewScene("T");
        GameObject& eye = *scene.CreateObject("Eye");
        eye.transform().localPosition = {0, 1.6f, 0};
        eye.transform().setLocalEulerAngles(c.cameraRotation);
        eye.transform().localScale = {3, 0.5f, 2};  // never stretches the view
        auto* camera = eye.AddComponent<Camera>();
        camera->fieldOfView = 90;
        camera->nearClip = 0.5f;
        camera->farClip = 100;
        // The second argument matches the square screen that the expected values assume; with
        // another shape, x and y would no longer reach 1 at the same angle.
        const CameraView view = MakeCameraView(*camera, 1);
        // In "looking down, +z on top" the eye is at height 1.6 and the point at (0, 0.6, 1), so
        // it lies 1 m ahead along the downward view and 1 m towards world +z. With a 90 degree
        // field of view that is the top edge, y 1.
        const glm::vec4 clip = view.projection * view.view * glm::vec4(c.point, 1);
        // A positive w means the point is in front of the camera. Without this check a camera
        // facing backwards could pass, since a point straight behind it also divides to x 0 and y
        // 0.
        ASSERT_GT(clip.w, 0);
        const Vec3 ndc = Vec3(clip) / clip.w;
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-4f);
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-4f);
        if (!std::isnan(c.ndc.z)) EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f);
    }
}

TEST(Quality, TheDumpShowsWhatTheLevelChanges) {
    AppEngine engine({});
    RenderSettings& settings = RenderSettings::Of(engine);
    for (int level = 0; level < kQualityLevelCount; ++level) {
        SCOPED_TRACE(level);
        settings.SetQualityLevel(level);
        // A new dump for each level ensures that a value left from the previous level cannot
        // satisfy the comparisons below.
        nlohmann::json dump;
        settings.Dump(dump);
        const QualitySettings& q = kQualityLevels[level];
        EXPECT_EQ(dump["engine"]["qualityName"], q.name);
        EXPECT_EQ(dump["engine"]["quality"]["renderScale"], q.renderScale);
        EXPECT_EQ(dump["engine"]["quality"]["shadowMapSize"], q.shadowMapSize);
        EXPECT_EQ(dump["engine"]["quality"]["msaaSamples"], q.msaaSamples);
    }
    // Each level up costs no less than the one below.
    for (int level = 1; level < kQualityLevelCount; ++level) {
        // Starts at 1 because each level is compared with the one below it. Render scale and
        // sample count may stay equal between neighbours, but the shadow map has to grow strictly,
        // so a new level must be inserted in order of cost.
        EXPECT_GE(kQualityLevels[level].renderScale, kQualityLevels[level - 1].renderScale);
        EXPECT_GT(kQualityLevels[level].shadowMapSize, kQualityLevels[level - 1].shadowMapSize);
        EXPECT_GE(kQualityLevels[level].msaaSamples, kQualityLevels[level - 1].msaaSamples);
    }
}

}  // namespace
}  // namespace hf
