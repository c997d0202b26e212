// The navigation of one scene: the mesh baked from its static colliders (or read back from
// the cache), the queries on it, and the crowd that moves its agents.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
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
    // Takes over a tile made elsewhere (NavPolygons.h) in place of the bake, until Rebuild.
    bool Adopt(NavTileData tile);

    bool hasMesh() const;
    int polygonCount() const;  // ground polygons, links not counted
    int linkCount() const;
    std::uint64_t meshHash() const { return hash_; }
    bool fromCache() const { return fromCache_; }
    const NavBakeSettings& settings() const { return settings_; }
    // Writes the mesh as a Wavefront OBJ (its polygons as faces facing up, its links as lines),
    // for any 3D viewer. Returns false, writing nothing, when there is no mesh.
    bool WriteObj(std::ostream& out) const;

    // The mesh point nearest `around`, if one lies within `radius` (measured in 3D).
    bool SamplePosition(Vec3 around, float radius, Vec3& found);
    // The same on the current scene of the running engine.
    static bool SamplePositionInCurrentScene(Vec3 around, float radius, Vec3& found);
    // A random mesh point reachable from the mesh near `center`, at most about `radius`
    // away (uses the engine's random numbers).
    bool RandomPointAround(Vec3 center, float radius, Vec3& found);
    // The box the mesh's tiles fill (their bounds, not the polygons'), false without a mesh.
    bool Bounds(Vec3& lo, Vec3& hi);
    // The string-pulled path between the mesh points nearest `from` and `to` (Navigation.h).
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& points);

    // Where baked tiles are kept; empty picks $XDG_CACHE_HOME/hushfall/navmesh or
    // ~/.cache/hushfall/navmesh. Tests point it at a temporary folder.
    static std::string cacheDir;
    // How many tiles were baked in this process (cache hits do not count).
    static int bakeCount;
    // How levels are cut into tiles and how many threads bake them; tests make tiles small.
    static NavTiling tiling;
    // Told how a long bake is coming along (the runner prints it); called on the thread that
    // loads the scene.
    using ProgressSink = std::function<void(const std::string& scene, const NavBakeProgress&)>;
    static ProgressSink bakeProgress;
    static std::string ResolvedCacheDir();

    // The most agents a scene's crowd takes. The crowd starts sized to the agents the scene
    // has, with room to spare, and grows as copies arrive.
    static constexpr int kMaxAgents = 1024;
    // How many agents the crowd has room for now; 0 without a mesh.
    int crowdCapacity() const;
    // How far (half extents, metres) around an agent or a destination the mesh is searched.
    static const Vec3 kSearchExtents;

private:
    friend class NavAgent;
    struct Detour;       // Detour's mesh, query and crowd, and the ground under the mesh
    struct AgentRecord;  // what the world keeps for one agent

    // Lifecycle and the mesh.
    void ensureBuilt();
    void clearMesh();
    bool loadMesh(const NavBakeInput& input, Detour& into, std::string& error);

    // What NavAgent asks of the world: its engine hooks, its operations and its read-outs.
    void attach(NavAgent& agent);
    void detach(NavAgent& agent);
    void activeChanged(NavAgent& agent);
    // The world of the agent's scene and the agent's record there; the record is null before
    // the agent attaches and after it detaches.
    static std::pair<NavWorld*, AgentRecord*> Lookup(const NavAgent& agent);
    bool setDestination(AgentRecord& r, Vec3 target);
    void resetPath(AgentRecord& r);
    bool warp(AgentRecord& r, Vec3 position);
    float remainingDistance(const AgentRecord& r) const;
    Vec3 velocity(const AgentRecord& r) const;
    bool hasPath(const AgentRecord& r) const;
    bool pathPending(const AgentRecord& r) const;
    bool onLink(const AgentRecord& r) const;

    // The crowd.
    bool createCrowd(Detour& d) const;
    // Moves every agent, with all its state, into a crowd with room for `capacity`.
    bool growCrowd(int capacity);
    void placeAll();
    bool place(AgentRecord& r, Vec3 near);
    void unplace(AgentRecord& r);
    // Takes the agent off the mesh and puts it back at the mesh point nearest `near`.
    bool placeAgain(AgentRecord& r, Vec3 near);
    bool request(AgentRecord& r);
    void resetTarget(AgentRecord& r);
    void syncParams(AgentRecord& r);
    void trimIdleAgent(AgentRecord& r, float reach);
    void followGameChanges(AgentRecord& r);
    void step(float dt);
    void writeTransform(AgentRecord& r, float dt);

    // Crossing links.
    void beginLink(AgentRecord& r);
    void advanceLink(AgentRecord& r, float dt);
    void finishLink(AgentRecord& r);

    // Queries.
    bool nearestPoint(Vec3 around, Vec3 halfExtents, Vec3& found, std::uint64_t* ref) const;
    bool pathEnd(Vec3 around, Vec3& found, std::uint64_t& ref) const;  // nearestPoint, quicker
    // A point on the mesh brought to the height of the ground it stands for.
    Vec3 onGround(Vec3 meshPoint) const;

    Scene& scene_;
    std::unique_ptr<Detour> dt_;
    // In the order the agents attached: the crowd sees them in that order every frame.
    std::vector<std::unique_ptr<AgentRecord>> agents_;
    std::unordered_map<const NavAgent*, AgentRecord*> records_;
    NavBakeSettings settings_;
    std::uint64_t hash_ = 0;
    bool built_ = false;
    bool fromCache_ = false;
};

}  // namespace hf
