// The interaction prompt finds the layer "Key" by its name in the project's layer table, and the
// look ray passes layer 6 by its number, whatever the project calls it.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/IntractManager.h"
#include "Scripts/PlayerController/PromptText.h"
#include "Scripts/PlayerController/RayCaster.h"
#include "engine/ui/Widgets.h"
#include "helpers/LayerTableScope.h"
#include "helpers/PlayerRig.h"

namespace {

TEST(InteractionPrompt, FollowsTheProjectsKeyLayerAndLayerSixStaysSeeThrough) {
    hf::LayerTable own;
    ASSERT_EQ(own.Name(6, "Glass"), std::nullopt);
    ASSERT_EQ(own.Name(8, "Wall"), std::nullopt);
    ASSERT_EQ(own.Name(12, "Key"), std::nullopt);
    hf::test::LayerTableScope scope(own);

    hf::test::PlayerRig rig;
    hf::GameObject* eye = rig.scene.Spawn("Eye");
    eye->transform().localPosition = {0, 1, 0};
    hf::GameObject* nothing = rig.scene.Spawn("Nothing");
    hf::GameObject* prompt = rig.scene.Spawn("Prompt");
    auto* ray = eye->AddComponent<RayCaster>();
    ray->TempCollider = nothing;
    ray->Distance = 5;
    rig.scene.Spawn("Ui")->AddComponent<IntractManager>()->IntractImage = prompt;
    rig.Box("Glass", {0, 1, 1}, {2, 2, 0.1f}, 6);
    hf::GameObject* wall = rig.Box("Wall", {0, 1, 2}, {1, 1, 0.2f}, 8);
    hf::GameObject* button = rig.Box("Button", {0, 1, 3}, {1, 1, 0.2f}, 12);

    rig.Frames(3);
    ASSERT_EQ(ray->HitObject.get(), wall) << "through the glass on layer 6";
    EXPECT_FALSE(prompt->activeSelf()) << "layer 8 is no longer the key layer";

    wall->SetActive(false);
    rig.Frames(3);
    ASSERT_EQ(ray->HitObject.get(), button);
    EXPECT_TRUE(prompt->activeSelf());
}

// The prompt says what using the looked-at object does, in words: its own PromptText, else the
// default, and it keeps the last words while hidden.
TEST(InteractionPrompt, SaysWhatTheLookedAtObjectDoes) {
    hf::test::PlayerRig rig;
    hf::GameObject* eye = rig.scene.Spawn("Eye");
    eye->transform().localPosition = {0, 1, 0};
    hf::GameObject* nothing = rig.scene.Spawn("Nothing");
    hf::GameObject* prompt = rig.scene.Spawn("Prompt");
    auto* words = prompt->AddComponent<hf::Text>();
    auto* ray = eye->AddComponent<RayCaster>();
    ray->TempCollider = nothing;
    ray->Distance = 5;
    auto* manager = rig.scene.Spawn("Ui")->AddComponent<IntractManager>();
    manager->IntractImage = prompt;
    manager->IntractText = words;
    const int key = hf::Layers::NameToLayer("Key");
    ASSERT_GE(key, 0);
    hf::GameObject* keyObject = rig.Box("CellarKey", {0, 1, 1}, {1, 1, 0.2f}, key);
    keyObject->AddComponent<PromptText>()->text = "Take the key";
    hf::GameObject* button = rig.Box("Button", {0, 1, 2}, {1, 1, 0.2f}, key);
    hf::GameObject* wall = rig.Box("Wall", {0, 1, 3}, {1, 1, 0.2f}, 0);

    struct Case {
        hf::GameObject* hidden;  // switched off before the look, so the ray reaches further
        bool shown;
        const char* says;
    };
    for (const Case c : {Case{nullptr, true, "Take the key"}, Case{keyObject, true, "Use"},
                         Case{button, false, "Use"}}) {
        SCOPED_TRACE(c.says);
        if (c.hidden) c.hidden->SetActive(false);
        rig.Frames(3);
        EXPECT_EQ(prompt->activeSelf(), c.shown);
        EXPECT_EQ(words->text, c.says);
    }
    EXPECT_EQ(ray->HitObject.get(), wall);
}

}  // namespace
