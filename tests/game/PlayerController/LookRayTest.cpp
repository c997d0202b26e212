// The look ray and the interaction prompt.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/IntractManager.h"
#include "Scripts/PlayerController/RayCaster.h"
#include "Scripts/PlayerController/TriggerDetector.h"
#include "engine/core/Layers.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::Vec3;
using hf::test::PlayerRig;

struct LookRig : PlayerRig {
    hf::GameObject* eye = scene.Spawn("Eye");
    hf::GameObject* nothing = scene.Spawn("Nothing");
    hf::GameObject* prompt = scene.Spawn("Prompt");
    RayCaster* ray = eye->AddComponent<RayCaster>();
    LookRig() {
        ray->TempCollider = nothing;
        ray->Distance = 5;
        eye->transform().localPosition = {0, 1, 0};
        scene.Spawn("Ui")->AddComponent<IntractManager>()->IntractImage = prompt;
    }
};

TEST(LookRay, NamesWhatItHitsThroughLayerSixAndNothingBeyondItsLength) {
    LookRig rig;
    rig.Box("Glass", {0, 1, 2}, {2, 2, 0.1f}, hf::Layers::kLookThrough);
    hf::GameObject* button = rig.scene.Spawn("Button");
    button->transform().localPosition = {0, 1, 4};
    hf::GameObject* face = rig.scene.CreateObject("Face", button);
    face->AddComponent<hf::BoxCollider>()->size = {0.5f, 0.5f, 0.1f};
    rig.scene.Enter(*face);
    rig.Frames(3);
    EXPECT_EQ(rig.ray->HitObject.get(), face) << "the collider's own object, through the glass";
    rig.ray->Distance = 3;
    rig.Frames(3);
    EXPECT_EQ(rig.ray->HitObject.get(), rig.nothing);
}

TEST(LookRay, IsNeverEmptyAndThePromptFollowsOneStepLate) {
    LookRig rig;
    hf::GameObject* key = rig.Box("Key", {0, 1, 3}, {1, 1, 0.2f}, hf::Layers::kKey);
    key->SetActive(false);
    rig.engine.Frame(hf::test::kFrame);  // started, no physics step yet
    EXPECT_EQ(rig.ray->HitObject.get(), rig.nothing);
    EXPECT_FALSE(rig.prompt->activeSelf());

    key->SetActive(true);
    // Step through frames until one holds a physics step: the prompt shows in that frame's
    // callbacks at the earliest (steps run before frame callbacks), never before the step.
    int frames = rig.Until([&] { return rig.ray->HitObject.get() == key; }, 5);
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(rig.prompt->activeSelf() || (rig.Frames(1), rig.prompt->activeSelf()));
    rig.eye->transform().localRotation = hf::EulerToQuat({0, 90, 0});
    rig.Until([&] { return rig.ray->HitObject.get() == rig.nothing; }, 5);
    rig.Frames(1);
    EXPECT_FALSE(rig.prompt->activeSelf());
}

// A "look" line each time the ray comes to rest on something else, null for nothing, and none
// while it keeps looking at the same thing.
TEST(LookRay, TracesItsTargetOnlyWhenItChanges) {
    LookRig rig;
    rig.engine.trace().KeepInMemory(true);
    hf::GameObject* key = rig.Box("Key", {0, 1, 3}, {1, 1, 0.2f}, hf::Layers::kKey);
    rig.Until([&] { return rig.ray->HitObject.get() == key; }, 5);
    rig.Frames(10);
    rig.eye->transform().localRotation = hf::EulerToQuat({0, 90, 0});
    rig.Until([&] { return rig.ray->HitObject.get() == rig.nothing; }, 5);
    rig.Frames(10);
    std::vector<std::string> looks;
    for (const nlohmann::json& l : rig.engine.trace().lines())
        if (l["event"] == "look")
            looks.push_back(l["object"].get<std::string>() + ">" + l["target"].dump());
    EXPECT_EQ(looks, (std::vector<std::string>{"Eye>\"Key\"", "Eye>null"}));
}

TEST(TriggerDetector, ALeaveWritesTempUntilTheNextStayReport) {
    PlayerRig rig;
    hf::GameObject* temp = rig.scene.Spawn("Temp");
    hf::GameObject* area = rig.scene.CreateObject("Area");
    auto* box = area->AddComponent<hf::BoxCollider>();
    box->size = {6, 4, 6};
    box->isTrigger = true;
    auto* detector = area->AddComponent<TriggerDetector>();
    detector->Temp = temp;
    rig.scene.Enter(*area);
    auto capsuleAt = [&](const char* name, Vec3 at) {
        hf::GameObject* o = rig.scene.CreateObject(name);
        o->transform().localPosition = at;
        o->AddComponent<hf::CharacterCapsule>();
        rig.scene.Enter(*o);
        return o;
    };
    capsuleAt("Stays", {1, 1, 0});
    hf::GameObject* leaves = capsuleAt("Leaves", {-1, 1, 0});
    rig.Frames(6);
    ASSERT_NE(detector->TriggerObject.get(), nullptr);
    leaves->transform().setPosition({20, 1, 0});
    // Find the step in which the leave is reported: TriggerObject is Temp right after it.
    bool sawTemp = rig.Until([&] { return detector->TriggerObject.get() == temp; }, 6) > 0;
    EXPECT_TRUE(sawTemp);
    rig.Frames(3);
    EXPECT_EQ(detector->TriggerObject->name, "Stays");
}

}  // namespace
