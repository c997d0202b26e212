// The crowd that moves the agents: its set-up, putting agents in and taking them out, following
// what game code changed, the crowd steps with arrival, and writing position and heading back
// to each agent's object.
#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

namespace {

dtCrowdAgentParams agentParams(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = std::max(0.0f, a.speed);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

}  // namespace

bool NavWorld::createCrowd(Detour& d) const {
    d.query = dtAllocNavMeshQuery();
    d.crowd = dtAllocCrowd();
    if (!d.query || !dtStatusSucceed(d.query->init(d.mesh, 4096)) || !d.crowd ||
        !d.crowd->init(kMaxAgents, std::max(1.0f, settings_.agentRadius), d.mesh))
        return false;
    dtObstacleAvoidanceParams avoid = *d.crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    d.crowd->setObstacleAvoidanceParams(0, &avoid);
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
    const int idx = dt_->crowd->addAgent(&pt.x, &p);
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
    r.lastSpeed = a.speed;
    r.lastAcceleration = a.acceleration;
    r.lastRadius = a.radius;
    r.lastHeight = a.height;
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
    const NavAgent& a = r.agent;
    if (a.speed == r.lastSpeed && a.acceleration == r.lastAcceleration &&
        a.radius == r.lastRadius && a.height == r.lastHeight)
        return;
    r.lastSpeed = a.speed;
    r.lastAcceleration = a.acceleration;
    r.lastRadius = a.radius;
    r.lastHeight = a.height;
    const dtCrowdAgentParams p = agentParams(a);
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

void NavWorld::step(float dt) {
    dtCrowd& crowd = *dt_->crowd;
    for (auto& r : agents_)
        if (r->inCrowd()) beginLink(*r);
    crowd.update(dt, nullptr);
    // Index loop: finishing a crossing does not change the list, but keeps this safe if it did.
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        AgentRecord& r = *agents_[i];
        if (r.link.active) {
            advanceLink(r, dt);
            continue;
        }
        if (!r.inCrowd() || !r.requested) continue;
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
