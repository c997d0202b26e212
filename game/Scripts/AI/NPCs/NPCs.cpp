// Wandering characters: roaming, following the player on sight, walk and sight flags.
#include "Scripts/AI/NPCs/NPCs.h"

#include <algorithm>
#include <utility>

#include "Scripts/AI/FieldOfView.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"

using namespace hf;

HF_DEFINE_COMPONENT(NPCs, Component)

namespace {
// Draws of a roaming point before the character gives up until its next roaming step.
constexpr int kRoamingDraws = 8;
}  // namespace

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
        Vec3 next;
        NavAgent* a = agent.get();
        if (GetRandomPosition(next) && a) a->SetDestination(next);
        co_await Seconds(5);
        co_await NextFrame{};
    }
}

// The roaming area is the square the level is drawn from (x -250 to 500, z -300 to 500) cut
// to the navigation mesh's box, so the point drawn always lies over the level, however small
// it is; a draw over a gap in the mesh is drawn again a few times. False when no draw found the
// mesh: the character keeps its destination.
bool NPCs::GetRandomPosition(Vec3& position) {
    Vec3 lo, hi;
    if (!Navigation::Bounds(scene(), lo, hi)) return false;
    const auto span = [](float from, float to, float meshLo, float meshHi) {
        // A mesh wholly outside the square is roamed over all of it.
        if (meshHi < from || meshLo > to) return std::pair(meshLo, meshHi);
        return std::pair(std::max(from, meshLo), std::min(to, meshHi));
    };
    const auto [xLo, xHi] = span(-250.0f, 500.0f, lo.x, hi.x);
    const auto [zLo, zHi] = span(-300.0f, 500.0f, lo.z, hi.z);
    Random& random = engine().random();
    for (int attempt = 0; attempt < kRoamingDraws; ++attempt) {
        const float x = random.Range(xLo, xHi);
        const float z = random.Range(zLo, zHi);
        // At height 0, or the nearest height the mesh has when it lies wholly above or below.
        if (Navigation::SamplePosition(scene(), {x, std::clamp(0.0f, lo.y, hi.y), z}, 10, position))
            return true;
    }
    return false;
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
