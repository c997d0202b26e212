// The shipped prefabs for a level's player, HUD and pause menu make a level that checks clean
// and plays: the player's hands have the states carried items play, the HUD carries the "Red"
// and "Health" objects the attacks find, and a put-down item lands clear of the player.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/core/Check.h"
#include "engine/physics/CharacterCapsule.h"
#include "game/FlowLevel.h"

namespace hf {
namespace {

using json = nlohmann::json;

TEST(ShippedPrefabs, APlayerHudAndPauseMenuMakeALevel) {
    test::FlowLevel l;
    std::filesystem::copy(std::string(HUSHFALL_CONTENT_DIR) + "/prefabs", l.dir / "prefabs");
    // The player declares the sounds it plays itself: the scene names none.
    std::filesystem::copy(std::string(HUSHFALL_CONTENT_DIR) + "/sounds", l.dir / "sounds");
    l.Write("Hall", json::array({test::FloorJson(),
                                 {{"prefab", "Player"}, {"position", {0, 1, 0}}},
                                 {{"prefab", "HUD"}},
                                 {{"name", "TouchUI"}},
                                 {{"prefab", "PauseMenu"},
                                  {"overrides", {{"PauseGame", {{"TouchUI", "TouchUI"}}}}}}}));
    l.Load("Hall");
    EXPECT_EQ(CheckScene(l.scene()).lines(), std::vector<std::string>{});
    l.Frames(10);

    const auto* hands = l.Get<Animator>("Player/CameraHolder/Camera/Hands");
    ASSERT_NE(hands, nullptr);
    for (const char* state : {"ExitHand", "Player_Left_Idle"})
        EXPECT_NE(hands->FindState(state), nullptr) << state;
    for (const char* tag : {"Red", "Health"}) EXPECT_NE(l.scene().FindWithTag(tag), nullptr) << tag;

    // The put-down point lies beyond the capsule's radius, ahead of the player.
    const GameObject* player = l.Object("Player");
    const Vec3 drop =
        l.Object("Player/CameraHolder/Camera/Hands/DropPoint")->transform().position();
    const Vec3 flat = drop - player->transform().position();
    const float radius = player->GetComponent<CharacterCapsule>()->radius;
    EXPECT_GT(std::hypot(flat.x, flat.z), radius + 0.3f);
}

}  // namespace
}  // namespace hf
