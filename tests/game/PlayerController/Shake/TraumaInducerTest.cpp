// Shake sources: the wait, the particle effects, the fall-off of trauma with distance and the
// clamp at 1.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/Shake/StressReceiver.h"
#include "Scripts/PlayerController/Shake/TraumaInducer.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleEffect.h"
#include "game/register.h"

namespace {

using namespace hf;

constexpr float kFrame = 1.0f / 60;

TEST(TraumaInducer, AfterItsDelayAddsTraumaFallingOffWithDistance) {
    struct Case {
        const char* what;
        Vec3 at;  // relative to the inducer
        float before;
        float after;
    };
    const std::vector<Case> cases = {
        {"at the centre", {0, 0, 0}, 0, 0.6f},
        {"half the range away", {22.5f, 0, 0}, 0, 0.45f},
        {"half the range away, partly above", {0, 13.5f, 18}, 0, 0.45f},
        {"exactly at the range", {0, 0, -45}, 0, 0},
        // Already shaking, so a receiver the inducer failed to skip would show: past the
        // edge the fall-off is below 0 and would take trauma off.
        {"just beyond the range, already shaking", {45.1f, 0, 0}, 0.5f, 0.5f},
        {"at the centre, already shaking", {0, 0, 0}, 0.8f, 1},
        {"beyond the range, already shaking", {0, 50, 0}, 0.3f, 0.3f},
    };
    game::RegisterAll(Registry::Get());
    Registry::Get().Add<TraumaInducer>();
    Registry::Get().Add<StressReceiver>();
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    const Vec3 centre{3, 1, -2};
    GameObject* source = scene.Spawn("Source");
    source->transform().localPosition = centre;
    auto* inducer = source->AddComponent<TraumaInducer>();
    GameObject* sparks = scene.Spawn("Sparks", scene.Spawn("Holder", source));
    auto* effect = sparks->AddComponent<ParticleEffect>();

    std::vector<StressReceiver*> receivers;
    for (const Case& c : cases) {
        GameObject* o = scene.Spawn(c.what);
        o->transform().localPosition = centre + c.at;
        auto* r = o->AddComponent<StressReceiver>();
        r->InduceStress(c.before);
        // Switched off so the trauma neither decays nor shakes while the inducer waits; a
        // receiver on an active object collects trauma all the same.
        r->enabled = false;
        receivers.push_back(r);
    }
    engine.Frame(kFrame);
    inducer->PlayStress();
    engine.RunFrames(59, kFrame);
    EXPECT_FALSE(effect->isPlaying()) << "still waiting";
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_FLOAT_EQ(receivers[i]->trauma(), cases[i].before) << cases[i].what << ": too early";

    engine.Frame(kFrame);  // one second of game time has passed
    EXPECT_TRUE(effect->isPlaying()) << "effects below the inducer start too";
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(receivers[i]->trauma(), cases[i].after, 1e-6) << cases[i].what;
}

TEST(TraumaInducer, QuickCallsEachApplyTheirOwnStress) {
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    auto* inducer = scene.Spawn("Source")->AddComponent<TraumaInducer>();
    GameObject* far = scene.Spawn("Far");
    far->transform().localPosition = {30, 0, 0};  // (1 - (2/3)^2) * 0.6 = 1/3 per shake
    auto* receiver = far->AddComponent<StressReceiver>();
    receiver->enabled = false;

    inducer->PlayStress();
    engine.RunFrames(6, kFrame);
    inducer->PlayStress();
    engine.RunFrames(54, kFrame);
    EXPECT_NEAR(receiver->trauma(), 1.0f / 3, 1e-6) << "the first shake is due";
    engine.RunFrames(6, kFrame);
    EXPECT_NEAR(receiver->trauma(), 2.0f / 3, 1e-6) << "the second adds its own";
}

}  // namespace
