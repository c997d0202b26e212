// The world's side of each agent: the record it keeps from attach to detach, the agent's
// operations (a destination, a reset, a warp) and what the agent reads back.
#include <algorithm>

#include "engine/nav/NavAgent.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

// Keeps one record per attached agent, owned by agents_ and found by the agent's address in
// records_. Operations set wantsPath, the wish for a path, while requested tells whether the crowd
// has been asked for one. Read-outs look first at an active link crossing, which the record itself
// tracks, and otherwise at the Detour crowd agent. The constructor copies the agent's destination
// and stop flag, so a new record starts with no difference from its agent.
NavWorld::AgentRecord::AgentRecord(NavAgent& a)
    : agent(a), lastDestination(a.destination), lastStopped(a.isStopped) {}

// Gives two nulls without a world, and the world with a null record for an agent that is not
// attached.
std::pair<NavWorld*, NavWorld::AgentRecord*> NavWorld::Lookup(const NavAgent& agent) {
    NavWorld* w = agent.scene().FindSystem<NavWorld>();
    if (!w) return {nullptr, nullptr};
    const auto it = w->records_.find(&agent);
    return {w, it == w->records_.end() ? nullptr : it->second};
}

// Attaching twice is harmless. The map holds raw pointers, which stay valid when agents_ grows
// because each record is allocated on its own.
void NavWorld::attach(NavAgent& agent) {
    if (records_.contains(&agent)) return;
    agents_.push_back(std::make_unique<AgentRecord>(agent));
    records_[&agent] = agents_.back().get();
}

void NavWorld::detach(NavAgent& agent) {
    const auto it = records_.find(&agent);
    if (it == records_.end()) return;
    AgentRecord* r = it->second;
    // The record must leave the mesh while it still exists; the map entry goes next, and the erase
    // from agents_ finally destroys it.
    unplace(*r);
    records_.erase(it);
    std::erase_if(agents_, [r](const std::unique_ptr<AgentRecord>& p) { return p.get() == r; });
}

void NavWorld::activeChanged(NavAgent& agent) {
    const auto it = records_.find(&agent);
    if (it == records_.end()) return;
    AgentRecord& r = *it->second;
    // Any change of the active state forgets an earlier failure to place the agent.
    r.placeFailed = false;
    if (!agent.activeAndEnabled()) {
        unplace(r);
        return;
    }
    if (!r.placed() && hasMesh()) place(r, agent.transform().position());
}

bool NavWorld::setDestination(AgentRecord& r, Vec3 target) {
    r.agent.destination = target;
    // Set to the same value as the field, so that comparing the two shows no change left to
    // handle.
    r.lastDestination = target;
    r.wantsPath = true;
    // Waiting for the scene's first bake: the request is made when the agent is placed.
    if (!built_) return true;
    // No request goes out for an agent that is stopped or outside the crowd. Only the target's
    // nearness to the mesh is tested: if it passes, wantsPath stays set for a later request,
    // otherwise it is cleared, though the destination keeps the new value.
    if (!r.inCrowd() || r.agent.isStopped) {
        Vec3 unused;
        const bool near = r.placed() && nearestPoint(target, kSearchExtents, unused, nullptr);
        if (!near) r.wantsPath = false;
        return near;
    }
    return request(r);
}

void NavWorld::resetPath(AgentRecord& r) {
    r.wantsPath = false;
    r.requested = false;
    if (r.inCrowd()) resetTarget(r);
}

bool NavWorld::warp(AgentRecord& r, Vec3 position) {
    // The search below needs a mesh, so it is built first if necessary.
    ensureBuilt();
    Vec3 pt;
    if (!nearestPoint(position, kSearchExtents, pt, nullptr)) return false;
    // An inactive agent has no place in the crowd to renew, so only its object is moved.
    if (!r.agent.activeAndEnabled()) {
        r.agent.transform().setPosition(onGround(pt));
        return true;
    }
    return placeAgain(r, pt);
}

float NavWorld::remainingDistance(const AgentRecord& r) const {
    const AgentRecord::Crossing& c = r.link;
    if (c.active) {
        float d = 0;
        Vec3 prev = c.position;
        // For points in a line with the agent at 0, path points left at 2 and 5 and the
        // destination at 9, the loop gives 2 + 3 and the last leg adds 4, in all 9.
        for (std::size_t i = c.next; i < c.path.size(); ++i) {
            d += glm::distance(prev, c.path[i]);
            prev = c.path[i];
        }
        // The rest of the way is unknown until the agent is back on the mesh.
        return d + glm::distance(prev, r.agent.destination);
    }
    if (!r.inCrowd() || !r.requested || !hasMesh()) return 0;
    const dtCrowdAgent* ca = dt_->crowd->getAgent(r.crowdIndex);
    const Vec3 pos = nav::ToVec(ca->npos);
    // No corners are known while the request runs, so this is the straight line and may grow once
    // the path arrives.
    if (nav::PathRequestLive(ca->targetState)) return glm::distance(pos, nav::ToVec(ca->targetPos));
    if (ca->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
    float d = 0;
    Vec3 prev = pos;
    for (int i = 0; i < ca->ncorners; ++i) {
        const Vec3 corner = nav::ToVec(&ca->cornerVerts[i * 3]);
        d += glm::distance(prev, corner);
        prev = corner;
    }
    // The crowd keeps only the next few corners. If the last one is not the path's end, a straight
    // line covers the rest, so the result can be shorter than the real way.
    const bool reachesEnd =
        ca->ncorners > 0 && (ca->cornerFlags[ca->ncorners - 1] & DT_STRAIGHTPATH_END);
    if (!reachesEnd) d += glm::distance(prev, nav::ToVec(ca->corridor.getTarget()));
    return d;
}

Vec3 NavWorld::velocity(const AgentRecord& r) const {
    if (r.link.active) return r.link.velocity;
    if (!r.inCrowd() || !hasMesh()) return Vec3(0);
    return nav::ToVec(dt_->crowd->getAgent(r.crowdIndex)->vel);
}

bool NavWorld::hasPath(const AgentRecord& r) const {
    if (r.link.active) return r.wantsPath;
    if (!r.inCrowd() || !r.wantsPath) return false;
    // Stopped, or resumed and asking again in the next frame.
    if (!r.requested) return true;
    // A request still being worked on counts as a path; only a failed one does not.
    return dt_->crowd->getAgent(r.crowdIndex)->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavWorld::onLink(const AgentRecord& r) const {
    if (r.link.active) return true;
    return r.inCrowd() && hasMesh() &&
           dt_->crowd->getAgent(r.crowdIndex)->state == DT_CROWDAGENT_STATE_OFFMESH;
}

bool NavWorld::pathPending(const AgentRecord& r) const {
    if (!r.inCrowd() || !r.requested) return false;
    return nav::PathRequestLive(dt_->crowd->getAgent(r.crowdIndex)->targetState);
}

}  // namespace hf
