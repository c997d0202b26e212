// Navigation agents: the component side; the crowd work is in NavWorld.
#include "engine/nav/NavAgent.h"

#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace hf {

HF_DEFINE_COMPONENT(NavAgent, ::hf::Component)

void NavAgent::Describe(TypeBuilder<NavAgent>& t) {
    t.HF_FIELD(speed, {0, 1000});
    t.HF_FIELD(angularSpeed, {0, 100000});
    t.HF_FIELD(acceleration, {0, 10000});
    t.HF_FIELD(stoppingDistance, {0, 1000});
    t.HF_FIELD(radius, {0.01, 100});
    t.HF_FIELD(height, {0.01, 100});
    t.HF_FIELD(destination);
    t.HF_FIELD(isStopped);
    t.Op("MoveTo", &NavAgent::moveTo);
    t.Op("Stop", [](NavAgent& a) { a.isStopped = true; });
    t.Op("Resume", [](NavAgent& a) { a.isStopped = false; });
    t.HF_OP(ResetPath);
}

void NavAgent::EngineAttach() {
    world_ = &scene().System<NavWorld>();
    world_->attach(*this);
}

void NavAgent::EngineDetach() {
    if (world_) world_->detach(*this);
    world_ = nullptr;
}

void NavAgent::EngineActiveChanged() {
    if (world_) world_->activeChanged(*this);
}

bool NavAgent::SetDestination(Vec3 target) {
    destination = target;
    lastDestination_ = target;
    wantsPath_ = true;
    if (!world_) return false;
    // Waiting for the scene's first bake: the request is made when the agent is placed.
    if (!world_->built_) return true;
    if (crowdIndex_ < 0 || isStopped) {
        Vec3 unused;
        const bool near = (crowdIndex_ >= 0 || onLink_) &&
                          world_->nearestPoint(target, NavWorld::kSearchExtents, unused, nullptr);
        if (!near) wantsPath_ = false;
        return near;
    }
    return world_->request(*this);
}

void NavAgent::moveTo(GameObject* target) {
    if (!target) return;
    SetDestination(target->transform().position());
}

void NavAgent::ResetPath() {
    wantsPath_ = false;
    requested_ = false;
    if (world_ && crowdIndex_ >= 0) world_->resetTarget(*this);
}

bool NavAgent::Warp(Vec3 position) {
    if (!world_) return false;
    world_->ensureBuilt();
    Vec3 pt;
    if (!world_->nearestPoint(position, NavWorld::kSearchExtents, pt, nullptr)) return false;
    if (!activeAndEnabled()) {
        transform().setPosition(pt);
        return true;
    }
    const bool wanted = wantsPath_;
    world_->unplace(*this);
    wantsPath_ = wanted;
    return world_->place(*this, pt);
}

bool NavAgent::isOnNavMesh() const {
    return crowdIndex_ >= 0 || onLink_;
}
bool NavAgent::hasPath() const {
    return world_ && world_->hasPath(*this);
}
bool NavAgent::isOnOffMeshLink() const {
    return world_ && world_->onLink(*this);
}
bool NavAgent::pathPending() const {
    return world_ && world_->pathPending(*this);
}
float NavAgent::remainingDistance() const {
    return world_ ? world_->remainingDistance(*this) : 0;
}
Vec3 NavAgent::velocity() const {
    return world_ ? world_->velocity(*this) : Vec3(0);
}

}  // namespace hf
