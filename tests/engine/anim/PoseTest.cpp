// Skeletal clips without drawing: sampling at pinned times, the animator's cross-fade between
// two clips, a clip that does not loop holding its end, and a state without a clip holding the
// pose it was left in. Frame counts are pinned at the fixed frame time.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/Services.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorPose.h"
#include "engine/anim/Pose.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace hf {
namespace {

constexpr float kDt = 1.0f / 60;

void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance)
        << "x of (" << got.x << ", " << got.y << ", " << got.z << ")";
    EXPECT_NEAR(got.y, want.y, tolerance) << "y";
    EXPECT_NEAR(got.z, want.z, tolerance) << "z";
}

Quat Turn(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), axis);
}
Vec4 Keyed(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

// An upright arm of two joints 1 m apart standing at (0, 1, 0): the shoulder, and the elbow
// above it. Bound in its rest pose, so the inverse bind matrices undo the rest.
Skeleton Arm() {
    Skeleton s;
    s.names = {"shoulder", "elbow"};
    s.parents = {-1, 0};
    s.rootParents = {glm::mat4(1), glm::mat4(1)};
    s.rest = {JointPose{{0, 1, 0}}, JointPose{{0, 1, 0}}};
    s.inverseBind = {glm::translate(glm::mat4(1), Vec3(0, -1, 0)),
                     glm::translate(glm::mat4(1), Vec3(0, -2, 0))};
    return s;
}

// The shoulder turns a quarter about -z (tipping the arm towards +x) over one second; the
// elbow steps out to 2 m from the shoulder at half a second.
Clip Raise() {
    Clip c;
    c.name = "Raise";
    c.duration = 1;
    ClipChannel turn;
    turn.joint = 0;
    turn.path = ClipChannel::Path::Rotation;
    turn.times = {0, 1};
    turn.values = {Keyed(Quat(1, 0, 0, 0)), Keyed(Turn(90, {0, 0, -1}))};
    ClipChannel reach;
    reach.joint = 1;
    reach.path = ClipChannel::Path::Translation;
    reach.interpolation = ClipChannel::Interpolation::Step;
    reach.times = {0, 0.5f};
    reach.values = {{0, 1, 0, 0}, {0, 2, 0, 0}};
    c.channels = {turn, reach};
    return c;
}

// Where the elbow's bound point (the vertex at the elbow, (0, 2, 0)) ends up.
Vec3 Elbow(const Skeleton& s, const Pose& pose) {
    std::vector<glm::mat4> m;
    JointMatrices(s, pose, m);
    return Vec3(m[1] * glm::vec4(0, 2, 0, 1));
}

TEST(Pose, SamplingAClipAtPinnedTimesGivesPinnedJointMatrices) {
    const Skeleton arm = Arm();
    const Clip raise = Raise();
    struct Case {
        float seconds;
        bool loop;
        Vec3 elbow;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {0, false, {0, 2, 0}},  // the rest pose: the bound point stays
        {0.25f, false, {std::sin(glm::radians(22.5f)), 1 + std::cos(glm::radians(22.5f)), 0}},
        {0.5f, false, {2 * h, 1 + 2 * h, 0}},  // half turned, the elbow stepped out to 2 m
        {0.499f,
         false,
         {1 * std::sin(glm::radians(44.91f)), 1 + std::cos(glm::radians(44.91f)), 0}},
        {1, false, {2, 1, 0}},  // lying along +x
        {1.25f, true, {std::sin(glm::radians(22.5f)), 1 + std::cos(glm::radians(22.5f)), 0}},
        {7, false, {2, 1, 0}},  // held at its end
    };
    Pose pose;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s" << (c.loop ? ", looping" : ""));
        SampleClip(raise, arm, ClipTime(raise, c.seconds, c.loop), pose);
        ExpectNear(Elbow(arm, pose), c.elbow, 1e-3f);
    }
    // The shoulder's own joint matrix at 1 s, pinned: a quarter turn about -z at (0, 1, 0),
    // after undoing the bind.
    SampleClip(raise, arm, 1, pose);
    std::vector<glm::mat4> m;
    JointMatrices(arm, pose, m);
    const glm::mat4 want = glm::translate(glm::mat4(1), Vec3(0, 1, 0)) *
                           glm::mat4_cast(Turn(90, {0, 0, -1})) *
                           glm::translate(glm::mat4(1), Vec3(0, -1, 0));
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(m[0][col][row], want[col][row], 1e-5f) << col << ", " << row;
}

// An animator whose states are named like the clips, stepped at the fixed frame time.
struct Rig {
    AppEngine engine{{}};
    Animator* animator = nullptr;
    Skeleton arm = Arm();
    std::vector<Clip> clips;

    Rig() {
        Scene& scene = engine.NewScene("T");
        GameObject* o = scene.CreateObject("Arm");
        animator = o->AddComponent<Animator>();
        animator->states = {
            {"Down", 1, true}, {"Raise", 1, false}, {"Out", 1, true}, {"Frozen", 1, false}};
        // "Down" holds the arm upright, "Out" holds it lying along +x; "Frozen" has no clip.
        Clip down = Raise();
        down.name = "Down";
        down.channels.resize(1);
        down.channels[0].values = {Keyed(Quat(1, 0, 0, 0)), Keyed(Quat(1, 0, 0, 0))};
        Clip out = down;
        out.name = "Out";
        out.channels[0].values = {Keyed(Turn(90, {0, 0, -1})), Keyed(Turn(90, {0, 0, -1}))};
        clips = {down, Raise(), out};
        scene.Enter(*o);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    Vec3 Elbow() {
        Pose pose, scratch;
        AnimatorPose(*animator, arm, clips, pose, scratch);
        return hf::Elbow(arm, pose);
    }
};

TEST(Pose, ACrossFadeAtItsMidpointIsTheHalfwayBlend) {
    Rig rig;
    rig.animator->crossFade = 0.2f;
    rig.animator->Play("Down");
    rig.Frames(30);
    rig.animator->Play("Out");
    EXPECT_EQ(rig.animator->fadeFrom(), "Down");
    ExpectNear(rig.Elbow(), {0, 2, 0});  // the change shows nothing yet
    rig.Frames(6);                       // 0.1 s: half the cross-fade
    EXPECT_NEAR(rig.animator->fadeWeight(), 0.5f, 1e-4f);
    // Halfway along the arc from upright to lying: 45 degrees.
    const float h = std::sqrt(0.5f);
    ExpectNear(rig.Elbow(), {h, 1 + h, 0});
    rig.Frames(6);
    ExpectNear(rig.Elbow(), {1, 1, 0});
    EXPECT_EQ(rig.animator->fadeWeight(), 1.0f);

    // No cross-fade: the change shows at once.
    rig.animator->crossFade = 0;
    rig.animator->Play("Down");
    ExpectNear(rig.Elbow(), {0, 2, 0});
}

TEST(Pose, AClipThatDoesNotLoopHoldsItsLastPoseAndAStateWithoutAClipHoldsThePose) {
    Rig rig;
    rig.animator->crossFade = 0;
    rig.animator->Play("Raise");
    rig.Frames(60);
    ExpectNear(rig.Elbow(), {2, 1, 0});  // 1 s: the end of the clip
    rig.Frames(600);
    ExpectNear(rig.Elbow(), {2, 1, 0});  // 11 s: still there

    // Left 15 frames into the raise (0.25 s, 22.5 degrees), the state without a clip keeps
    // that pose however long it plays, and says it has no clip.
    rig.animator->Play("Down");
    rig.animator->Play("Raise");
    rig.Frames(15);
    rig.animator->Play("Frozen");
    Pose pose, scratch;
    EXPECT_FALSE(AnimatorPose(*rig.animator, rig.arm, rig.clips, pose, scratch));
    const Vec3 held{std::sin(glm::radians(22.5f)), 1 + std::cos(glm::radians(22.5f)), 0};
    ExpectNear(Elbow(rig.arm, pose), held);
    rig.Frames(120);
    ExpectNear(rig.Elbow(), held);
}

}  // namespace
}  // namespace hf
