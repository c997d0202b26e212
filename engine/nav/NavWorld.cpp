// The scene's navigation over its life: gathering what the mesh is baked from, building the mesh
// and the crowd, the order of a frame, and the dump.
#include "engine/nav/NavWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavLink.h"
#include "engine/nav/NavSettings.h"
#include "engine/physics/Collider.h"

namespace hf {

namespace {

// Active and enabled, judged from the flags alone: while a scene loads, the bake runs before
// any object is marked active in the hierarchy.
bool willBeActive(const Component& c) {
    if (!c.enabled) return false;
    // Starts at the component's own object and climbs to the root, so one inactive, template or
    // removed ancestor rules out everything below it.
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        if (!o->activeSelf() || o->isTemplate() || o->removed()) return false;
    return true;
}

}  // namespace

NavWorld::NavWorld(Scene& scene) : scene_(scene) {}

// Defined here because the header only declares Detour and AgentRecord, and unique_ptr needs the
// full types to delete them.
NavWorld::~NavWorld() = default;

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
    int polys = 0, links = 0;
    if (dt_) dt_->count(polys, links);
    return polys;
}

int NavWorld::linkCount() const {
    int polys = 0, links = 0;
    if (dt_) dt_->count(polys, links);
    return links;
}

void NavWorld::clearMesh() {
    // Agents leave the crowd while it still exists; their records stay in agents_, so placeAll can
    // put them on the next mesh.
    for (auto& r : agents_) unplace(*r);
    dt_.reset();
    fromCache_ = false;
}

void NavWorld::Rebuild() {
    clearMesh();
    // Set before any early return, so a scene that yields no mesh fails once instead of rebuilding
    // on every frame or query.
    built_ = true;
    Trace& trace = scene_.engine().trace();

    NavBakeInput input;
    input.tiling = tiling;
    bool haveSettings = false;
    for (Component* c : scene_.components()) {
        if (!c->alive() || !willBeActive(*c)) continue;
        if (auto* ns = dynamic_cast<NavSettings*>(c)) {
            // The first live, active NavSettings wins and later ones are ignored; with none, the
            // NavBakeSettings defaults stand.
            if (!haveSettings) input.settings = ns->values();
            haveSettings = true;
        } else if (auto* col = dynamic_cast<Collider*>(c)) {
            // Triggers and colliders that can move are left out, since the mesh is not rebaked as
            // they move.
            if (!col->isTrigger && col->isStatic())
                col->AppendTriangles(input.vertices, input.indices);
        } else if (auto* link = dynamic_cast<NavLink*>(c)) {
            // The bake takes a radius, half the link's width: a width of 2 gives 1.
            input.links.push_back(
                {link->worldStart(), link->worldEnd(), link->width * 0.5f, link->bidirectional});
        }
    }
    settings_ = input.settings;
    // Taken before the failure exits, so Dump shows what the attempt was made from even when no
    // mesh came of it.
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

    // Built aside and moved into dt_ only once mesh, crowd and ground are all ready; a failure on
    // the way drops the partial work and hasMesh() stays false.
    auto d = std::make_unique<Detour>();
    std::string error;
    if (!loadMesh(input, *d, error)) {
        missing(error);
        return;
    }
    if (!createCrowd(*d)) {
        missing("out of memory for the crowd");
        return;
    }
    // Made from the same triangles and slope limit as the bake, so heights can be read from the
    // real ground.
    d->ground = nav::Ground(input.vertices, input.indices, settings_.maxSlope);
    // Must come before the trace and placeAll: the counts read dt_ and would be 0 without it.
    dt_ = std::move(d);

    if (trace.enabled())
        trace.Emit(fromCache_ ? "navmesh_cached" : "navmesh_baked", {{"scene", scene_.name()},
                                                                     {"hash", HashHex(hash_)},
                                                                     {"polys", polygonCount()},
                                                                     {"links", linkCount()}});
    placeAll();
}

void NavWorld::Frame(float dt, float /*unscaledDt*/) {
    ensureBuilt();
    if (!hasMesh()) return;
    // Index loop: following a change may place an agent, which never adds or removes records,
    // but keeps this safe if it did.
    for (std::size_t i = 0; i < agents_.size(); ++i) followGameChanges(*agents_[i]);
    if (dt > 0) {
        // A long frame is cut into equal steps: a dt of 2.5 times kMaxCrowdStep rounds up to 3
        // steps of dt / 3. Past kMaxCrowdSteps the count stops growing and the steps lengthen
        // instead, so the whole dt is still simulated.
        const int steps = std::clamp(static_cast<int>(std::ceil(dt / nav::kMaxCrowdStep)), 1,
                                     nav::kMaxCrowdSteps);
        for (int s = 0; s < steps; ++s) step(dt / static_cast<float>(steps));
    }
    // Once per frame, after all the steps, and also when dt is 0 and the crowd did not move.
    for (auto& r : agents_) writeTransform(*r, dt);
}

void NavWorld::Dump(nlohmann::json& engineState) const {
    nlohmann::json agents = nlohmann::json::array();
    for (const auto& r : agents_) {
        const Vec3 v = velocity(*r);
        agents.push_back({{"object", r->agent.gameObject().path()},
                          {"onMesh", r->placed()},
                          {"onLink", onLink(*r)},
                          {"hasPath", hasPath(*r)},
                          {"remainingDistance", remainingDistance(*r)},
                          {"velocity", {v.x, v.y, v.z}}});
    }
    // The hash is null until the first build attempt, while "baked" only means a mesh is present,
    // so it is true for one read from the cache too.
    engineState["navmesh"] = {{"polys", polygonCount()},
                              {"links", linkCount()},
                              {"hash", built_ ? nlohmann::json(HashHex(hash_)) : nullptr},
                              {"baked", hasMesh()},
                              {"fromCache", fromCache_},
                              {"agents", std::move(agents)}};
}

}  // namespace hf
