// A scene file saved while it plays is built again in place: the player keeps where it stands
// and where it looks, what the file changed comes in, and a file that does not load leaves the
// old scene playing.
#include <gtest/gtest.h>

#include <fstream>

#include "game/FlowLevel.h"

namespace hf {
namespace {

using json = nlohmann::json;
using test::FlowLevel;

TEST(HotReload, ASavedSceneReloadsWithThePlayerWhereItStoodAndLooked) {
    FlowLevel l;
    const json before = json::array({test::FloorJson(), test::PlayerJson()});
    l.Write("Hall", before);
    l.Load("Hall");
    l.Frames(10);
    // The player walks and looks down a little.
    l.input->SetAxis("Vertical", 1);
    l.input->SetAxis("Mouse Y", -1);
    l.Frames(30);
    l.input->SetAxis("Vertical", 0);
    l.input->SetAxis("Mouse Y", 0);
    l.Frames(5);
    const Vec3 stood = l.Object("Player")->transform().position();
    const Quat looked = l.Object("Player/CameraHolder")->transform().rotation();
    const float pitch = l.Get<PlayerController>("Player")->rotationX;
    ASSERT_GT(glm::distance(stood, Vec3(0, 1, 0)), 1.0f) << "the player has walked";
    ASSERT_NE(pitch, 0.0f) << "and looks down";

    // The designer adds a lamp and saves.
    json after = before;
    after.push_back({{"name", "Lamp"}, {"position", {2, 2, 2}}});
    l.Write("Hall", after);
    std::string error;
    ASSERT_TRUE(l.engine->ReloadSceneNow(&error)) << error;
    ASSERT_NE(l.Object("Lamp"), nullptr) << "what the file added is there";
    l.Frames(2);
    EXPECT_LT(glm::distance(l.Object("Player")->transform().position(), stood), 0.05f);
    EXPECT_NEAR(l.Get<PlayerController>("Player")->rotationX, pitch, 1e-4f);
    const Quat now = l.Object("Player/CameraHolder")->transform().rotation();
    EXPECT_GT(std::abs(glm::dot(now, looked)), 0.9999f) << "the view is kept";
}

TEST(HotReload, AFileThatDoesNotLoadLeavesTheOldScenePlaying) {
    FlowLevel l;
    l.Write("Hall", json::array({test::FloorJson(), test::PlayerJson()}));
    l.Load("Hall");
    l.Frames(3);
    const Scene* playing = &l.scene();
    std::ofstream(l.dir / "scenes" / "Hall.json") << R"({"objects": [ {"name": "Floor", )";
    std::string error;
    EXPECT_FALSE(l.engine->ReloadSceneNow(&error));
    EXPECT_NE(error.find("Hall.json"), std::string::npos) << error;
    EXPECT_EQ(&l.scene(), playing) << "the old scene plays on";
    l.Frames(3);
    EXPECT_NE(l.Object("Player"), nullptr);
}

}  // namespace
}  // namespace hf
