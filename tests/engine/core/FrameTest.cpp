// What one frame may do: a long frame counts as the longest the engine accepts, and a high time
// scale runs a bounded number of physics steps, so a frame always ends.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

using namespace hf;

namespace {
struct StepCounter : Component {
    HF_COMPONENT(StepCounter)
    static void Describe(TypeBuilder<StepCounter>&) {}
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
};
HF_DEFINE_COMPONENT(StepCounter, Component)
}  // namespace

TEST(Frame, ALongFrameCountsAsAThirdOfASecondAndAHighTimeScaleStopsAtSixteenSteps) {
    struct Case {
        float dt;
        float timeScale;
        double gameTime;  // after one frame
        int steps;
    };
    const Case cases[] = {
        {1.0f / 60, 1, 1.0 / 60, 0},  // not yet a whole step
        {0.1f, 1, 0.1, 5},
        {1.0f / 3, 1, 1.0 / 3, 16},  // sixteen steps, 0.0133 s carried to the next frame
        {1e6f, 1, 1.0 / 3, 16},      // back from minutes in the background
        {3e38f, 1, 1.0 / 3, 16},
        {0.1f, 100, 10.0, 16},  // five hundred steps due: sixteen run, the rest is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << ", time scale " << c.timeScale);
        Engine engine{EngineConfig{}};
        Scene& scene = engine.NewScene("T");
        auto* counter = scene.Spawn("Counter")->AddComponent<StepCounter>();
        engine.Frame(0);  // physics-step callbacks begin once the component has started
        engine.SetTimeScale(c.timeScale);
        engine.Frame(c.dt);
        EXPECT_NEAR(engine.time().time, c.gameTime, 1e-6);
        EXPECT_EQ(counter->steps, c.steps);
        EXPECT_LE(engine.time().unscaledDeltaTime, Time::kMaxFrameTime);
    }
}

TEST(Frame, DroppedPhysicsTimeDoesNotPileUpForTheNextFrame) {
    Engine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    auto* counter = scene.Spawn("Counter")->AddComponent<StepCounter>();
    engine.Frame(0);
    engine.SetTimeScale(100);
    engine.Frame(0.1f);
    engine.SetTimeScale(1);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(counter->steps, 16);  // nothing was left in the accumulator
    engine.Frame(1.0f / 60);
    EXPECT_EQ(counter->steps, 17);  // two sixtieths make the next 0.02 s step
}

namespace {
// Copies its own template every frame: content that would double until memory ran out.
struct Replicator : Component {
    HF_COMPONENT(Replicator)
    static void Describe(TypeBuilder<Replicator>&) {}
    void OnFrame() override {
        for (int i = 0; i < 2; ++i) scene().Instantiate(*scene().templates()[0]);
    }
};
HF_DEFINE_COMPONENT(Replicator, Component)
}  // namespace

TEST(Frame, CopyingStopsAtAHundredAFrameAndSaysSoOnce) {
    Engine engine{EngineConfig{}};
    engine.trace().KeepInMemory(true);
    testing::internal::CaptureStderr();
    Scene& scene = engine.NewScene("T");
    scene.CreateTemplate("Seed")->AddComponent<Replicator>();
    scene.Instantiate(*scene.templates()[0]);
    const std::size_t before = scene.roots().size();
    for (int f = 0; f < 10; ++f) engine.Frame(1.0f / 60);
    testing::internal::GetCapturedStderr();
    // Every copy keeps copying from its first frame on, so the count triples: 1, 3, 9, 27, 81;
    // frame 5 would make 162 and makes 100, as does every frame after it.
    const std::size_t copies = scene.roots().size() - before + 1;
    EXPECT_EQ(copies, 81u + 6 * 100);
    int refusals = 0;
    for (const auto& l : engine.trace().lines())
        if (l["event"] == "log" &&
            l["message"].get<std::string>().find("more than 100 copies") != std::string::npos)
            ++refusals;
    // Frames 5 to 10 all hit the limit; a line every frame would bury everything else.
    EXPECT_EQ(refusals, 1);
}

TEST(Frame, AFullSceneRefusesCopies) {
    Engine engine{EngineConfig{}};
    testing::internal::CaptureStderr();
    Scene& scene = engine.NewScene("T");
    GameObject* original = scene.Spawn("Crate");
    while (scene.roots().size() < Scene::kMaxObjects) scene.CreateObject("Filler");
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(scene.Instantiate(*original), nullptr);
        engine.Frame(1.0f / 60);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const auto said = err.find("more than 100000 objects in one scene");
    EXPECT_NE(said, std::string::npos) << err;
    EXPECT_EQ(err.find("more than 100000 objects", said + 1), std::string::npos) << err;
}

namespace {
// A system that counts its frames; the first one, as it runs, adds more systems of lower order
// (a cutscene's first Run from a trigger, a canvas coming on), which sort ahead of it, while
// the last (7) is still to run after it.
int framesRun[8] = {};
template <int N>
struct CountingSystem : SceneSystem {
    explicit CountingSystem(Scene& scene) : scene_(scene) {}
    int order() const override { return N == 7 ? 60 : 50 - N; }
    void Frame(float, float) override {
        ++framesRun[N];
        if constexpr (N == 0) {
            scene_.System<CountingSystem<1>>();
            scene_.System<CountingSystem<2>>();
            scene_.System<CountingSystem<3>>();
            scene_.System<CountingSystem<4>>();
            scene_.System<CountingSystem<5>>();
        }
    }
    Scene& scene_;
};
}  // namespace

// A system added while the systems run takes part from the next pass, and every system of the
// pass runs once in it: the list that grows and re-sorts under the loop is not the one walked.
TEST(Frame, ASystemAddedWhileTheSystemsRunJoinsFromTheNextFrame) {
    Engine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    scene.System<CountingSystem<0>>();
    scene.System<CountingSystem<7>>();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(framesRun[0], 1);
    EXPECT_EQ(framesRun[7], 1) << "the system after the one that added runs in the same pass";
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(framesRun[n], 0) << n;
    engine.Frame(1.0f / 60);
    EXPECT_EQ(framesRun[0], 2);
    EXPECT_EQ(framesRun[7], 2);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(framesRun[n], 1) << n;
}
