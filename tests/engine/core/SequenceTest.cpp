// Timed sequences: when they resume, when they hold still, and how they end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "helpers/Probe.h"

namespace hf {
namespace {

// Sixty of these steps make one second of game time, which is how the frame numbers expected below
// are worked out.
constexpr float kDt = 1.0f / 60;

// Counts how many sequence frames are alive, so a test can see that an ended one was freed.
struct Alive {
    // Holds a reference to the counter, so the counter must outlive the guard. As a local of a
    // sequence body, the guard is destroyed with the frame even when the sequence is suspended and
    // never reaches its end.
    explicit Alive(int& n) : n_(n) { ++n_; }
    ~Alive() { --n_; }
    int& n_;
};

class Sequencer : public Component {
    HF_COMPONENT(Sequencer)
public:
    // Registering Shake makes it findable by name, which the hook test relies on when it calls
    // FindOp.
    static void Describe(TypeBuilder<Sequencer>& t) { t.HF_OP(Shake); }
    // What a hook calls: a trauma that lands a second later.
    void Shake() { StartSequence("Do", Wait(1, "trauma")); }
    // The mark is taken by value because the coroutine frame outlives the call; a reference to the
    // caller's temporary would dangle after the first wait. The end mark carries the frame number,
    // so "w:end@31" tells exactly when the wait ran out.
    Sequence Wait(float seconds, std::string mark) {
        Alive guard(alive);
        steps.push_back(mark + ":begin");
        co_await Seconds(seconds);
        steps.push_back(mark + ":end@" + std::to_string(engine().time().frame));
    }
    // Has no end of its own: `alive` drops only when something destroys the frame. The tick comes
    // after the wait, so it counts resumptions and not the start.
    Sequence EveryFrame() {
        Alive guard(alive);
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
    Sequence DeactivateSelfThenWait() {
        Alive guard(alive);
        co_await NextFrame{};
        gameObject().SetActive(false);
        steps.push_back("after deactivate");  // runs: the frame ends at its next wait
        co_await NextFrame{};
        steps.push_back("never");
    }
    // The frame keeps its own copy of `log`: its use count shows whether the frame lives, and
    // it outlives a removed component.
    static Sequence Hold(std::shared_ptr<std::vector<std::string>> log) {
        log->push_back("begin");
        co_await Seconds(1);
        log->push_back("end");
    }
    std::vector<std::string> steps;
    int ticks = 0;
    int alive = 0;
};
HF_DEFINE_COMPONENT(Sequencer, Component)

class Sequences : public ::testing::Test {
protected:
    // Members initialize in this order and each needs the one before it. Every test gets a fresh
    // set, so its frame numbers start over.
    Engine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    GameObject* obj = scene.Spawn("S");
    Sequencer* s = obj->AddComponent<Sequencer>();
};

TEST_F(Sequences, RunToTheFirstWaitAtOnceAndResumeAfterGameSeconds) {
    engine.Frame(kDt);  // frame 1
    s->StartSequence("W", s->Wait(0.5f, "w"));
    EXPECT_EQ(s->steps, std::vector<std::string>{"w:begin"});
    engine.RunFrames(29, kDt);  // frames 2..30: 0.4833 s after the start
    EXPECT_EQ(s->steps.size(), 1u);
    engine.Frame(kDt);  // frame 31: 0.5 s after frame 1
    EXPECT_EQ(s->steps.back(), "w:end@31");
    EXPECT_EQ(s->alive, 0);
}

TEST_F(Sequences, HoldStillAtTimeScaleZero) {
    s->StartSequence("W", s->Wait(0.1f, "w"));
    engine.SetTimeScale(0);
    // A hundred frames would be far more than 0.1 s at normal speed, but at scale 0 they add no
    // game time.
    engine.RunFrames(100, kDt);
    EXPECT_EQ(s->steps.size(), 1u);
    engine.SetTimeScale(1);
    // Six frames of 1/60 s are the whole 0.1 s, so none of the held time was counted.
    engine.RunFrames(6, kDt);
    EXPECT_EQ(s->steps.size(), 2u);
}

TEST_F(Sequences, ZeroSecondsAndOneFrameWaitsResumeInTheNextFrame) {
    engine.Frame(kDt);
    // Even a wait of zero suspends: the end mark appears in frame 2, not inside this call.
    s->StartSequence("W", s->Wait(0, "w"));
    s->StartSequence("F", s->EveryFrame());
    EXPECT_EQ(s->ticks, 0);
    engine.Frame(kDt);
    EXPECT_EQ(s->steps.back(), "w:end@2");
    EXPECT_EQ(s->ticks, 1);
    engine.RunFrames(5, kDt);
    // One tick from frame 2 and five from these frames.
    EXPECT_EQ(s->ticks, 6);
}

TEST_F(Sequences, DeactivationEndsThemForGoodAndFreesTheirFrames) {
    s->StartSequence("W", s->Wait(0.1f, "w"));
    s->StartSequence("F", s->EveryFrame());
    engine.Frame(kDt);
    EXPECT_EQ(s->alive, 2);
    obj->SetActive(false);
    EXPECT_EQ(s->alive, 0);
    obj->SetActive(true);
    // Twenty frames are about 0.33 s, well past the 0.1 s wait, so a sequence that was merely
    // paused would show up here.
    engine.RunFrames(20, kDt);
    EXPECT_EQ(s->steps.size(), 1u) << "never resumed after the deactivation";
    EXPECT_EQ(s->ticks, 1);
}

TEST_F(Sequences, ParentDeactivationAndRemovalEndThemToo) {
    GameObject* child = scene.Spawn("Child", obj);
    auto* cs = child->AddComponent<Sequencer>();
    cs->StartSequence("F", cs->EveryFrame());
    obj->SetActive(false);
    EXPECT_EQ(cs->alive, 0);
    obj->SetActive(true);
    cs->StartSequence("F", cs->EveryFrame());
    // Taken before the removal so the counter can still be read afterwards. It must not be used
    // once the next frame has run.
    int* alive = &cs->alive;
    EXPECT_EQ(*alive, 1);
    scene.RemoveNow(*child);
    EXPECT_EQ(*alive, 0);  // the component's memory is still there until the frame's end
    engine.Frame(kDt);
}

TEST_F(Sequences, ASequenceThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    s->StartSequence("D", s->DeactivateSelfThenWait());
    // Frame 1 resumes the body and deactivates the object. The later frames give it the chance to
    // resume again, which it must not take.
    engine.RunFrames(3, kDt);
    EXPECT_EQ(s->steps, std::vector<std::string>{"after deactivate"});
    EXPECT_EQ(s->alive, 0);
}

TEST_F(Sequences, OneStartedOnAnObjectThatIsNotActiveIsDroppedBeforeItsBodyRuns) {
    struct Case {
        const char* what;
        std::function<void(GameObject& parent, GameObject& target)> makeInactive;
    };
    const std::vector<Case> cases = {
        {"deactivated itself", [](GameObject&, GameObject& t) { t.SetActive(false); }},
        {"under a deactivated parent", [](GameObject& p, GameObject&) { p.SetActive(false); }},
        {"removed", [](GameObject&, GameObject& t) { t.scene().RemoveNow(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* parent = scene.Spawn("Parent");
        GameObject* target = scene.Spawn("Target", parent);
        auto* ts = target->AddComponent<Sequencer>();
        c.makeInactive(*parent, *target);
        auto log = std::make_shared<std::vector<std::string>>();
        // The body does not run when Hold is called, only once StartSequence accepts it, which is
        // why an empty log proves the drop. The frame's copy of the pointer would make the use
        // count 2 while it lived.
        ts->StartSequence("H", Sequencer::Hold(log));
        EXPECT_EQ(*log, std::vector<std::string>{});
        EXPECT_EQ(log.use_count(), 1) << "the frame is destroyed at once";
        EXPECT_EQ(engine.sequences().runningFor(*ts, "H"), 0u);
        // Longer than the one second Hold waits, so a frame that had been kept would have written
        // by now.
        engine.RunFrames(61, kDt);
        EXPECT_EQ(*log, std::vector<std::string>{});
        // Clears this case's objects, and the frame after it lets their memory go, before the next
        // case spawns its own.
        scene.RemoveNow(*parent);
        engine.Frame(kDt);
    }
}

// The fault players saw: a hook on an inactive object queued a trauma that landed later.
TEST_F(Sequences, AHookOnAnInactiveObjectStartsNothingAndOnAnActiveOneRunsAtOnce) {
    EventHook hook;
    HookAction shake;
    shake.object = obj;
    shake.component = s;
    shake.op = Sequencer::StaticType().FindOp("Shake");
    ASSERT_NE(shake.op, nullptr);
    hook.actions.push_back(shake);

    obj->SetActive(false);
    // The hook still calls Shake on the inactive object; it is StartSequence that drops the
    // sequence.
    hook.Invoke();
    EXPECT_EQ(s->alive, 0);
    obj->SetActive(true);
    // Twice the one-second wait, so a sequence left queued would have landed within these frames.
    engine.RunFrames(120, kDt);  // frames 1..120
    EXPECT_EQ(s->steps, std::vector<std::string>{}) << "nothing landed after the activation";

    hook.Invoke();
    EXPECT_EQ(s->steps, std::vector<std::string>{"trauma:begin"});
    engine.RunFrames(60, kDt);  // 1 s after frame 120
    EXPECT_EQ(s->steps, (std::vector<std::string>{"trauma:begin", "trauma:end@180"}));
}

TEST_F(Sequences, StopByNameEndsEveryOneOfThatNameOnlyOnThatComponent) {
    auto* other = scene.Spawn("O")->AddComponent<Sequencer>();
    s->StartSequence("Limit", s->Wait(1, "a"));
    s->StartSequence("Limit", s->Wait(1, "b"));
    s->StartSequence("Keep", s->Wait(1, "c"));
    other->StartSequence("Limit", other->Wait(1, "d"));
    s->StopSequences("Limit");
    EXPECT_EQ(engine.sequences().runningFor(*s, "Limit"), 0u);
    EXPECT_EQ(engine.sequences().runningFor(*s, "Keep"), 1u);
    EXPECT_EQ(engine.sequences().runningFor(*other, "Limit"), 1u);
    // The waits last 60 frames, and one more leaves room for rounding. That is also why only the
    // "c:end" and "d:end" prefixes are compared below, not the frame numbers.
    engine.RunFrames(61, kDt);
    EXPECT_EQ(s->steps.back().substr(0, 5), "c:end");
    EXPECT_EQ(other->steps.back().substr(0, 5), "d:end");
}

TEST_F(Sequences, ASceneLoadEndsEverySequenceOfTheOldScene) {
    s->StartSequence("F", s->EveryFrame());
    // From here on `scene`, `obj` and `s` belong to the replaced scene and must not be used. The
    // count is zero at once, without waiting for a frame.
    engine.NewScene("Next");
    EXPECT_EQ(engine.sequences().running(), 0u);
    // Runs on to show that no leftover sequence is resumed into the old component.
    engine.RunFrames(2, kDt);
}

}  // namespace
}  // namespace hf
