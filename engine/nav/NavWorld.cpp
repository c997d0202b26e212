// The scene's navigation: gathering the bake input, the cache, Detour's mesh, query and crowd,
// and the crossing of navigation links (the crowd only reports that an agent reached one).
#include "engine/nav/NavWorld.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavLink.h"
#include "engine/nav/NavSettings.h"
#include "engine/physics/Collider.h"

namespace hf {

std::string NavWorld::cacheDir;
int NavWorld::bakeCount = 0;
const Vec3 NavWorld::kSearchExtents{2, 4, 2};

namespace {

// Closer than this to its destination an agent has arrived (with no stopping distance).
constexpr float kArriveDistance = 0.05f;
// Longest crowd step; a long frame is cut into several so agents do not overshoot corners.
constexpr float kMaxCrowdStep = 0.05f;
constexpr int kMaxCrowdSteps = 8;
// An object moved by more than this since the agent placed it was moved by game code.
constexpr float kMovedByGame = 1e-3f;

Random* gRandom = nullptr;
float randomUnit() {
    const float v = gRandom ? gRandom->Range(0.0f, 1.0f) : 0.5f;
    return std::min(v, 0.99999f);
}

Vec3 toVec(const float* p) {
    return {p[0], p[1], p[2]};
}

// Active and enabled, judged from the flags alone: while a scene loads, the bake runs before
// any object is marked active in the hierarchy.
bool willBeActive(const Component& c) {
    if (!c.enabled) return false;
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        if (!o->activeSelf() || o->isTemplate() || o->removed()) return false;
    return true;
}

bool pathRequestLive(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

struct NavWorld::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    ~Detour() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    const dtMeshHeader* header() const {
        const dtMeshTile* t = mesh ? static_cast<const dtNavMesh*>(mesh)->getTile(0) : nullptr;
        return t ? t->header : nullptr;
    }
};

NavWorld::NavWorld(Scene& scene) : scene_(scene) {}

NavWorld::~NavWorld() {
    for (NavAgent* a : agents_) {
        a->world_ = nullptr;
        a->crowdIndex_ = -1;
        a->onLink_ = false;
    }
}

std::string NavWorld::ResolvedCacheDir() {
    if (!cacheDir.empty()) return cacheDir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::string(xdg) + "/hushfall/navmesh";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/hushfall/navmesh";
    return {};
}

void NavWorld::SceneLoaded() {
    Rebuild();
}

void NavWorld::ensureBuilt() {
    if (!built_) Rebuild();
}

bool NavWorld::hasMesh() const {
    return dt_ && dt_->mesh;
}

int NavWorld::polygonCount() const {
    const dtMeshHeader* h = dt_ ? dt_->header() : nullptr;
    return h ? h->polyCount - h->offMeshConCount : 0;
}

int NavWorld::linkCount() const {
    const dtMeshHeader* h = dt_ ? dt_->header() : nullptr;
    return h ? h->offMeshConCount : 0;
}

void NavWorld::clearMesh() {
    for (NavAgent* a : agents_) unplace(*a);
    dt_.reset();
    fromCache_ = false;
}

void NavWorld::Rebuild() {
    clearMesh();
    built_ = true;
    Trace& trace = scene_.engine().trace();

    NavBakeInput input;
    bool haveSettings = false;
    for (Component* c : scene_.components()) {
        if (!c->alive() || !willBeActive(*c)) continue;
        if (auto* ns = dynamic_cast<NavSettings*>(c)) {
            if (!haveSettings) input.settings = ns->values();
            haveSettings = true;
        } else if (auto* col = dynamic_cast<Collider*>(c)) {
            if (!col->isTrigger && col->isStatic())
                col->AppendTriangles(input.vertices, input.indices);
        } else if (auto* link = dynamic_cast<NavLink*>(c)) {
            input.links.push_back(
                {link->worldStart(), link->worldEnd(), link->width * 0.5f, link->bidirectional});
        }
    }
    settings_ = input.settings;
    hash_ = HashNavInput(input);

    auto missing = [&](const std::string& reason) {
        dt_.reset();
        Log::Error("navigation: scene \"" + scene_.name() + "\" has no navigation mesh (" + reason +
                   "); its agents stay where they are");
        if (trace.enabled())
            trace.Emit("navmesh_missing",
                       {{"scene", scene_.name()}, {"polys", 0}, {"reason", reason}});
    };
    if (input.vertices.empty()) {
        missing("no static colliders to walk on");
        return;
    }

    const std::string dir = ResolvedCacheDir();
    NavTileData tile = ReadNavCache(dir, hash_);
    fromCache_ = !tile.empty();
    auto d = std::make_unique<Detour>();
    // Two rounds: a cached tile Detour refuses is baked afresh.
    for (int round = 0; round < 2 && !d->mesh; ++round) {
        if (tile.empty()) {
            fromCache_ = false;
            ++bakeCount;
            std::string error;
            tile = BakeNavTile(input, error);
            if (tile.empty()) {
                missing(error);
                return;
            }
            if (!WriteNavCache(dir, hash_, tile) && !dir.empty())
                Log::Info("navigation: could not write the mesh cache in " + dir);
        }
        dtNavMesh* mesh = dtAllocNavMesh();
        if (mesh && dtStatusSucceed(mesh->init(tile.data(), tile.size(), DT_TILE_FREE_DATA))) {
            tile.release();
            d->mesh = mesh;
        } else {
            dtFreeNavMesh(mesh);
            tile = NavTileData{};
        }
    }
    if (!d->mesh) {
        missing("the baked tile could not be loaded");
        return;
    }

    d->query = dtAllocNavMeshQuery();
    d->crowd = dtAllocCrowd();
    if (!d->query || !dtStatusSucceed(d->query->init(d->mesh, 4096)) || !d->crowd ||
        !d->crowd->init(kMaxAgents, std::max(1.0f, settings_.agentRadius), d->mesh)) {
        missing("out of memory for the crowd");
        return;
    }
    dtObstacleAvoidanceParams avoid = *d->crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    d->crowd->setObstacleAvoidanceParams(0, &avoid);
    dt_ = std::move(d);

    if (trace.enabled())
        trace.Emit(fromCache_ ? "navmesh_cached" : "navmesh_baked", {{"scene", scene_.name()},
                                                                     {"hash", HashHex(hash_)},
                                                                     {"polys", polygonCount()},
                                                                     {"links", linkCount()}});
    placeAll();
}

// ---- Agents ---------------------------------------------------------------------------------

void NavWorld::attach(NavAgent& agent) {
    agents_.push_back(&agent);
    agent.lastDestination_ = agent.destination;
    agent.lastStopped_ = agent.isStopped;
}

void NavWorld::detach(NavAgent& agent) {
    unplace(agent);
    std::erase(agents_, &agent);
}

void NavWorld::activeChanged(NavAgent& agent) {
    agent.placeFailed_ = false;
    if (!agent.activeAndEnabled()) {
        unplace(agent);
        return;
    }
    const bool placed = agent.crowdIndex_ >= 0 || agent.onLink_;
    if (!placed && hasMesh()) place(agent, agent.transform().position());
}

void NavWorld::placeAll() {
    for (NavAgent* a : agents_)
        if (a->activeAndEnabled() && a->crowdIndex_ < 0) place(*a, a->transform().position());
}

static dtCrowdAgentParams agentParams(NavAgent& a) {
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
    p.userData = &a;
    return p;
}

bool NavWorld::nearestPoint(Vec3 around, Vec3 ext, Vec3& found, std::uint64_t* ref) const {
    if (!hasMesh()) return false;
    dtPolyRef r = 0;
    float pt[3];
    if (!dtStatusSucceed(dt_->query->findNearestPoly(&around.x, &ext.x, &dt_->filter, &r, pt)) ||
        !r)
        return false;
    found = toVec(pt);
    if (ref) *ref = r;
    return true;
}

bool NavWorld::place(NavAgent& agent, Vec3 near) {
    if (!hasMesh()) return false;
    Vec3 pt;
    if (!nearestPoint(near, kSearchExtents, pt, nullptr)) {
        agent.placeFailed_ = true;
        if (!agent.warnedOffMesh_) {
            agent.warnedOffMesh_ = true;
            Log::Error("navigation: agent \"" + agent.gameObject().path() +
                       "\" is not near the navigation mesh; it stays where it is");
        }
        return false;
    }
    const dtCrowdAgentParams p = agentParams(agent);
    const int idx = dt_->crowd->addAgent(&pt.x, &p);
    if (idx < 0) {
        agent.placeFailed_ = true;
        if (!agent.warnedOffMesh_) {
            agent.warnedOffMesh_ = true;
            Log::Error("navigation: the crowd is full; agent \"" + agent.gameObject().path() +
                       "\" stays where it is");
        }
        return false;
    }
    agent.crowdIndex_ = idx;
    agent.placeFailed_ = false;
    agent.lastSpeed_ = agent.speed;
    agent.lastAcceleration_ = agent.acceleration;
    agent.lastRadius_ = agent.radius;
    agent.lastHeight_ = agent.height;
    agent.lastStopped_ = agent.isStopped;
    agent.requested_ = false;
    agent.transform().setPosition(pt);
    agent.lastWritten_ = agent.transform().position();
    if (agent.wantsPath_ && !agent.isStopped) request(agent);
    return true;
}

void NavWorld::unplace(NavAgent& agent) {
    if (agent.crowdIndex_ >= 0 && dt_ && dt_->crowd) dt_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.requested_ = false;
    agent.onLink_ = false;
    agent.linkPath_.clear();
    agent.linkVelocity_ = Vec3(0);
}

bool NavWorld::request(NavAgent& agent) {
    if (agent.crowdIndex_ < 0) return false;
    Vec3 pt;
    std::uint64_t ref = 0;
    if (!nearestPoint(agent.destination, kSearchExtents, pt, &ref)) {
        dt_->crowd->resetMoveTarget(agent.crowdIndex_);
        agent.requested_ = false;
        agent.wantsPath_ = false;
        return false;
    }
    agent.requested_ =
        dt_->crowd->requestMoveTarget(agent.crowdIndex_, static_cast<dtPolyRef>(ref), &pt.x);
    return agent.requested_;
}

void NavWorld::resetTarget(NavAgent& agent) {
    if (agent.crowdIndex_ >= 0 && hasMesh()) dt_->crowd->resetMoveTarget(agent.crowdIndex_);
    agent.requested_ = false;
}

void NavWorld::syncParams(NavAgent& a) {
    if (a.speed == a.lastSpeed_ && a.acceleration == a.lastAcceleration_ &&
        a.radius == a.lastRadius_ && a.height == a.lastHeight_)
        return;
    a.lastSpeed_ = a.speed;
    a.lastAcceleration_ = a.acceleration;
    a.lastRadius_ = a.radius;
    a.lastHeight_ = a.height;
    const dtCrowdAgentParams p = agentParams(a);
    dt_->crowd->updateAgentParameters(a.crowdIndex_, &p);
}

// ---- The frame ------------------------------------------------------------------------------

void NavWorld::Frame(float dt, float /*unscaledDt*/) {
    ensureBuilt();
    if (!hasMesh()) return;
    dtCrowd& crowd = *dt_->crowd;

    // Follow what game code changed since the last frame.
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavAgent& a = *agents_[i];
        // The enabled flag may have been set without SetEnabled.
        const bool placed = a.crowdIndex_ >= 0 || a.onLink_;
        if (placed && !a.activeAndEnabled()) unplace(a);
        if (!placed && a.activeAndEnabled() && !a.placeFailed_) place(a, a.transform().position());
        if (a.crowdIndex_ < 0 && !a.onLink_) continue;
        if (a.crowdIndex_ >= 0 &&
            glm::distance(a.transform().position(), a.lastWritten_) > kMovedByGame) {
            const bool wanted = a.wantsPath_;
            unplace(a);
            a.wantsPath_ = wanted;
            if (!place(a, a.transform().position())) continue;
        }
        if (a.destination != a.lastDestination_) a.SetDestination(a.destination);
        if (a.crowdIndex_ < 0) continue;
        syncParams(a);
        if (a.isStopped != a.lastStopped_) {
            a.lastStopped_ = a.isStopped;
            if (a.isStopped) {
                crowd.resetMoveTarget(a.crowdIndex_);
                a.requested_ = false;
                dtCrowdAgent* ca = crowd.getEditableAgent(a.crowdIndex_);
                dtVset(ca->vel, 0, 0, 0);
                dtVset(ca->nvel, 0, 0, 0);
                dtVset(ca->dvel, 0, 0, 0);
            } else if (a.wantsPath_) {
                request(a);
            }
        }
    }

    if (dt > 0) {
        const int steps =
            std::clamp(static_cast<int>(std::ceil(dt / kMaxCrowdStep)), 1, kMaxCrowdSteps);
        for (int s = 0; s < steps; ++s) step(dt / static_cast<float>(steps));
    }
    for (NavAgent* a : agents_) writeTransform(*a, dt);
}

void NavWorld::step(float dt) {
    dtCrowd& crowd = *dt_->crowd;
    for (NavAgent* a : agents_)
        if (a->crowdIndex_ >= 0) beginLink(*a);
    crowd.update(dt, nullptr);
    // Index loop: finishing a crossing does not change the list, but keeps this safe if it did.
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavAgent& a = *agents_[i];
        if (a.onLink_) {
            advanceLink(a, dt);
            continue;
        }
        if (a.crowdIndex_ < 0 || !a.requested_) continue;
        const dtCrowdAgent* ca = crowd.getAgent(a.crowdIndex_);
        if (ca->state != DT_CROWDAGENT_STATE_WALKING) continue;
        if (ca->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        const bool endInSight =
            ca->ncorners == 0 || (ca->cornerFlags[ca->ncorners - 1] & DT_STRAIGHTPATH_END);
        if (endInSight && remainingDistance(a) <= std::max(a.stoppingDistance, kArriveDistance)) {
            crowd.resetMoveTarget(a.crowdIndex_);
            a.requested_ = false;
            a.wantsPath_ = false;
        }
    }
}

// The crowd would take a link on its own in its next update, with a quick slide of its own
// whose state stays behind in the agent's slot. Taking it here first, with the same test the
// crowd uses (a little sooner), lets the agent cross at its own speed. Should the crowd still
// get there first, its own crossing runs and the agent reports being on the link all the same.
void NavWorld::beginLink(NavAgent& a) {
    dtCrowdAgent* ca = dt_->crowd->getEditableAgent(a.crowdIndex_);
    const int n = ca->ncorners;
    if (ca->state != DT_CROWDAGENT_STATE_WALKING || !a.requested_ ||
        ca->targetState != DT_CROWDAGENT_TARGET_VALID || n == 0 ||
        !(ca->cornerFlags[n - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION))
        return;
    const float reach = ca->params.radius * 2.5f;
    if (dtVdist2DSqr(ca->npos, &ca->cornerVerts[(n - 1) * 3]) > reach * reach) return;
    dtPolyRef refs[2];
    float start[3], end[3];
    if (!ca->corridor.moveOverOffmeshConnection(ca->cornerPolys[n - 1], refs, start, end,
                                                dt_->query))
        return;
    const Vec3 pos = toVec(ca->npos);
    dt_->crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.onLink_ = true;
    a.linkPos_ = pos;
    a.linkPath_ = {toVec(start), toVec(end)};
    a.linkNext_ = 0;
    const Vec3 first = glm::distance(pos, a.linkPath_[0]) > 1e-3f ? a.linkPath_[0] : a.linkPath_[1];
    const Vec3 toward = first - pos;
    a.linkVelocity_ = glm::length(toward) > 1e-6f ? glm::normalize(toward) * a.speed : Vec3(0);
}

void NavWorld::advanceLink(NavAgent& a, float dt) {
    if (a.isStopped || a.speed <= 0) {
        a.linkVelocity_ = Vec3(0);
        return;
    }
    float budget = a.speed * dt;
    Vec3 p = a.linkPos_;
    Vec3 dir(0);
    while (budget > 0 && a.linkNext_ < a.linkPath_.size()) {
        const Vec3 target = a.linkPath_[a.linkNext_];
        const float d = glm::distance(p, target);
        if (d > 1e-6f) dir = (target - p) / d;
        if (d <= budget) {
            p = target;
            budget -= d;
            ++a.linkNext_;
        } else {
            p += dir * budget;
            budget = 0;
        }
    }
    a.linkPos_ = p;
    a.linkVelocity_ = dir * a.speed;
    if (a.linkNext_ >= a.linkPath_.size()) finishLink(a);
}

void NavWorld::finishLink(NavAgent& a) {
    const Vec3 at = a.linkPos_;
    const bool wanted = a.wantsPath_;
    unplace(a);
    a.wantsPath_ = wanted;
    place(a, at);
}

void NavWorld::writeTransform(NavAgent& a, float dt) {
    Vec3 pos, vel;
    bool settling = false;
    if (a.onLink_) {
        pos = a.linkPos_;
        vel = a.linkVelocity_;
    } else if (a.crowdIndex_ >= 0) {
        const dtCrowdAgent* ca = dt_->crowd->getAgent(a.crowdIndex_);
        pos = toVec(ca->npos);
        vel = toVec(ca->vel);
        // The last few centimetres of an arrival wander sideways; turning to them would twitch.
        const int n = ca->ncorners;
        settling = !a.requested_ || (n > 0 && (ca->cornerFlags[n - 1] & DT_STRAIGHTPATH_END) &&
                                     dtVdist2D(ca->npos, &ca->cornerVerts[(n - 1) * 3]) < a.radius);
    } else {
        return;
    }
    Transform& t = a.transform();
    if (pos != a.lastWritten_) {
        t.setPosition(pos);
        a.lastWritten_ = t.position();
    }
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

// ---- Agent queries --------------------------------------------------------------------------

float NavWorld::remainingDistance(const NavAgent& a) const {
    if (a.onLink_) {
        float d = 0;
        Vec3 prev = a.linkPos_;
        for (std::size_t i = a.linkNext_; i < a.linkPath_.size(); ++i) {
            d += glm::distance(prev, a.linkPath_[i]);
            prev = a.linkPath_[i];
        }
        // The rest of the way is unknown until the agent is back on the mesh.
        return d + glm::distance(prev, a.destination);
    }
    if (a.crowdIndex_ < 0 || !a.requested_ || !hasMesh()) return 0;
    const dtCrowdAgent* ca = dt_->crowd->getAgent(a.crowdIndex_);
    const Vec3 pos = toVec(ca->npos);
    if (pathRequestLive(ca->targetState)) return glm::distance(pos, toVec(ca->targetPos));
    if (ca->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
    float d = 0;
    Vec3 prev = pos;
    for (int i = 0; i < ca->ncorners; ++i) {
        const Vec3 c = toVec(&ca->cornerVerts[i * 3]);
        d += glm::distance(prev, c);
        prev = c;
    }
    const bool reachesEnd =
        ca->ncorners > 0 && (ca->cornerFlags[ca->ncorners - 1] & DT_STRAIGHTPATH_END);
    if (!reachesEnd) d += glm::distance(prev, toVec(ca->corridor.getTarget()));
    return d;
}

Vec3 NavWorld::velocity(const NavAgent& a) const {
    if (a.onLink_) return a.linkVelocity_;
    if (a.crowdIndex_ < 0 || !hasMesh()) return Vec3(0);
    return toVec(dt_->crowd->getAgent(a.crowdIndex_)->vel);
}

bool NavWorld::hasPath(const NavAgent& a) const {
    if (a.onLink_) return a.wantsPath_;
    if (a.crowdIndex_ < 0 || !a.wantsPath_) return false;
    // Stopped, or resumed and asking again in the next frame.
    if (!a.requested_) return true;
    return dt_->crowd->getAgent(a.crowdIndex_)->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavWorld::onLink(const NavAgent& a) const {
    if (a.onLink_) return true;
    return a.crowdIndex_ >= 0 && hasMesh() &&
           dt_->crowd->getAgent(a.crowdIndex_)->state == DT_CROWDAGENT_STATE_OFFMESH;
}

bool NavWorld::pathPending(const NavAgent& a) const {
    if (a.crowdIndex_ < 0 || !a.requested_) return false;
    return pathRequestLive(dt_->crowd->getAgent(a.crowdIndex_)->targetState);
}

// ---- Mesh queries ---------------------------------------------------------------------------

bool NavWorld::SamplePosition(Vec3 around, float radius, Vec3& found) {
    ensureBuilt();
    if (!hasMesh() || !(radius > 0) || !IsFinite(around)) return false;
    Vec3 pt;
    if (!nearestPoint(around, Vec3(radius), pt, nullptr)) return false;
    if (glm::distance(pt, around) > radius) return false;
    found = pt;
    return true;
}

bool NavWorld::SamplePositionInCurrentScene(Vec3 around, float radius, Vec3& found) {
    if (!Engine::HasCurrent() || !Engine::Current().scene()) return false;
    return Engine::Current().scene()->System<NavWorld>().SamplePosition(around, radius, found);
}

bool NavWorld::RandomPointAround(Vec3 center, float radius, Vec3& found) {
    ensureBuilt();
    std::uint64_t start = 0;
    Vec3 near;
    if (!(radius > 0) || !nearestPoint(center, kSearchExtents, near, &start)) return false;
    gRandom = &scene_.engine().random();
    dtPolyRef ref = 0;
    float pt[3];
    const dtStatus st = dt_->query->findRandomPointAroundCircle(
        static_cast<dtPolyRef>(start), &near.x, radius, &dt_->filter, randomUnit, &ref, pt);
    gRandom = nullptr;
    if (!dtStatusSucceed(st) || !ref) return false;
    found = toVec(pt);
    return true;
}

void NavWorld::Dump(nlohmann::json& engineState) const {
    nlohmann::json agents = nlohmann::json::array();
    for (const NavAgent* a : agents_) {
        const Vec3 v = velocity(*a);
        agents.push_back({{"object", a->gameObject().path()},
                          {"onMesh", a->crowdIndex_ >= 0 || a->onLink_},
                          {"onLink", onLink(*a)},
                          {"hasPath", hasPath(*a)},
                          {"remainingDistance", remainingDistance(*a)},
                          {"velocity", {v.x, v.y, v.z}}});
    }
    engineState["navmesh"] = {{"polys", polygonCount()},
                              {"links", linkCount()},
                              {"hash", built_ ? nlohmann::json(HashHex(hash_)) : nullptr},
                              {"baked", hasMesh()},
                              {"fromCache", fromCache_},
                              {"agents", std::move(agents)}};
}

}  // namespace hf
