// A skinned model's pose from its animator's state and cross-fade.
#include "engine/anim/AnimatorPose.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace hf {

// Picks the clips named like the animator's current state and the state it is fading from, samples
// each at that state's own clock, and mixes the two into `out`. `scratch` receives the older pose,
// and is left untouched when no blend is needed. The animator itself is found by walking up from
// the renderer's object.
const Clip* FindClip(const std::vector<Clip>& clips, const std::string& name) {
    for (const Clip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

namespace {

// `clip` at `seconds` into a state that loops or not.
void sampleState(const Animator& animator, const std::string& state, const Clip& clip,
                 float seconds, const Skeleton& skeleton, Pose& out) {
    const AnimatorState* s = animator.FindState(state);
    SampleClip(clip, skeleton, ClipTime(clip, seconds, s && s->loop), out);
}

}  // namespace

bool AnimatorPose(const Animator& animator, const Skeleton& skeleton,
                  const std::vector<Clip>& clips, Pose& out, Pose& scratch) {
    const Clip* current = FindClip(clips, animator.currentState());
    const Clip* previous =
        animator.fadeFrom().empty() ? nullptr : FindClip(clips, animator.fadeFrom());
    if (!current) {
        // The fade weight is not consulted here, so the old clip stays frozen at fadeLeftAt()
        // however long the current state lasts.
        if (previous)
            sampleState(animator, animator.fadeFrom(), *previous, animator.fadeLeftAt(), skeleton,
                        out);
        else
            out = skeleton.rest;
        return false;
    }
    sampleState(animator, animator.currentState(), *current, animator.stateTime(), skeleton, out);
    const float w = animator.fadeWeight();
    if (!previous || w >= 1) return true;
    sampleState(animator, animator.fadeFrom(), *previous, animator.fadeFromTime(), skeleton,
                scratch);
    // The weight counts towards the current state: w = 0.25 gives three parts `scratch` to one
    // part `out`. `out` is both input and result, which BlendPoses allows.
    BlendPoses(scratch, out, w, out);
    return true;
}

const Animator* AnimatorFor(const MeshRenderer& renderer) {
    for (const GameObject* o = &renderer.gameObject(); o; o = o->parent())
        if (const Animator* a = o->GetComponent<Animator>()) return a;
    return nullptr;
}

}  // namespace hf
