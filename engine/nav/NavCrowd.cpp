// The crowd that moves the agents: its set-up, putting agents in and taking them out, following
// what game code changed, the crowd steps with arrival, and writing position and heading back
// to each agent's object.
#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

namespace {

// Room made for agents beyond those a scene starts with, before the crowd has to grow.
constexpr int kCrowdHeadroom = 8;

// Obstacle-avoidance sampling for the qualities low, medium, good and high, in the crowd's
// parameter slots 0 to 3: more directions, rings and refinements look farther for a way
// through at a higher cost. Medium is what every agent had before qualities existed.
struct Sampling {
    unsigned char divisions, rings, depth;
};
constexpr Sampling kSampling[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

// Priority 50 keeps the crowd's usual weight 2; the most important agent barely pushes away
// from others and the least important pushes away twice as hard, so it gives way.
float separationWeight(int priority) {
    return 2.0f * static_cast<float>(std::clamp(priority, 0, 99) + 1) / 51.0f;
}

dtCrowdAgentParams agentParams(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = std::max(0.0f, a.speed);
    const int quality = std::clamp(static_cast<int>(a.avoidanceQuality), 0, 4);
    p.collisionQueryRange = a.neighbourRange > 0 ? a.neighbourRange : p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = separationWeight(a.avoidancePriority);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION;
    // The cheap qualities follow their corridor as found: no shortcuts by line of sight along
    // it, no re-searching of its first stretch. Corners are still pulled tight each step, so
    // on open ground the walk looks the same.
    if (quality > static_cast<int>(AvoidanceQuality::Low))
        p.updateFlags |= DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (quality > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::max(0, quality - 1));
    p.queryFilterType = 0;
    return p;
}

bool sameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed && a.collisionQueryRange == b.collisionQueryRange &&
           a.separationWeight == b.separationWeight && a.updateFlags == b.updateFlags &&
           a.obstacleAvoidanceType == b.obstacleAvoidanceType;
}

bool initCrowd(dtCrowd& crowd, int capacity, float agentRadius, dtNavMesh* mesh) {
    if (!crowd.init(capacity, std::max(1.0f, agentRadius), mesh)) return false;
    for (int slot = 0; slot < 4; ++slot) {
        dtObstacleAvoidanceParams avoid = *crowd.getObstacleAvoidanceParams(slot);
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = kSampling[slot].divisions;
        avoid.adaptiveRings = kSampling[slot].rings;
        avoid.adaptiveDepth = kSampling[slot].depth;
        crowd.setObstacleAvoidanceParams(slot, &avoid);
    }
    return true;
}

// Gives a fresh slot everything the crowd keeps for an agent, so that the agent goes on in
// the new crowd exactly as it would have in the old one.
void copyAgentState(const dtCrowdAgent& from, dtCrowdAgent& to) {
    to.state = from.state;
    to.partial = from.partial;
    const dtPathCorridor& path = from.corridor;
    to.corridor.reset(path.getFirstPoly(), path.getPos());
    if (path.getPathCount() > 0)
        to.corridor.setCorridor(path.getTarget(), path.getPath(), path.getPathCount());
    // The boundary is plain numbers (points, distances, polygon refs) behind a copy Detour
    // does not offer.
    std::memcpy(static_cast<void*>(&to.boundary), &from.boundary, sizeof from.boundary);
    to.topologyOptTime = from.topologyOptTime;
    std::copy(std::begin(from.neis), std::end(from.neis), std::begin(to.neis));
    to.nneis = from.nneis;
    to.desiredSpeed = from.desiredSpeed;
    dtVcopy(to.npos, from.npos);
    dtVcopy(to.disp, from.disp);
    dtVcopy(to.dvel, from.dvel);
    dtVcopy(to.nvel, from.nvel);
    dtVcopy(to.vel, from.vel);
    to.params = from.params;
    std::copy(std::begin(from.cornerVerts), std::end(from.cornerVerts), std::begin(to.cornerVerts));
    std::copy(std::begin(from.cornerFlags), std::end(from.cornerFlags), std::begin(to.cornerFlags));
    std::copy(std::begin(from.cornerPolys), std::end(from.cornerPolys), std::begin(to.cornerPolys));
    to.ncorners = from.ncorners;
    to.targetState = from.targetState;
    to.targetRef = from.targetRef;
    dtVcopy(to.targetPos, from.targetPos);
    to.targetPathqRef = DT_PATHQ_INVALID;
    to.targetReplan = from.targetReplan;
    to.targetReplanTime = from.targetReplanTime;
    // A path search in the old crowd's queue is asked again of the new one.
    if (from.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
        to.targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
    // The crowd's own slide over a link keeps its progress where it cannot be copied: the
    // agent is put at the link's far end, where the slide would have ended.
    if (from.state == DT_CROWDAGENT_STATE_OFFMESH) {
        to.state = DT_CROWDAGENT_STATE_WALKING;
        dtVcopy(to.npos, path.getPos());
    }
}

}  // namespace

bool NavWorld::createCrowd(Detour& d) const {
    d.query = dtAllocNavMeshQuery();
    d.crowd = dtAllocCrowd();
    const int agents = static_cast<int>(agents_.size());
    const int capacity = std::min(kMaxAgents, agents + std::max(kCrowdHeadroom, agents / 2));
    return d.query && dtStatusSucceed(d.query->init(d.mesh, 4096)) && d.crowd &&
           initCrowd(*d.crowd, capacity, settings_.agentRadius, d.mesh);
}

int NavWorld::crowdCapacity() const {
    return dt_ && dt_->crowd ? dt_->crowd->getAgentCount() : 0;
}

bool NavWorld::growCrowd(int capacity) {
    dtCrowd* old = dt_->crowd;
    dtCrowd* grown = dtAllocCrowd();
    if (!grown || !initCrowd(*grown, capacity, settings_.agentRadius, dt_->mesh)) {
        dtFreeCrowd(grown);
        return false;
    }
    // In the order of their old slots: the crowd goes through its agents in slot order, and
    // meeting them in the same order keeps every step the same.
    std::vector<AgentRecord*> moving;
    for (auto& r : agents_)
        if (r->inCrowd()) moving.push_back(r.get());
    std::sort(moving.begin(), moving.end(), [](const AgentRecord* a, const AgentRecord* b) {
        return a->crowdIndex < b->crowdIndex;
    });
    for (AgentRecord* r : moving) {
        const dtCrowdAgent* from = old->getAgent(r->crowdIndex);
        const int idx = grown->addAgent(from->npos, &from->params);
        copyAgentState(*from, *grown->getEditableAgent(idx));
        r->crowdIndex = idx;
    }
    dt_->crowd = grown;
    dtFreeCrowd(old);
    return true;
}

void NavWorld::placeAll() {
    for (auto& r : agents_)
        if (r->agent.activeAndEnabled() && !r->inCrowd())
            place(*r, r->agent.transform().position());
}

bool NavWorld::place(AgentRecord& r, Vec3 near) {
    if (!hasMesh()) return false;
    NavAgent& a = r.agent;
    Vec3 pt;
    if (!nearestPoint(near, kSearchExtents, pt, nullptr)) {
        r.placeFailed = true;
        if (!r.warnedOffMesh) {
            r.warnedOffMesh = true;
            Log::Content("navigation: agent \"" + a.gameObject().path() +
                         "\" is not near the navigation mesh; it stays where it is");
        }
        return false;
    }
    const dtCrowdAgentParams p = agentParams(a);
    int idx = dt_->crowd->addAgent(&pt.x, &p);
    const int capacity = crowdCapacity();
    if (idx < 0 && capacity < kMaxAgents && growCrowd(std::min(kMaxAgents, capacity * 2)))
        idx = dt_->crowd->addAgent(&pt.x, &p);
    if (idx < 0) {
        r.placeFailed = true;
        if (!r.warnedOffMesh) {
            r.warnedOffMesh = true;
            Log::Error("navigation: the crowd is full; agent \"" + a.gameObject().path() +
                       "\" stays where it is");
        }
        return false;
    }
    r.crowdIndex = idx;
    r.placeFailed = false;
    r.lastParams = p;
    r.lastStopped = a.isStopped;
    r.requested = false;
    a.transform().setPosition(onGround(pt));
    r.lastWritten = a.transform().position();
    if (r.wantsPath && !a.isStopped) request(r);
    return true;
}

void NavWorld::unplace(AgentRecord& r) {
    if (r.inCrowd() && dt_ && dt_->crowd) dt_->crowd->removeAgent(r.crowdIndex);
    r.crowdIndex = -1;
    r.requested = false;
    r.link.active = false;
    r.link.path.clear();
    r.link.velocity = Vec3(0);
}

bool NavWorld::placeAgain(AgentRecord& r, Vec3 near) {
    unplace(r);
    return place(r, near);
}

bool NavWorld::request(AgentRecord& r) {
    if (!r.inCrowd()) return false;
    Vec3 pt;
    std::uint64_t ref = 0;
    if (!nearestPoint(r.agent.destination, kSearchExtents, pt, &ref)) {
        dt_->crowd->resetMoveTarget(r.crowdIndex);
        r.requested = false;
        r.wantsPath = false;
        return false;
    }
    r.requested = dt_->crowd->requestMoveTarget(r.crowdIndex, static_cast<dtPolyRef>(ref), &pt.x);
    return r.requested;
}

void NavWorld::resetTarget(AgentRecord& r) {
    if (r.inCrowd() && hasMesh()) dt_->crowd->resetMoveTarget(r.crowdIndex);
    r.requested = false;
}

void NavWorld::syncParams(AgentRecord& r) {
    const dtCrowdAgentParams p = agentParams(r.agent);
    if (sameParams(p, r.lastParams)) return;
    r.lastParams = p;
    dt_->crowd->updateAgentParameters(r.crowdIndex, &p);
}

void NavWorld::followGameChanges(AgentRecord& r) {
    NavAgent& a = r.agent;
    // The enabled flag may have been set without SetEnabled.
    const bool placed = r.placed();
    if (placed && !a.activeAndEnabled()) unplace(r);
    if (!placed && a.activeAndEnabled() && !r.placeFailed) place(r, a.transform().position());
    if (!r.placed()) return;
    if (r.inCrowd() && glm::distance(a.transform().position(), r.lastWritten) > nav::kMovedByGame &&
        !placeAgain(r, a.transform().position()))
        return;
    if (a.destination != r.lastDestination) setDestination(r, a.destination);
    if (!r.inCrowd()) return;
    syncParams(r);
    if (a.isStopped == r.lastStopped) return;
    r.lastStopped = a.isStopped;
    if (a.isStopped) {
        dtCrowd& crowd = *dt_->crowd;
        crowd.resetMoveTarget(r.crowdIndex);
        r.requested = false;
        dtCrowdAgent* ca = crowd.getEditableAgent(r.crowdIndex);
        dtVset(ca->vel, 0, 0, 0);
        dtVset(ca->nvel, 0, 0, 0);
        dtVset(ca->dvel, 0, 0, 0);
    } else if (r.wantsPath) {
        request(r);
    }
}

// An agent with nowhere to go and standing still has no velocity to choose: sampling ways
// around its neighbours would pick standing still again, so it skips the sampling (the costliest
// part of a crowd step where most of a level's characters idle), and it looks for neighbours
// only as far as one could touch it in this step (`reach`) instead of its whole neighbour range:
// the crowd steers and separates only agents with somewhere to go, so all a standing agent does
// with its neighbours is step out of the way of one that walks into it. Both come back with its
// next destination.
void NavWorld::trimIdleAgent(AgentRecord& r, float reach) {
    dtCrowdAgent* ca = dt_->crowd->getEditableAgent(r.crowdIndex);
    if (!ca) return;
    const bool idle = ca->targetState == DT_CROWDAGENT_TARGET_NONE && dtVlenSqr(ca->vel) == 0.0f;
    const unsigned char wanted = r.lastParams.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE;
    ca->params.updateFlags = static_cast<unsigned char>(
        idle ? ca->params.updateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE
             : (ca->params.updateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE) | wanted);
    ca->params.collisionQueryRange =
        idle ? std::min(r.lastParams.collisionQueryRange, ca->params.radius + reach)
             : r.lastParams.collisionQueryRange;
}

void NavWorld::step(float dt) {
    // How close another agent can come to touching a standing one within this step: its radius
    // plus the way it can cover, for the widest and fastest agent in the crowd.
    float widest = 0, fastest = 0;
    for (auto& r : agents_) {
        if (!r->inCrowd()) continue;
        widest = std::max(widest, r->lastParams.radius);
        fastest = std::max(fastest, r->lastParams.maxSpeed);
    }
    const float reach = widest + 2 * fastest * dt;
    for (auto& r : agents_) {
        if (!r->inCrowd()) continue;
        beginLink(*r);
        trimIdleAgent(*r, reach);
    }
    dt_->crowd->update(dt, nullptr);
    // Index loop: finishing a crossing does not change the list, but keeps this safe if it did.
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        AgentRecord& r = *agents_[i];
        if (r.link.active) {
            advanceLink(r, dt);
            continue;
        }
        if (!r.inCrowd() || !r.requested) continue;
        // Not held across the loop: an agent back from a link may have made the crowd grow.
        dtCrowd& crowd = *dt_->crowd;
        const dtCrowdAgent* ca = crowd.getAgent(r.crowdIndex);
        if (ca->state != DT_CROWDAGENT_STATE_WALKING) continue;
        if (ca->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        const bool endInSight =
            ca->ncorners == 0 || (ca->cornerFlags[ca->ncorners - 1] & DT_STRAIGHTPATH_END);
        const float arrive = std::max(r.agent.stoppingDistance, nav::kArriveDistance);
        if (endInSight && remainingDistance(r) <= arrive) {
            crowd.resetMoveTarget(r.crowdIndex);
            r.requested = false;
            r.wantsPath = false;
        }
    }
}

void NavWorld::writeTransform(AgentRecord& r, float dt) {
    NavAgent& a = r.agent;
    Vec3 pos, vel;
    bool settling = false;
    if (r.link.active) {
        pos = r.link.position;
        vel = r.link.velocity;
    } else if (r.inCrowd()) {
        const dtCrowdAgent* ca = dt_->crowd->getAgent(r.crowdIndex);
        pos = onGround(nav::ToVec(ca->npos));
        vel = nav::ToVec(ca->vel);
        // The last few centimetres of an arrival wander sideways; turning to them would twitch.
        const int n = ca->ncorners;
        settling = !r.requested || (n > 0 && (ca->cornerFlags[n - 1] & DT_STRAIGHTPATH_END) &&
                                    dtVdist2D(ca->npos, &ca->cornerVerts[(n - 1) * 3]) < a.radius);
    } else {
        return;
    }
    Transform& t = a.transform();
    if (pos != r.lastWritten) {
        t.setPosition(pos);
        r.lastWritten = t.position();
    }
    // Turn about the vertical axis only, toward the motion, no faster than angularSpeed.
    const float flat = std::hypot(vel.x, vel.z);
    if (settling || flat < 0.05f || dt <= 0 || a.angularSpeed <= 0) return;
    const Vec3 fwd = t.forward();
    const float have = std::atan2(fwd.x, fwd.z);
    const float want = std::atan2(vel.x, vel.z);
    float turn = std::remainder(want - have, 2.0f * glm::pi<float>());
    const float most = glm::radians(a.angularSpeed) * dt;
    turn = std::clamp(turn, -most, most);
    if (std::abs(turn) < 1e-6f) return;
    t.setRotation(glm::angleAxis(turn, kUp) * t.rotation());
}

}  // namespace hf
