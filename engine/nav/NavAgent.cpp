// Navigation agents: the component side. The world keeps each agent's record and does the work;
// the agent forwards its hooks, operations and read-outs to it.
#include "engine/nav/NavAgent.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

// Passes everything to the scene's NavWorld: the hooks enter, remove and update the agent's record
// there, and the operations and read-outs find that record through NavWorld::Lookup. When there is
// no world or no record, they answer false, zero or do nothing. The fields in Describe are plain
// data, so writing one calls nothing by itself.
HF_DEFINE_COMPONENT(NavAgent, ::hf::Component)

const std::vector<std::pair<AvoidanceQuality, const char*>>& EnumNames<AvoidanceQuality>::names() {
    // Built once on the first call, so the returned reference stays valid afterwards. The Doc text
    // of avoidanceQuality repeats these names and has to be kept in step.
    static const std::vector<std::pair<AvoidanceQuality, const char*>> n = {
        {AvoidanceQuality::None, "none"},
        {AvoidanceQuality::Low, "low"},
        {AvoidanceQuality::Medium, "medium"},
        {AvoidanceQuality::Good, "good"},
        {AvoidanceQuality::High, "high"}};
    return n;
}

void NavAgent::Describe(TypeBuilder<NavAgent>& t) {
    t.HF_FIELD(speed, {0, 1000}).Doc("walking pace, metres per second");
    t.HF_FIELD(angularSpeed, {0, 100000})
        .Doc("how fast the object turns toward its motion, degrees per second");
    t.HF_FIELD(acceleration, {0, 10000}).Doc("how fast it gains speed, metres per second squared");
    t.HF_FIELD(stoppingDistance, {0, 1000}).Doc("arrives this far from the destination, metres");
    t.HF_FIELD(radius, {0.01, 100}).Doc("space kept clear of other agents, metres");
    t.HF_FIELD(height, {0.01, 100}).Doc("the agent's height, metres");
    t.HF_FIELD(destination).Doc("where the agent walks to");
    t.HF_FIELD(isStopped).Doc("holds its place, keeping the destination for when it resumes");
    t.HF_FIELD(avoidanceQuality)
        .Doc("how carefully it steers around other agents: none, low, medium, good or high");
    t.HF_FIELD(avoidancePriority, {0, 99})
        .Doc("0 is the most important: the less important of two agents gives way more");
    // Zero must stay in range because it selects the default: with a radius of 0.4 that is 12 *
    // 0.4 = 4.8 metres.
    t.HF_FIELD(neighbourRange, {0, 100})
        .Doc("how far it looks for other agents to steer around, metres; 0 is 12 radii");
    t.Op("MoveTo", &NavAgent::moveTo).Doc("walks to the given object's position");
    // Stop and Resume only flip the flag. The destination is left alone, which is why Resume needs
    // no argument.
    t.Op("Stop", [](NavAgent& a) { a.isStopped = true; }).Doc("holds the agent where it is");
    t.Op("Resume", [](NavAgent& a) { a.isStopped = false; }).Doc("walks on toward the destination");
    t.HF_OP(ResetPath).Doc("forgets the destination and stands");
}

void NavAgent::EngineAttach() {
    scene().System<NavWorld>().attach(*this);
}

void NavAgent::EngineDetach() {
    // FindSystem can return null, so the world is tested here, unlike in EngineAttach.
    if (NavWorld* w = scene().FindSystem<NavWorld>()) w->detach(*this);
}

void NavAgent::EngineActiveChanged() {
    if (NavWorld* w = scene().FindSystem<NavWorld>()) w->activeChanged(*this);
}

// The field is written before the lookup, so it changes even when the result is false. A non-null
// r implies a non-null w, because Lookup returns a record only together with its world; the
// methods below rely on this too.
bool NavAgent::SetDestination(Vec3 target) {
    destination = target;
    auto [w, r] = NavWorld::Lookup(*this);
    return r && w->setDestination(*r, target);
}

// The position is read once: if the target moves later, the agent still walks to the old place. A
// null target leaves the current destination in force.
void NavAgent::moveTo(GameObject* target) {
    if (!target) return;
    SetDestination(target->transform().position());
}

// The destination field keeps its value; only the world's wish for a path is dropped.
void NavAgent::ResetPath() {
    if (auto [w, r] = NavWorld::Lookup(*this); r) w->resetPath(*r);
}

bool NavAgent::Warp(Vec3 position) {
    auto [w, r] = NavWorld::Lookup(*this);
    return r && w->warp(*r, position);
}

bool NavAgent::isOnNavMesh() const {
    auto [w, r] = NavWorld::Lookup(*this);
    return r && r->placed();
}
bool NavAgent::hasPath() const {
    auto [w, r] = NavWorld::Lookup(*this);
    return r && w->hasPath(*r);
}
bool NavAgent::isOnOffMeshLink() const {
    auto [w, r] = NavWorld::Lookup(*this);
    return r && w->onLink(*r);
}
bool NavAgent::pathPending() const {
    auto [w, r] = NavWorld::Lookup(*this);
    return r && w->pathPending(*r);
}
// Zero is also the answer without a record or a path, so it does not prove arrival; hasPath tells
// the cases apart.
float NavAgent::remainingDistance() const {
    auto [w, r] = NavWorld::Lookup(*this);
    return r ? w->remainingDistance(*r) : 0;
}
Vec3 NavAgent::velocity() const {
    auto [w, r] = NavWorld::Lookup(*this);
    return r ? w->velocity(*r) : Vec3(0);
}

}  // namespace hf
