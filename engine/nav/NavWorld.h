// The navigation of one scene: the mesh baked from its static colliders (or read back from
// the cache), the queries on it, and the crowd that moves its agents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavBake.h"

namespace hf {

class NavAgent;

class NavWorld final : public SceneSystem {
public:
    explicit NavWorld(Scene& scene);
    ~NavWorld() override;

    int order() const override { return 10; }
    void SceneLoaded() override;
    void Frame(float dt, float unscaledDt) override;
    // Adds "navmesh": {"polys", "links", "hash", "baked", "fromCache", "agents": [...]}.
    void Dump(nlohmann::json& engineState) const override;

    // Bakes (or reads from the cache) again from the colliders and links now in the scene,
    // and places every active agent anew. A scene built in code bakes on its first frame or
    // query unless this was called.
    void Rebuild();

    bool hasMesh() const;
    int polygonCount() const;  // ground polygons, links not counted
    int linkCount() const;
    std::uint64_t meshHash() const { return hash_; }
    bool fromCache() const { return fromCache_; }
    const NavBakeSettings& settings() const { return settings_; }

    // The mesh point nearest `around`, if one lies within `radius` (measured in 3D).
    bool SamplePosition(Vec3 around, float radius, Vec3& found);
    // The same on the current scene of the running engine.
    static bool SamplePositionInCurrentScene(Vec3 around, float radius, Vec3& found);
    // A random mesh point reachable from the mesh near `center`, at most about `radius`
    // away (uses the engine's random numbers).
    bool RandomPointAround(Vec3 center, float radius, Vec3& found);

    // Where baked tiles are kept; empty picks $XDG_CACHE_HOME/hushfall/navmesh or
    // ~/.cache/hushfall/navmesh. Tests point it at a temporary folder.
    static std::string cacheDir;
    // How many bakes ran in this process (cache hits do not count).
    static int bakeCount;
    static std::string ResolvedCacheDir();

    static constexpr int kMaxAgents = 1024;
    // How far (half extents, metres) around an agent or a destination the mesh is searched.
    static const Vec3 kSearchExtents;

private:
    friend class NavAgent;
    struct Detour;

    void ensureBuilt();
    void clearMesh();
    void placeAll();
    // Agent bookkeeping (NavAgent calls these from its engine hooks).
    void attach(NavAgent& agent);
    void detach(NavAgent& agent);
    void activeChanged(NavAgent& agent);
    bool place(NavAgent& agent, Vec3 near);
    void unplace(NavAgent& agent);
    bool request(NavAgent& agent);
    void resetTarget(NavAgent& agent);
    void syncParams(NavAgent& agent);
    void step(float dt);
    void beginLink(NavAgent& agent);
    void advanceLink(NavAgent& agent, float dt);
    void finishLink(NavAgent& agent);
    void writeTransform(NavAgent& agent, float dt);
    bool nearestPoint(Vec3 around, Vec3 halfExtents, Vec3& found, std::uint64_t* ref) const;
    float remainingDistance(const NavAgent& agent) const;
    Vec3 velocity(const NavAgent& agent) const;
    bool hasPath(const NavAgent& agent) const;
    bool pathPending(const NavAgent& agent) const;
    bool onLink(const NavAgent& agent) const;

    Scene& scene_;
    std::unique_ptr<Detour> dt_;
    std::vector<NavAgent*> agents_;
    NavBakeSettings settings_;
    std::uint64_t hash_ = 0;
    bool built_ = false;
    bool fromCache_ = false;
};

}  // namespace hf
