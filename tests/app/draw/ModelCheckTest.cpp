// The scene check looks into skinned model files: an animator state the model has no clip for
// is named by `hushfall --check`, and the shipped guard and player prefabs have a clip for
// every state their animators play, the stick swinging with the hands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Services.h"
#include "app/draw/ModelCheck.h"
#include "engine/anim/AnimatorPose.h"
#include "engine/core/Check.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "game/register.h"
#include "helpers/RunHushfall.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using test::RunHushfall;
using test::TempDir;

TEST(ModelCheck, CheckNamesAStateTheModelHasNoClipFor) {
    TempDir dir;
    fs::create_directories(dir.path() / "content" / "scenes");
    fs::create_directories(dir.path() / "content" / "models");
    fs::copy_file(HUSHFALL_CONTENT_DIR "/layers.json", dir.File("content/layers.json"));
    fs::copy_file(HUSHFALL_CONTENT_DIR "/models/guard.glb", dir.File("content/models/guard.glb"));
    // The animator sits above the model, as on a creature whose model is a child of its own.
    std::ofstream(dir.File("content/scenes/Barn.json")) << R"({"objects": [
        {"name": "Farmer", "components": [{"type": "Animator", "states": [
            {"name": "Idle", "loop": true}, {"name": "Dance", "loop": true},
            {"name": "Death"}]}],
         "children": [{"name": "Body", "components": [
            {"type": "MeshRenderer", "file": "models/guard.glb"}]}]},
        {"name": "Scarecrow", "components": [{"type": "MeshRenderer",
            "file": "models/guard.glb"}]}]})";
    const test::RunResult r =
        RunHushfall(dir.path(), {"--check", "--scene", "Barn", "--content", dir.File("content")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, dir.File("content") +
                         "/scenes/Barn.json: object \"Farmer/Body\", component MeshRenderer, "
                         "field \"file\": \"models/guard.glb\" has no clip \"Dance\" for the "
                         "state of the animator on \"Farmer\": the model holds its pose\n");
}

TEST(ModelCheck, TheShippedPrefabsHaveAClipForEveryStateAndTheStickSwingsWithTheHands) {
    game::RegisterAll(Registry::Get());
    AppEngine engine(EngineConfig{.contentDir = HUSHFALL_CONTENT_DIR});
    engine.setSceneBuilder([](Engine& e, const std::string& name, std::string& error) {
        return LoadSceneFromText(e, name, "t.json", R"({"objects": [
            {"prefab": "Player", "name": "Player"},
            {"name": "ShakeSource", "components": [{"type": "TraumaInducer"}]},
            {"prefab": "Guard", "name": "Guard", "position": [0, 0, 5]}]})",
                                 error);
    });
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
    CheckReport report;
    CheckModelClips(*engine.scene(), HUSHFALL_CONTENT_DIR, report);
    for (const std::string& line : report.lines()) ADD_FAILURE() << line;

    GameObject* stick = engine.scene()->FindByPath("Player/CameraHolder/Camera/Hands/Stick");
    ASSERT_NE(stick, nullptr);
    const auto* r = stick->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->file.path, "models/stick.glb");
    const Animator* hands = AnimatorFor(*r);
    ASSERT_NE(hands, nullptr);
    EXPECT_EQ(hands->gameObject().path(), "Player/CameraHolder/Camera/Hands");
    EXPECT_NE(hands->FindState("Swing1"), nullptr);
}

}  // namespace
}  // namespace hf
