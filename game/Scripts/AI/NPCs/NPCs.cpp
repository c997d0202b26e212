// Wandering characters: roaming, following the player on sight, walk and sight flags.
#include "Scripts/AI/NPCs/NPCs.h"

#include "Scripts/AI/FieldOfView.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"

using namespace hf;

HF_DEFINE_COMPONENT(NPCs, Component)

void NPCs::Describe(TypeBuilder<NPCs>& t) {
    t.HF_FIELD(agent)
        .Doc("the agent that walks the character")
        .HF_FIELD(NPCAnimator)
        .Doc("the character's animator")
        .HF_FIELD(playerTransform)
        .Doc("the player; replaced by the player's object at the start")
        .HF_FIELD(See)
        .Doc("the character sees the player now")
        .HF_FIELD(fieldOfView)
        .Doc("the character's eye")
        .HF_FIELD(previousPosition)
        .Doc("where the character stood last frame, for the walk flag");
}

void NPCs::OnStart() {
    agent = gameObject().GetComponent<NavAgent>();
    // Runs to its first wait now: the first roaming destination is set before the player is
    // looked up.
    StartSequence("MoveToRandomLocation", MoveToRandomLocation());
    // Without a player controller the reference set in the scene (if any) is kept; with
    // neither, the character never follows.
    if (auto* controller = scene().FindComponent<PlayerController>())
        playerTransform = &controller->gameObject();
    fieldOfView = FindFieldOfViewInChild(gameObject());
    previousPosition = transform().position();
}

Sequence NPCs::MoveToRandomLocation() {
    if (See) co_return;
    // The loop never looks at See again: a roaming step replaces the destination even while
    // the character follows the player; the next sighting sets it back.
    while (true) {
        if (Animator* animator = NPCAnimator.get()) animator->SetBool("See", false);
        const Vec3 next = GetRandomPosition();
        if (NavAgent* a = agent.get()) a->SetDestination(next);
        co_await Seconds(5);
        co_await NextFrame{};
    }
}

Vec3 NPCs::GetRandomPosition() {
    Random& random = engine().random();
    const float x = random.Range(-250.0f, 500.0f);
    const float z = random.Range(-300.0f, 500.0f);
    // Whether the mesh has a point near the draw is not consulted: with none, the drawn point
    // itself goes on, and the agent declines a destination that far from the mesh.
    Vec3 position{x, 0, z};
    Navigation::SamplePosition(scene(), position, 10, position);
    return position;
}

FieldOfView* NPCs::FindFieldOfViewInChild(const GameObject& root) {
    for (const GameObject* child : root.children()) {
        if (auto* eye = child->GetComponent<FieldOfView>()) return eye;
        if (FieldOfView* deeper = FindFieldOfViewInChild(*child)) return deeper;
    }
    return nullptr;
}

void NPCs::Walking() {
    const float dt = engine().time().deltaTime;
    const Vec3 current = transform().position();
    const float distance = glm::distance(current, previousPosition);
    previousPosition = current;
    // A frame without game time (time scale 0) has no speed: "Walk" keeps its value.
    if (dt <= 0) return;
    const float speed = distance / dt;
    if (Animator* animator = NPCAnimator.get()) animator->SetBool("Walk", speed > 2);
}

void NPCs::OnFrame() {
    Walking();
    Animator* animator = NPCAnimator.get();
    const FieldOfView* eye = fieldOfView.get();
    const GameObject* player = playerTransform.get();
    // No eye or no player: the character sees nobody.
    if (eye && eye->Seen && player) {
        See = true;
        if (animator) animator->SetBool("See", true);
        if (NavAgent* a = agent.get()) a->SetDestination(player->transform().position());
        return;
    }
    See = false;
    if (animator) animator->SetBool("See", false);
}
