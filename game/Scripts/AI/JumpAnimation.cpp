// The jump flag of a character crossing a navigation link.
#include "Scripts/AI/JumpAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"

using namespace hf;

// Takes the agent from its own object at start, then copies that agent's off-mesh link state into
// the animator's flag every frame.
HF_DEFINE_COMPONENT(JumpAnimation, Component)

void JumpAnimation::Describe(TypeBuilder<JumpAnimation>& t) {
    t.HF_FIELD(animator)
        .Doc("the animator whose Jump flag is raised")
        .HF_FIELD(agent)
        .Doc("the agent whose link crossings count as jumps");
}

void JumpAnimation::OnStart() {
    // This replaces any agent stored by the scene, and the lookup is not repeated later.
    agent = gameObject().GetComponent<NavAgent>();
}

void JumpAnimation::OnFrame() {
    Animator* a = animator.get();
    const NavAgent* walker = agent.get();
    if (!a || !walker) return;
    a->SetBool("Jump", walker->isOnOffMeshLink());
}
