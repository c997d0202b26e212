// The enemy's state machine.
#include "Scripts/AI/AIController.h"

#include <algorithm>
#include <cstdio>

#include "Scripts/AI/FieldOfView.h"
#include "Scripts/AI/NPCs/NPCAttack.h"
#include "Scripts/AI/NPCs/TvAttack.h"
#include "Scripts/AI/PatrolPoint.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"

using namespace hf;

HF_DEFINE_COMPONENT(AIController, Component)

namespace {
constexpr float kArriveDistance = 0.5f;
constexpr float kTurnSeconds = 0.5f;
constexpr float kGiveUpSeconds = 2;
}  // namespace

void AIController::Describe(TypeBuilder<AIController>& t) {
    t.HF_FIELD(states)
        .Doc("what the enemy does now: patrol, chase, attack, search")
        .HF_FIELD(PatrolPointsTag)
        .Doc("the tag of this enemy's patrol points")
        .HF_FIELD(AttackRange)
        .Doc("strikes when the player is this close, metres")
        .HF_FIELD(TargetPlayer)
        .Doc("the player the enemy hunts; found on creation")
        .HF_FIELD(fieldOfView)
        .Doc("the enemy's eye; found among its descendants")
        .HF_FIELD(patrolPoints)
        .Doc("points not yet visited in this round")
        .HF_FIELD(patrolPointsTemp)
        .Doc("every patrol point of this enemy")
        .HF_FIELD(ChosenPatrolPoint)
        .Doc("the point the enemy walks to or stands at")
        .HF_FIELD(navMeshAgent)
        .Doc("the agent that walks the enemy")
        .HF_FIELD(anim)
        .Doc("the enemy's animator")
        .HF_FIELD(PatrolSpeed)
        .Doc("walking pace on patrol, metres per second")
        .HF_FIELD(ChaseSpeed)
        .Doc("pace of a chase, metres per second")
        .HF_FIELD(SeenAnimationLenght)
        .Doc("seconds standing still after noticing the player")
        .HF_FIELD(AttackAnimationLenght)
        .Doc("seconds standing still after a strike")
        .HF_FIELD(LastPlayerPos)
        .Doc("where the player was last seen; the search goes there")
        .HF_FIELD(NoticeSound)
        .Doc("clip name played on the enemy's own sound source as it notices the player")
        .HF_FIELD(ChaseSound)
        .Doc("clip name played on the enemy's own sound source as it sets off after the player");
}

FieldOfView* AIController::FindFieldOfViewInChild(const GameObject& parent) {
    for (const GameObject* child : parent.children()) {
        if (auto* eye = child->GetComponent<FieldOfView>()) return eye;
        if (auto* eye = FindFieldOfViewInChild(*child)) return eye;
    }
    return nullptr;
}

void AIController::OnCreate() {
    // A missing agent or animator leaves these empty; every call on them is then skipped.
    anim = gameObject().GetComponent<Animator>();
    navMeshAgent = gameObject().GetComponent<NavAgent>();
    if (auto* player = scene().FindComponent<PlayerController>())
        TargetPlayer = &player->gameObject();
    fieldOfView = FindFieldOfViewInChild(gameObject());
    for (GameObject* o : scene().FindAllWithTag(PatrolPointsTag)) {
        auto* point = o->GetComponent<PatrolPoint>();
        // A tagged object that is not a patrol point is left out of the round.
        if (!point) continue;
        patrolPoints.emplace_back(point);
        patrolPointsTemp.emplace_back(point);
    }
    CheckAttackReach();
}

namespace {
// The trigger volume the enemy strikes with: an attack on a trigger collider, on the enemy or
// below it.
const Collider* FindAttackVolume(const GameObject& o) {
    if (o.GetComponent<NPCAttack>() || o.GetComponent<TvAttack>())
        if (const Collider* c = o.GetComponent<Collider>(); c && c->isTrigger) return c;
    for (const GameObject* child : o.children())
        if (const Collider* c = FindAttackVolume(*child)) return c;
    return nullptr;
}

std::string TwoPlaces(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}
}  // namespace

void AIController::CheckAttackReach() {
    const Collider* volume = FindAttackVolume(gameObject());
    const GameObject* player = TargetPlayer.get();
    const CharacterCapsule* body = player ? player->GetComponent<CharacterCapsule>() : nullptr;
    if (!volume || !body) return;
    // The volume's front, straight ahead of the enemy: where a player the enemy stops for must
    // reach with its capsule for the strike to land.
    const ColliderShape shape = volume->shape();
    float ahead = 0;
    if (shape.type == ColliderShape::Type::Box)
        ahead = shape.size.z / 2;
    else if (shape.type == ColliderShape::Type::Sphere ||
             shape.type == ColliderShape::Type::Capsule)
        ahead = shape.size.x;
    else
        return;
    const Vec3 front = volume->transform().TransformPoint(shape.center + Vec3(0, 0, ahead));
    const float reach = HorizontalDistance(transform().position(), front) + body->radius;
    if (AttackRange <= reach) return;
    Log::Content(scene().file + ": object \"" + gameObject().path() +
                 "\", component AIController, field \"AttackRange\": " + TwoPlaces(AttackRange) +
                 " is beyond the reach of the attack volume on \"" + volume->gameObject().path() +
                 "\" (" + TwoPlaces(reach) +
                 " with the player's radius); it would stop and strike the air");
}

void AIController::OnStart() {
    Patrol();
}

// Without an eye the enemy never notices the player.
bool AIController::seen() const {
    return fieldOfView && fieldOfView->Seen;
}

void AIController::OnFrame() {
    if (states == AIStates::Nothing) Patrol();
    AIStates s = states;

    if (s == AIStates::Patroling) {
        // A point removed from the scene cannot be reached; the enemy walks on until it sees
        // the player or a pending stop timer sends it elsewhere.
        if (ChosenPatrolPoint &&
            HorizontalDistance(transform().position(), ChosenPatrolPoint->transform().position()) <
                kArriveDistance)
            DoSomething();
    } else if (s == AIStates::Dead) {
        PlayerController::playerState = PlayerStates::IDK;
        return;
    }

    s = states;
    if (seen()) {
        if (s == AIStates::DoingSomething || s == AIStates::Patroling ||
            s == AIStates::LookingLastPlayerPosition) {
            SeenTarget();
            s = states;
        } else if (s == AIStates::Seen) {
            return;
        }
    }

    if (s == AIStates::ChasingPlayer) {
        PlayerController::playerState = PlayerStates::GettingChased;
        // Without a player there is nothing to follow or strike.
        if (GameObject* player = TargetPlayer.get()) {
            const Vec3 at = player->transform().position();
            if (NavAgent* agent = navMeshAgent.get()) agent->SetDestination(at);
            if (HorizontalDistance(transform().position(), at) < AttackRange) Attack();
        }
        // Every unseen frame leaves one more of these pending; each decides on its own.
        if (!seen()) StartSequence("GoToAfterChase", GoToAfterChase());
        s = states;
    }

    if (s == AIStates::LookingLastPlayerPosition &&
        HorizontalDistance(transform().position(), LastPlayerPos) < kArriveDistance) {
        PlayerController::playerState = PlayerStates::IDK;
        Patrol();
    }
}

// Every state change goes through here, so the trace shows each state an enemy played.
void AIController::setState(AIStates next) {
    if (next == states) return;
    states = next;
    Trace& trace = engine().trace();
    if (trace.enabled())
        trace.Emit("ai_state",
                   TracedObject(gameObject(), {{"state", Codec<AIStates>::write(next)}}));
}

void AIController::Patrol() {
    if (states == AIStates::Dead) return;
    // No points at all: the enemy stays in its state (in Nothing it tries again every frame).
    if (patrolPoints.empty()) return;

    const int index = engine().random().Range(0, static_cast<int>(patrolPoints.size()));
    const Ref<PatrolPoint> candidate = patrolPoints[static_cast<std::size_t>(index)];
    // A point removed from the scene is only dropped from the bag, like a held one.
    // An enemy never blocks itself: the point it still holds (it was walking there when a
    // sighting took over, so no stop timer released it) is free to it, and claiming another
    // point lets go of the old one. Otherwise a chase leaves points held for good, and an
    // enemy with one point would stand at its search spot forever. Once a stop timer has let
    // go, ChosenPatrolPoint still names the point, which another enemy may hold by now.
    PatrolPoint* held = holdsChosenPoint_ ? ChosenPatrolPoint.get() : nullptr;
    if (PatrolPoint* point = candidate.get(); point && (!point->isChosen || point == held)) {
        if (held && held != point) held->isChosen = false;
        ChosenPatrolPoint = point;
        point->isChosen = true;
        holdsChosenPoint_ = true;
        if (NavAgent* agent = navMeshAgent.get()) {
            agent->isStopped = false;
            agent->SetDestination(point->transform().position());
            agent->speed = PatrolSpeed;
        }
        setState(AIStates::Patroling);
        if (Animator* a = anim.get()) a->SetTrigger("Walk");
    }

    patrolPoints.erase(std::find(patrolPoints.begin(), patrolPoints.end(), candidate));
    if (patrolPoints.empty())
        patrolPoints.insert(patrolPoints.end(), patrolPointsTemp.begin(), patrolPointsTemp.end());
}

void AIController::DoSomething() {
    if (states == AIStates::Dead) return;
    setState(AIStates::DoingSomething);
    if (NavAgent* agent = navMeshAgent.get()) {
        agent->isStopped = true;
        agent->speed = 0;
    }
    PatrolPoint* point = ChosenPatrolPoint.get();
    if (Animator* a = anim.get(); a && point) a->Play(point->AnimationName);
    StartSequence(
        "RotateToMatchAndPlayAnimation",
        RotateToMatchAndPlayAnimation(&gameObject(), point ? &point->gameObject() : nullptr));
}

Sequence AIController::RotateToMatchAndPlayAnimation(Ref<GameObject> objectToRotate,
                                                     Ref<GameObject> target) {
    const float duration = kTurnSeconds;
    float timer = 0;
    GameObject* turning = objectToRotate.get();
    const Quat start = turning ? turning->transform().rotation() : IdentityQuat();
    // Only the yaw of the point counts: the enemy stays upright.
    const Quat goal = target ? EulerToQuat({0, target->transform().eulerAngles().y, 0}) : start;

    while (timer < duration) {
        timer += engine().time().deltaTime;
        if (GameObject* o = objectToRotate.get())
            o->transform().setRotation(
                glm::slerp(start, goal, std::clamp(timer / duration, 0.0f, 1.0f)));
        co_await NextFrame{};
    }
    if (GameObject* o = objectToRotate.get()) o->transform().setRotation(goal);
    // A point removed meanwhile has no stop time of its own: the enemy moves on at once.
    const float stop = ChosenPatrolPoint ? ChosenPatrolPoint->StopTime : 0;
    StartSequence("FinishDoingSomethingAfter", FinishDoingSomethingAfter(stop));
}

Sequence AIController::FinishDoingSomethingAfter(float seconds) {
    co_await Seconds(seconds);
    // Released before the draw, so the enemy may draw the point it stands at. A point this
    // enemy let go of already (an earlier stop timer) is left to whoever holds it now.
    if (PatrolPoint* point = ChosenPatrolPoint.get(); point && holdsChosenPoint_)
        point->isChosen = false;
    holdsChosenPoint_ = false;
    Patrol();
}

void AIController::SeenTarget() {
    if (states == AIStates::Dead) return;
    if (NavAgent* agent = navMeshAgent.get()) {
        agent->speed = 0;
        agent->isStopped = true;
    }
    if (Animator* a = anim.get()) a->Play("Seen");
    setState(AIStates::Seen);
    say(NoticeSound);
    StartSequence("SeenTimer", SeenTimer());
}

Sequence AIController::SeenTimer() {
    co_await Seconds(SeenAnimationLenght);
    if (states == AIStates::Seen) say(ChaseSound);
    ChasingPlayer();
}

// A one-shot, so it neither cuts nor is cut by whatever else the source plays.
void AIController::say(const std::string& clipName) {
    if (clipName.empty()) return;
    if (AudioSource* voice = gameObject().GetComponent<AudioSource>()) voice->PlayOneShot(clipName);
}

void AIController::ChasingPlayer() {
    if (states == AIStates::Dead) return;
    if (Animator* a = anim.get()) a->Play("Chase");
    if (NavAgent* agent = navMeshAgent.get()) {
        agent->isStopped = false;
        // Without a player the agent keeps its old destination.
        if (TargetPlayer) agent->SetDestination(TargetPlayer->transform().position());
        agent->speed = ChaseSpeed;
    }
    setState(AIStates::ChasingPlayer);
}

void AIController::Attack() {
    if (states == AIStates::Dead) return;
    if (NavAgent* agent = navMeshAgent.get()) {
        agent->speed = 0;
        agent->isStopped = true;
    }
    if (Animator* a = anim.get()) a->Play("Attack");
    setState(AIStates::Attacking);
    StartSequence("AttackTimer", AttackTimer());
}

Sequence AIController::AttackTimer() {
    co_await Seconds(AttackAnimationLenght);
    ChasingPlayer();
}

Sequence AIController::GoToAfterChase() {
    co_await Seconds(kGiveUpSeconds);
    if (!seen() && states != AIStates::LookingLastPlayerPosition) LookingLastPlayerPosition();
}

void AIController::LookingLastPlayerPosition() {
    setState(AIStates::LookingLastPlayerPosition);
    // Without a player the search point stays where it was.
    GameObject* player = TargetPlayer.get();
    if (!player) return;
    LastPlayerPos = player->transform().position();
    // Stopped flag and speed stay as the chase left them.
    if (NavAgent* agent = navMeshAgent.get()) agent->SetDestination(LastPlayerPos);
}

void AIController::Check(CheckReport& report) const {
    // Only frames walk the round and play the states: a guard switched off in the scene stands
    // as a holder of its state (the music reads it) and relies on nothing here.
    if (!enabled) return;
    // Inactive points and points in templates count too: they may be switched on or copied
    // before the guard needs them.
    std::vector<const PatrolPoint*> points;
    for (GameObject* o : ObjectsTagged(scene(), PatrolPointsTag))
        if (const auto* point = o->GetComponent<PatrolPoint>()) points.push_back(point);
    if (PatrolPointsTag.empty())
        report.Add(*this, "PatrolPointsTag", "is empty: the guard never starts its round");
    else if (points.empty())
        report.Add(*this, "PatrolPointsTag",
                   "no PatrolPoint is tagged \"" + PatrolPointsTag +
                       "\": the guard never starts its round");

    // Without an animator the guard plays nothing, which is not a mistake in itself.
    const Animator* a = gameObject().GetComponent<Animator>();
    if (!a) return;
    for (const char* state : {"Seen", "Chase", "Attack"})
        if (!a->FindState(state))
            report.Add(*this, "anim", std::string("the Animator has no state \"") + state + "\"");
    for (const PatrolPoint* point : points)
        if (!a->FindState(point->AnimationName))
            report.Add(*point, "AnimationName",
                       "the Animator of guard \"" + gameObject().path() + "\" has no state \"" +
                           point->AnimationName + "\"");
}
