// Camera shake on a receiver: bounded offsets while trauma lasts (one second at full trauma),
// then back to the pose the object would have had without the shake.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/Shake/StressReceiver.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace {

using namespace hf;

constexpr float kFrame = 1.0f / 60;

// Moves its object the way other game code might while it shakes: a drift in position and a
// turn about the parent's up axis.
class Drift : public Component {
    HF_COMPONENT(Drift)
public:
    static void Describe(TypeBuilder<Drift>&) {}
    Vec3 velocity{0, 0, 0};
    float yawSpeed = 0;  // degrees per second
    void OnFrame() override {
        const float dt = engine().time().deltaTime;
        transform().localPosition += velocity * dt;
        transform().localRotation = EulerToQuat({0, yawSpeed * dt, 0}) * transform().localRotation;
    }
};
HF_DEFINE_COMPONENT(Drift, ::hf::Component)

// In degrees; from the vector part of the difference, which stays precise for tiny angles.
float angleBetween(Quat a, Quat b) {
    const Quat d = glm::inverse(a) * b;
    return glm::degrees(2 * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

TEST(StressReceiver, ShakesWhileTraumaLastsThenRestsWhereItsOwnMotionLeftIt) {
    struct Case {
        const char* what;
        float trauma;
        Vec3 velocity;
        float yawSpeed;
        int shakenFrames;
    };
    const std::vector<Case> cases = {
        {"full trauma on an object at rest", 1, {0, 0, 0}, 0, 60},
        {"full trauma on an object that drifts and turns", 1, {0.6f, 0, -0.3f}, 40, 60},
        // The last shaking frame still has a visible offset, which must come off afterwards.
        {"trauma running out partway through a frame", 0.5f + kFrame / 2, {0.6f, 0, -0.3f}, 40, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppEngine engine{EngineConfig{}};
        Scene& scene = engine.NewScene("T");
        GameObject* cam = scene.Spawn("Camera", scene.Spawn("Holder"));
        const Vec3 startPos{1, 1.6f, -2};
        const Quat startRot = EulerToQuat({10, 30, 0});
        cam->transform().localPosition = startPos;
        cam->transform().localRotation = startRot;
        auto* drift = cam->AddComponent<Drift>();
        drift->velocity = c.velocity;
        drift->yawSpeed = c.yawSpeed;
        auto* receiver = cam->AddComponent<StressReceiver>();
        engine.Frame(kFrame);
        receiver->InduceStress(c.trauma);

        // Where the object would be without the shake.
        Vec3 restPos = cam->transform().localPosition;
        Quat restRot = cam->transform().localRotation;
        auto advanceRest = [&] {
            restPos += c.velocity * kFrame;
            restRot = EulerToQuat({0, c.yawSpeed * kFrame, 0}) * restRot;
        };
        int shakenFrames = 0;
        float largestMove = 0;
        for (int f = 1; f <= 90; ++f) {
            engine.Frame(kFrame);
            advanceRest();
            const Vec3 offset = cam->transform().localPosition - restPos;
            const float turn = angleBetween(cam->transform().localRotation, restRot);
            for (int axis = 0; axis < 3; ++axis) ASSERT_LE(std::abs(offset[axis]), 0.75f + 1e-4f);
            ASSERT_LE(turn, 9.0f) << "at most 5 degrees about each of three axes";
            largestMove = std::max(largestMove, glm::length(offset));
            if (glm::length(offset) > 1e-4f || turn > 1e-2f) shakenFrames = f;
            if (f == 30) {
                EXPECT_NEAR(receiver->trauma(), c.trauma - 0.5f, 1e-4) << "it falls by 1 a second";
            }
        }
        EXPECT_GT(largestMove, 0.1f) << "it did shake";
        EXPECT_GE(shakenFrames, c.shakenFrames - 1);
        EXPECT_LE(shakenFrames, c.shakenFrames + 1) << "one second per unit of trauma, then still";
        EXPECT_EQ(receiver->trauma(), 0);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(cam->transform().localPosition[axis], restPos[axis], 1e-5);
        EXPECT_LT(angleBetween(cam->transform().localRotation, restRot), 1e-3f);
    }
}

// A "shake" line with the trauma as a shake starts and one with 0 as it ends; stress added to
// a running shake writes nothing more.
TEST(StressReceiver, TracesTheTraumaWhenAShakeStartsAndEnds) {
    AppEngine engine{EngineConfig{}};
    engine.trace().KeepInMemory(true);
    Scene& scene = engine.NewScene("T");
    auto* r = scene.Spawn("Camera")->AddComponent<StressReceiver>();
    engine.Frame(kFrame);
    r->InduceStress(0.25f);
    engine.Frame(kFrame);
    r->InduceStress(0.25f);
    for (int i = 0; i < 60; ++i) engine.Frame(kFrame);
    r->InduceStress(0.5f);
    engine.Frame(kFrame);
    std::vector<std::string> shakes;
    for (const nlohmann::json& l : engine.trace().lines())
        if (l["event"] == "shake")
            shakes.push_back(l["frame"].dump() + ":" + l["object"].get<std::string>() + ":" +
                             l["trauma"].dump());
    // 0.5 of trauma after frame 2 decays by a frame's time each frame: 29 more shaking frames, the
    // last of them (frame 32) at 0.
    EXPECT_EQ(shakes,
              (std::vector<std::string>{"1:Camera:0.25", "31:Camera:0.0", "62:Camera:0.5"}));
}

}  // namespace
