// Periodic shake sources: when copies appear, where they sit, when they go.
#include <gtest/gtest.h>

#include <map>

#include "Scripts/PlayerController/Shake/ShakeManager.h"
#include "Scripts/PlayerController/Shake/TraumaInducer.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/register.h"

namespace {

using namespace hf;

// At this step whole seconds fall on multiples of 60 frames, so a 3 s period comes due at frame
// 180 and a lifetime of 1.1 s spans 66 frames.
constexpr float kFrame = 1.0f / 60;

// Notes its object's parent and world position when its creation callback runs.
class CreatedAt : public Component {
    HF_COMPONENT(CreatedAt)
public:
    static void Describe(TypeBuilder<CreatedAt>&) {}
    void OnCreate() override {
        parent = gameObject().parent();
        position = transform().position();
    }
    // Stays null until the callback runs, so a copy that skipped its creation steps, or ran them
    // before being attached, fails the comparison with the place.
    GameObject* parent = nullptr;
    Vec3 position{0, 0, 0};
};
HF_DEFINE_COMPONENT(CreatedAt, Component)

TEST(ShakeManager, SpawnsUnderItsPlaceEachPeriodAndRemovesEachCopyAfterItsLifetime) {
    struct Case {
        const char* what;
        float second;
        bool withTemplate;
        bool withPlace;
        // Counted from 1, as the frame loop below does; an empty list means that no copy may
        // appear in the whole run.
        std::vector<int> spawnFrames;
    };
    const std::vector<Case> cases = {
        {"a 3 s period", 3, true, true, {180, 360, 540}},
        // 0.99 s is first reached at frame 60 (1 s); a carried overshoot would bring the next
        // spawn a frame early.
        {"a period the frames overshoot",
         0.99f,
         true,
         true,
         {60, 120, 180, 240, 300, 360, 420, 480, 540, 600}},
        {"no template", 1, false, true, {}},
        {"no place", 1, true, false, {}},
    };
    game::RegisterAll(Registry::Get());
    Registry::Get().Add<ShakeManager>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppEngine engine{EngineConfig{}};
        Scene& scene = engine.NewScene("T");
        // The template sits inside a moved template root: only its own local placement counts.
        GameObject* stash = scene.CreateTemplate("Stash");
        stash->transform().localPosition = {100, 0, 0};
        stash->transform().localRotation = EulerToQuat({0, 45, 0});
        GameObject* shake = scene.CreateObject("Shake", stash);
        shake->transform().localPosition = {1, 2, 3};
        shake->transform().localRotation = EulerToQuat({0, 90, 0});
        shake->AddComponent<TraumaInducer>();
        shake->AddComponent<CreatedAt>();
        // A child of the template, looked up by name in each copy to prove that the whole subtree
        // is copied and not just the top object.
        scene.CreateObject("Sparks", shake);
        GameObject* place = scene.Spawn("Place");
        place->transform().localPosition = {10, 0, 0};
        place->transform().localRotation = EulerToQuat({0, 180, 0});
        auto* manager = scene.Spawn("Manager")->AddComponent<ShakeManager>();
        manager->second = c.second;
        if (c.withTemplate) manager->ShakeTemplate = shake;
        if (c.withPlace) manager->ShakeSpawnPlace = place;
        // Taken after the fixed objects are spawned and before the first frame, so any later
        // difference comes from copies. In the case without a place this is the check that would
        // notice a copy, since the loop looks only at children of the place.
        const std::size_t roots = scene.roots().size();

        std::vector<int> spawned;
        std::map<int, Ref<GameObject>> copies;  // by spawn frame
        for (int f = 1; f <= 600; ++f) {
            engine.Frame(kFrame);
            for (GameObject* child : place->children()) {
                bool known = false;
                // Copies overlap when the period is shorter than the lifetime: with spawns at 60
                // and 120, the first is still there until frame 126. Each child is therefore
                // matched against the copies already recorded, and a reference to a removed copy
                // reads empty, so it matches no child.
                for (auto& [frame, ref] : copies) known = known || ref.get() == child;
                if (known) continue;
                spawned.push_back(f);
                copies[f] = child;
                EXPECT_EQ(child->name, "Shake");
                EXPECT_NE(child->GetComponent<TraumaInducer>(), nullptr);
                EXPECT_NE(child->FindChild("Sparks"), nullptr);
                const Vec3 p = child->transform().localPosition;
                EXPECT_NEAR(glm::distance(p, Vec3(1, 2, 3)), 0, 1e-5)
                    << "the template's own placement";
                // The half turn of the place maps (1, 2, 3) to (-1, 2, -3), and its position adds
                // (10, 0, 0). An offset or turn taken over from the stash would show here.
                EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(9, 2, -3)), 0, 1e-4);
                // Its creation steps already ran there.
                const auto* created = child->GetComponent<CreatedAt>();
                EXPECT_EQ(created->parent, place);
                EXPECT_NEAR(glm::distance(created->position, Vec3(9, 2, -3)), 0, 1e-4);
                // A quaternion and its negative describe the same rotation, so the absolute dot
                // product is compared with 1 instead of the components.
                EXPECT_GT(std::abs(glm::dot(child->transform().localRotation,
                                            shake->transform().localRotation)),
                          1 - 1e-6);
            }
            for (auto& [frame, ref] : copies) {
                // Only the two frames around the end are checked: 65 frames are about 1.083 s, 66
                // are 1.1 s. A copy made in frame 540 or later does not reach that age before the
                // loop stops.
                const int age = f - frame;
                if (age == 65) {
                    EXPECT_TRUE(ref) << "copy of frame " << frame << " goes too early";
                } else if (age == 66) {
                    EXPECT_FALSE(ref) << "copy of frame " << frame << " outlives 1.1 s";
                }
            }
        }
        EXPECT_EQ(spawned, c.spawnFrames);
        EXPECT_EQ(scene.roots().size(), roots) << "copies never stay at the root";
    }
}

}  // namespace
