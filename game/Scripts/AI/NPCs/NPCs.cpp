// Wandering characters: roaming, following the player on sight, walk and sight flags.
#include "Scripts/AI/NPCs/NPCs.h"

#include <algorithm>
#include <tuple>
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
// Game time between roaming steps (one frame more is waited on top).
constexpr float kRoamingPeriod = 5;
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
        co_await Seconds(kRoamingPeriod);
        co_await NextFrame{};
    }
}

// The roaming area is the square the level is drawn from (x -250 to 500, z -300 to 500) cut
// to the navigation mesh's box, so the point drawn always lies over the level, however small
// it is, and cut again to the way the character walks in one roaming step around it: it walks
// to a place near it, mostly arrives, looks round and goes on, instead of setting off across
// the level and turning back halfway. A draw over a gap in the mesh is drawn again a few
// times. False when no draw found the mesh: the character keeps its destination.
bool NPCs::GetRandomPosition(Vec3& position) {
    Vec3 lo, hi;
    if (!Navigation::Bounds(scene(), lo, hi)) return false;
    const auto span = [](float from, float to, float meshLo, float meshHi) {
        // A mesh wholly outside the square is roamed over all of it.
        if (meshHi < from || meshLo > to) return std::pair(meshLo, meshHi);
        return std::pair(std::max(from, meshLo), std::min(to, meshHi));
    };
    auto [xLo, xHi] = span(-250.0f, 500.0f, lo.x, hi.x);
    auto [zLo, zHi] = span(-300.0f, 500.0f, lo.z, hi.z);
    const NavAgent* a = agent.get();
    const float reach = std::max(kRoamingReach, a ? a->speed * kRoamingPeriod : 0.0f);
    const Vec3 at = transform().position();
    // Off the level's box (pushed out of it by the game) it roams the box nearest it.
    const auto near = [reach](std::pair<float, float> level, float centre) {
        const float c = std::clamp(centre, level.first, level.second);
        return std::pair(std::max(level.first, c - reach), std::min(level.second, c + reach));
    };
    std::tie(xLo, xHi) = near({xLo, xHi}, at.x);
    std::tie(zLo, zHi) = near({zLo, zHi}, at.z);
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

// Far from the player the character walks without looking ahead for a way round the others,
// and looks for them only as far as it could touch one: it still keeps apart from them and is
// pushed off one it walks into, but it no longer swerves early. That is most of what a crowd
// step costs, and at that distance, in the dark, a swerve is not seen. Near the player again it
// takes back the avoidance it had.
void NPCs::FollowDetail() {
    NavAgent* a = agent.get();
    const GameObject* player = playerTransform.get();
    if (!a || !player) return;
    const bool far =
        glm::distance(transform().position(), player->transform().position()) > kDetailDistance;
    if (far == walksFar) return;
    walksFar = far;
    if (far) {
        nearQuality = a->avoidanceQuality;
        nearNeighbourRange = a->neighbourRange;
        a->avoidanceQuality = AvoidanceQuality::None;
        a->neighbourRange = kFarNeighbourRange;
        return;
    }
    a->avoidanceQuality = nearQuality;
    a->neighbourRange = nearNeighbourRange;
}

void NPCs::OnFrame() {
    Walking();
    FollowDetail();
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
