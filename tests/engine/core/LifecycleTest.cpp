// The order in which the engine calls components, and when it does not call them.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Log.h"
#include "helpers/Probe.h"

namespace hf {
namespace {

using test::Journal;
using test::Probe;
using Lines = std::vector<std::string>;

// Drives an Engine frame by frame and checks which component callbacks run, and in what order, by
// comparing the shared Journal with an expected list. Probe components append lines such as
// "A:create" to that journal, and small local subclasses override OnFrame to spawn, remove or load
// in the middle of a frame. Creation runs as soon as an object is active in a running scene, the
// start waits for a frame, and due physics steps come before the frame callbacks. Removals and
// scene loads asked for during a frame take effect when it ends, so many checks stand on both
// sides of a Frame call.
constexpr float kDt = 1.0f / 60;

class Lifecycle : public ::testing::Test {
protected:
    Engine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    // The journal does not belong to the fixture, so lines from an earlier test would otherwise
    // still be in it.
    void SetUp() override { Journal().clear(); }
};

TEST_F(Lifecycle, CreatesAtOnceStartsOnceBeforeTheFirstFrame) {
    scene.Spawn("A")->AddComponent<Probe>();
    EXPECT_EQ(Journal(), Lines({"A:create"}));
    engine.Frame(kDt);
    engine.Frame(kDt);
    // The first frame brings 0.0167 s, short of the 0.02 s step. The second brings the sum to
    // 0.0333 s, so one step runs, ahead of that frame's own callback.
    EXPECT_EQ(Journal(), Lines({"A:create", "A:start", "A:frame", "A:step", "A:frame"}))
        << "no physics step is due in the first frame at 60 fps; one is in the second";
}

TEST_F(Lifecycle, InactiveObjectIsCreatedWhenFirstActivatedAndNeverTwice) {
    GameObject* parent = scene.CreateObject("P");
    parent->SetActive(false);
    GameObject* child = scene.CreateObject("C", parent);
    child->AddComponent<Probe>();
    // P enters while switched off, so C, active itself but under an inactive parent, gets no
    // creation callback yet.
    scene.Enter(*parent);
    engine.Frame(kDt);
    EXPECT_TRUE(Journal().empty()) << "nothing runs for an object that is not active";

    parent->SetActive(true);
    EXPECT_EQ(Journal(), Lines({"C:create"}));
    // This is the engine's second frame, so a physics step is due, yet the list below has no
    // C:step before C:start: a component gets no step until it has started.
    engine.Frame(kDt);
    parent->SetActive(false);
    engine.Frame(kDt);
    // Coming on a second time adds neither a create nor a start line; C simply goes on with steps
    // and frames.
    parent->SetActive(true);
    engine.Frame(kDt);
    EXPECT_EQ(Journal(), Lines({"C:create", "C:start", "C:frame", "C:step", "C:frame"}));
}

TEST_F(Lifecycle, DisabledComponentGetsNoFramesButStillStarts) {
    auto* p = scene.Spawn("A")->AddComponent<Probe>();
    // Switched off after its creation callback but before the first frame. Three frames make 0.05
    // s, enough for two steps, so the list below shows that steps are withheld as well as frames.
    p->enabled = false;
    engine.RunFrames(3, kDt);
    EXPECT_EQ(Journal(), Lines({"A:create", "A:start"}));
}

TEST_F(Lifecycle, ObjectSpawnedDuringAFrameStartsInTheNextFrame) {
    // Overrides Probe's OnFrame without calling it, so S itself writes no frame lines. The flag
    // keeps it from spawning another object in the next frame.
    struct Spawner : Probe {
        void OnFrame() override {
            if (!done) scene().Spawn("Late")->AddComponent<Probe>();
            done = true;
        }
        bool done = false;
    };
    scene.Spawn("S")->AddComponent(std::make_unique<Spawner>());
    engine.Frame(kDt);
    // Late is created at once, in the middle of the frame, but its start and first frame callback
    // wait for the next one.
    EXPECT_EQ(Journal(), Lines({"S:create", "S:start", "Late:create"}));
    engine.Frame(kDt);
    EXPECT_EQ(Journal().back(), "Late:frame");
}

// Defines neither a frame nor a physics-step callback.
class Quiet : public Component {
    HF_COMPONENT(Quiet)
public:
    static void Describe(TypeBuilder<Quiet>&) {}
};
HF_DEFINE_COMPONENT(Quiet, Component)

TEST_F(Lifecycle, StepsAndFramesReachEveryTypeThatDefinesThemInCreationOrder) {
    // A subclass that adds the callbacks without declaring a component type of its own.
    struct Loud : Quiet {
        void OnFrame() override { Journal().push_back(gameObject().name + ":frame"); }
        void OnPhysicsStep() override { Journal().push_back(gameObject().name + ":step"); }
    };
    scene.Spawn("A")->AddComponent<Probe>();
    scene.Spawn("Q")->AddComponent<Quiet>();
    // The declared component type here is Quiet, which has neither callback. Choosing the
    // receivers by declared type alone would leave L out.
    scene.Spawn("L")->AddComponent(std::make_unique<Loud>());
    scene.Spawn("C")->AddComponent<Probe>();
    engine.Frame(kDt);
    Journal().clear();
    engine.Frame(0.02f);  // with the sixtieth before, one whole step
    // The steps of all objects come before the first frame callback, and each group follows
    // creation order. Q has no callbacks and so no lines.
    EXPECT_EQ(Journal(), Lines({"A:step", "L:step", "C:step", "A:frame", "L:frame", "C:frame"}));
}

TEST_F(Lifecycle, NoPhysicsStepAtTimeScaleZeroButFramesRun) {
    scene.Spawn("A")->AddComponent<Probe>();
    engine.Frame(kDt);
    engine.SetTimeScale(0);
    Journal().clear();
    engine.RunFrames(30, kDt);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A:step"), 0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A:frame"), 30);
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    scene.Spawn("A")->AddComponent<Probe>();
    // Starts the probe and leaves 1/60 s of unused step time. The next 60 frames then make 61/60
    // s, or 50.8 steps, so rounding cannot tip the count of 50.
    engine.Frame(kDt);
    Journal().clear();
    engine.RunFrames(60, kDt);  // one second: fifty steps of 0.02 s
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A:step"), 50);
    engine.SetTimeScale(0.5f);
    Journal().clear();
    // Half speed gives 0.5 s of game time, and with the 1/60 s still left over that is 25.8 steps,
    // so 25 whole ones.
    engine.RunFrames(60, kDt);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A:step"), 25);
}

TEST_F(Lifecycle, RemovalHappensAtTheEndOfTheFrame) {
    struct Remover : Probe {
        void OnFrame() override {
            // Looks the victim up again right after asking for its removal, to show that the
            // request alone does not take it out of the scene.
            if (auto* v = scene().FindByPath("Victim")) scene().Remove(*v);
            sawVictimAfterRemove = scene().FindByPath("Victim") != nullptr;
        }
        bool sawVictimAfterRemove = false;
    };
    auto* r = static_cast<Remover*>(scene.Spawn("R")->AddComponent(std::make_unique<Remover>()));
    // A Ref turns false when its object goes, so it can be tested after the frame; a plain pointer
    // could not.
    Ref<GameObject> victim = scene.Spawn("Victim");
    engine.Frame(kDt);
    EXPECT_TRUE(r->sawVictimAfterRemove) << "still there for the rest of the frame";
    EXPECT_FALSE(victim) << "gone once the frame ended";
}

TEST_F(Lifecycle, DelayedRemovalCountsGameTime) {
    Ref<GameObject> o = scene.Spawn("O");
    scene.Remove(*o, 0.5f);
    // 29 frames make 0.483 s, short of the 0.5 s delay; the thirtieth reaches it, and the object
    // is gone when that frame ends.
    engine.RunFrames(29, kDt);
    EXPECT_TRUE(o);
    engine.Frame(kDt);
    EXPECT_FALSE(o);
}

TEST_F(Lifecycle, RemoveNowEmptiesReferencesAtOnceAndStopsCallbacks) {
    GameObject* o = scene.Spawn("O");
    Ref<Probe> p = o->AddComponent<Probe>();
    GameObject* child = scene.Spawn("Child", o);
    Ref<GameObject> childRef = child;
    // Takes effect without waiting for a frame to end: the references to the component and to the
    // child turn empty along with the object itself.
    scene.RemoveNow(*o);
    EXPECT_FALSE(p);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene.FindByPath("O"), nullptr);
    engine.RunFrames(2, kDt);
    // The object went before its first frame, so it never got its start.
    EXPECT_EQ(Journal(), Lines({"O:create"}));
}

TEST_F(Lifecycle, SceneLoadWaitsForTheEndOfTheFrameAndAFailedLoadKeepsTheScene) {
    // A builder reports failure by filling in the error and returning null. The objects it makes
    // get no creation callback here; that comes when the engine enters the finished scene.
    engine.setSceneBuilder([](Engine& e, const std::string& name, std::string& error) {
        if (name == "Missing") {
            error = "no such scene";
            return std::unique_ptr<Scene>();
        }
        auto s = std::make_unique<Scene>(e, name);
        s->CreateObject("FromNext")->AddComponent<Probe>();
        return s;
    });
    // The loader is gone with its scene, so what it saw is kept outside it.
    std::string sceneDuringFrame;
    struct Loader : Probe {
        void OnFrame() override {
            // Only files a request. The name read on the next line is still that of the current
            // scene.
            engine().LoadScene(next);
            *seen = scene().name();
        }
        std::string next;
        std::string* seen = nullptr;
    };
    auto* l = static_cast<Loader*>(scene.Spawn("L")->AddComponent(std::make_unique<Loader>()));
    l->seen = &sceneDuringFrame;
    l->next = "Missing";
    std::vector<std::string> logged;
    Log::SetSink([&](std::string_view, std::string_view line) { logged.emplace_back(line); });
    engine.Frame(kDt);
    // The sink refers to a local list, so it is taken off before the ASSERT below can leave the
    // test early.
    Log::SetSink({});
    EXPECT_EQ(engine.scene()->name(), "T");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "no such scene");

    l->next = "Next";
    // The failed load left L alive, so the same Loader asks again. When this frame ends L is gone
    // with its scene, and l must not be used any more.
    engine.Frame(kDt);
    EXPECT_EQ(sceneDuringFrame, "T");
    EXPECT_EQ(engine.scene()->name(), "Next");
    // The new scene arrives after the frame callbacks have run, so its object has been created but
    // not yet started.
    EXPECT_EQ(Journal().back(), "FromNext:create");
}

// A step that travels with a load request (a new game's erase) runs once the next scene has
// been built, while the current one is still there and before any object of the next one is
// created; a load that fails drops it, and so does a later request of the same frame.
TEST_F(Lifecycle, AStepThatTravelsWithALoadRunsOnlyOnceTheSceneIsThereAndBeforeItsObjects) {
    engine.setSceneBuilder([](Engine& e, const std::string& name, std::string& error) {
        if (name == "Missing") {
            error = "no such scene";
            return std::unique_ptr<Scene>();
        }
        auto s = std::make_unique<Scene>(e, name);
        s->CreateObject("FromNext")->AddComponent<Probe>();
        return s;
    });
    // Reads the scene's name when the step runs and not when it is requested, so the journal shows
    // which scene was current at that moment.
    const auto step = [this](std::string what) {
        return [this, what] { Journal().push_back(what + " in " + engine.scene()->name()); };
    };
    Log::SetSink([](std::string_view, std::string_view) {});
    engine.LoadScene("Missing", step("missing"));
    engine.Frame(kDt);
    Log::SetSink({});
    EXPECT_EQ(engine.scene()->name(), "T");
    EXPECT_TRUE(Journal().empty());

    // Both requests name the same scene, so the step is the one thing that tells which of them
    // won.
    engine.LoadScene("Next", step("replaced"));
    engine.LoadScene("Next", step("kept"));
    engine.Frame(kDt);
    EXPECT_EQ(engine.scene()->name(), "Next");
    EXPECT_EQ(Journal(), Lines({"kept in T", "FromNext:create"}));
}

TEST_F(Lifecycle, TemplateCopiesBringComponentsChildrenAndInnerReferences) {
    test::RegisterTestTypes();
    GameObject* tpl = scene.CreateTemplate("Enemy");
    tpl->tag = "Enemy";
    tpl->AddComponent<Probe>();
    GameObject* eye = scene.CreateObject("Eye", tpl);
    eye->transform().localPosition = {0, 1.5f, 0};
    GameObject* outside = scene.Spawn("Outside");
    auto* f = tpl->AddComponent<test::AllFields>();
    f->target = eye;        // inside the template: follows the copy
    f->points = {outside};  // outside: stays
    f->speed = 7;
    engine.Frame(kDt);
    EXPECT_TRUE(Journal().empty()) << "templates never run";

    const Vec3 at{5, 0, 5};
    GameObject* copy = scene.Instantiate(*tpl, &at);
    EXPECT_EQ(Journal(), Lines({"Enemy:create"}));
    EXPECT_EQ(copy->tag, "Enemy");
    // The template has the same tag but is not counted.
    EXPECT_EQ(scene.CountWithTag("Enemy"), 1u);
    auto* cf = copy->GetComponent<test::AllFields>();
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(cf->speed, 7);
    EXPECT_EQ(cf->target.get(), copy->FindChild("Eye"));
    EXPECT_EQ(cf->points[0].get(), outside);
    EXPECT_FLOAT_EQ(copy->FindChild("Eye")->transform().position().y, 1.5f);
    EXPECT_FLOAT_EQ(copy->transform().position().x, 5);
}

// Notes where its object stands when its creation callback runs.
class Placement : public Component {
    HF_COMPONENT(Placement)
public:
    static void Describe(TypeBuilder<Placement>&) {}
    void OnCreate() override {
        // Tells a callback that never ran from one that ran for an object without a parent at the
        // origin.
        created = true;
        parent = gameObject().parent();
        position = transform().position();
        rotation = transform().rotation();
    }
    bool created = false;
    GameObject* parent = nullptr;
    Vec3 position{0, 0, 0};
    Quat rotation = IdentityQuat();
};
HF_DEFINE_COMPONENT(Placement, Component)

bool Near(Vec3 a, Vec3 b) {
    return glm::distance(a, b) < 1e-5f;
}
bool SameTurn(Quat a, Quat b) {
    // A quaternion and its negative are the same turn, so the sign of the dot product is dropped.
    // For example, 270 and -90 degrees about one axis give a dot of -1.
    return std::abs(std::abs(glm::dot(a, b)) - 1) < 1e-6f;
}

TEST_F(Lifecycle, ACopyUnderAParentIsCreatedThereAlready) {
    // A crate template with a lid, and a moved, turned shelf to put copies on.
    GameObject* tpl = scene.CreateTemplate("Crate");
    tpl->transform().localPosition = {1, 2, 3};
    tpl->transform().localRotation = EulerToQuat({0, 90, 0});
    tpl->AddComponent<Placement>();
    GameObject* lid = scene.CreateObject("Lid", tpl);
    lid->transform().localPosition = {0, 1, 0};
    lid->AddComponent<Placement>();
    GameObject* shelf = scene.Spawn("Shelf");
    shelf->transform().localPosition = {10, 0, 0};
    shelf->transform().localRotation = EulerToQuat({0, 180, 0});

    struct Case {
        const char* what;
        // Left empty, it becomes a null pointer in the Instantiate call, and the copy keeps the
        // template's local value.
        std::optional<Vec3> position;
        std::optional<Quat> rotation;
        Vec3 world;
        Quat turn;
        Vec3 lidWorld;
    };
    // First case: half a turn takes (1, 2, 3) to (-1, 2, -3), and the shelf's 10 along x makes
    // that (9, 2, -3); the turns add up to 180 + 90 = 270. Second case: the shelf's placement must
    // be taken out again, so the local position comes to (6, 0, -4) for a world position of (4, 0,
    // 4). The lid sits 1 higher in both.
    const Case cases[] = {
        // (1, 2, 3) turned half round about the shelf's up, then moved by it.
        {"keeping the template's local placement",
         std::nullopt,
         std::nullopt,
         {9, 2, -3},
         EulerToQuat({0, 270, 0}),
         {9, 3, -3}},
        {"at a world placement",
         Vec3{4, 0, 4},
         EulerToQuat({0, 0, 0}),
         {4, 0, 4},
         IdentityQuat(),
         {4, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t roots = scene.roots().size();
        GameObject* copy = scene.Instantiate(*tpl, shelf, c.position ? &*c.position : nullptr,
                                             c.rotation ? &*c.rotation : nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->parent(), shelf);
        EXPECT_EQ(scene.roots().size(), roots) << "not at the root";
        auto* seen = copy->GetComponent<Placement>();
        ASSERT_TRUE(seen->created);
        EXPECT_EQ(seen->parent, shelf);
        // Compares what OnCreate noted. A copy made first and moved under the shelf afterwards
        // would fail here, even if it ended in the right place.
        EXPECT_TRUE(Near(seen->position, c.world));
        EXPECT_TRUE(SameTurn(seen->rotation, c.turn));
        auto* lidSeen = copy->FindChild("Lid")->GetComponent<Placement>();
        ASSERT_TRUE(lidSeen->created);
        EXPECT_TRUE(Near(lidSeen->position, c.lidWorld));
        EXPECT_TRUE(Near(copy->transform().position(), c.world)) << "and it stays there";
    }

    // Under a parent that is switched off the copy is created when the parent comes on.
    shelf->SetActive(false);
    GameObject* copy = scene.Instantiate(*tpl, shelf);
    auto* seen = copy->GetComponent<Placement>();
    EXPECT_FALSE(seen->created);
    shelf->SetActive(true);
    ASSERT_TRUE(seen->created);
    EXPECT_EQ(seen->parent, shelf);
    EXPECT_TRUE(Near(seen->position, {9, 2, -3}));

    // A copy of the shelf onto itself holds what the shelf held before, not itself again.
    GameObject* twin = scene.Instantiate(*shelf, shelf);
    ASSERT_EQ(twin->children().size(), 3u) << "the three crates";
    for (GameObject* crate : twin->children()) {
        ASSERT_EQ(crate->children().size(), 1u);
        EXPECT_TRUE(crate->children()[0]->children().empty()) << "a lid, and nothing below it";
    }
    EXPECT_EQ(shelf->children().size(), 4u);
    EXPECT_EQ(shelf->children().back(), twin);

    // A removed parent gets no copy.
    scene.RemoveNow(*shelf);
    const std::size_t roots = scene.roots().size();
    EXPECT_EQ(scene.Instantiate(*tpl, shelf), nullptr);
    EXPECT_EQ(scene.roots().size(), roots);
}

TEST_F(Lifecycle, FindsComponentsDepthFirstIncludingInactiveChildrenWhenAsked) {
    GameObject* root = scene.Spawn("Root");
    GameObject* a = scene.Spawn("A", root);
    GameObject* a1 = scene.Spawn("A1", a);
    GameObject* b = scene.Spawn("B", root);
    a->SetActive(false);
    a1->AddComponent<Probe>();
    auto* pb = b->AddComponent<Probe>();
    // The walk goes Root, A, A1, B. With inactive objects included A1 comes first; without them
    // the whole branch under A is skipped and B is found.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true)->gameObject().name, "A1");
    EXPECT_EQ(root->GetComponentInChildren<Probe>(false), pb);
    // The search upward begins with the object itself, and A1 is found although its parent is off.
    EXPECT_EQ(a1->GetComponentInParent<Probe>()->gameObject().name, "A1");
    EXPECT_EQ(scene.FindComponent<Probe>(), pb) << "scene search skips inactive objects";
}

}  // namespace
}  // namespace hf

namespace hf {
namespace {

// Finds the object named "Target" when created, wherever it stands in the scene file.
class Finder : public Component {
    HF_COMPONENT(Finder)
public:
    static void Describe(TypeBuilder<Finder>&) {}
    void OnCreate() override {
        // Stays false both when Target is missing and when it is there but not yet active.
        found = scene().FindByPath("Target") && scene().FindByPath("Target")->activeInHierarchy();
    }
    bool found = false;
};
HF_DEFINE_COMPONENT(Finder, Component)

TEST(SceneEntry, CreationCallbacksSeeEveryObjectOfTheLoadedSceneActive) {
    Engine engine({});
    engine.setSceneBuilder([](Engine& e, const std::string& name, std::string&) {
        auto s = std::make_unique<Scene>(e, name);
        // Seeker has to come before Target: if objects were activated and created one by one,
        // Target would still be inactive when Seeker's callback looks for it.
        s->CreateObject("Seeker")->AddComponent<Finder>();
        s->CreateObject("Target");
        return s;
    });
    ASSERT_TRUE(engine.LoadSceneNow("Level"));
    EXPECT_TRUE(engine.scene()->FindByPath("Seeker")->GetComponent<Finder>()->found)
        << "an object later in the file is already active when the earlier one is created";
}

}  // namespace
}  // namespace hf
