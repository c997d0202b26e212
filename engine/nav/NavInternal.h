// Inside the navigation world: Detour's objects, the record the world keeps for each agent and
// the numbers its files share. Only engine/nav includes this.
#pragma once

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstddef>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavWorld.h"

namespace hf {

class NavAgent;

namespace nav {

// Closer than this to its destination an agent has arrived (with no stopping distance).
inline constexpr float kArriveDistance = 0.05f;
// Longest crowd step; a long frame is cut into several so agents do not overshoot corners.
inline constexpr float kMaxCrowdStep = 0.05f;
inline constexpr int kMaxCrowdSteps = 8;
// An object moved by more than this since the agent placed it was moved by game code.
inline constexpr float kMovedByGame = 1e-3f;

inline Vec3 ToVec(const float* p) {
    return {p[0], p[1], p[2]};
}

// The crowd is still finding (or queued to find) a path to the agent's target.
inline bool PathRequestLive(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The walkable faces the mesh was baked from, for the height of the ground under a mesh point.
// The mesh only approximates the ground: Recast rounds every surface up to its vertical grid
// (a flat face gets a whole cell of thickness) and its detail mesh strays from that by up to a
// cell, so a point on the mesh lies up to a cell or two off the face it stands for (more where
// a slope meets a floor).
class Ground {
public:
    Ground() = default;
    // Keeps the faces the bake counts as walkable: no steeper than `maxSlope` degrees, facing up.
    Ground(const std::vector<Vec3>& vertices, const std::vector<int>& indices, float maxSlope);

    // The height of the highest walkable face under (p.x, p.z) that lies within `reach` of p.y
    // up or down; false when there is none.
    bool HeightAt(Vec3 p, float reach, float& height) const;

private:
    struct Face {
        Vec3 a, b, c;
    };
    std::vector<Face> faces_;
    // A grid over the faces' footprint: the faces touching each cell, cell by cell.
    float minX_ = 0, minZ_ = 0, cell_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<int> cellStart_;  // columns_ * rows_ + 1 offsets into cellFaces_
    std::vector<int> cellFaces_;
};

}  // namespace nav

struct NavWorld::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    nav::Ground ground;
    ~Detour() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // Every tile's polygons summed: ground polygons and links.
    void count(int& polys, int& links) const {
        polys = links = 0;
        const dtNavMesh* m = mesh;
        for (int i = 0; m && i < m->getMaxTiles(); ++i) {
            const dtMeshTile* t = m->getTile(i);
            if (!t || !t->header) continue;
            polys += t->header->polyCount - t->header->offMeshConCount;
            links += t->header->offMeshConCount;
        }
    }
    // The box around every tile, found once; false for a mesh without tiles.
    bool bounds(Vec3& lo, Vec3& hi) const {
        if (!boundsKnown) {
            boundsKnown = true;
            boundsLo = Vec3(std::numeric_limits<float>::max());
            boundsHi = -boundsLo;
            const dtNavMesh* m = mesh;
            for (int i = 0; m && i < m->getMaxTiles(); ++i) {
                const dtMeshTile* t = m->getTile(i);
                if (!t || !t->header) continue;
                boundsLo = glm::min(boundsLo, nav::ToVec(t->header->bmin));
                boundsHi = glm::max(boundsHi, nav::ToVec(t->header->bmax));
            }
        }
        lo = boundsLo;
        hi = boundsHi;
        return boundsLo.x <= boundsHi.x;
    }
    mutable bool boundsKnown = false;
    mutable Vec3 boundsLo{0}, boundsHi{0};
};

// What the world keeps for one agent from its attach to its detach. The agent itself holds only
// what designers and game code set and read.
struct NavWorld::AgentRecord {
    explicit AgentRecord(NavAgent& a);

    NavAgent& agent;
    // The agent's slot in the crowd; -1 while it is off the mesh or crossing a link.
    int crowdIndex = -1;
    bool wantsPath = false;  // a destination is set and not reached or reset
    bool requested = false;  // the crowd holds this agent's current move request

    // The agent's fields as the world last followed them, to notice what game code changed.
    Vec3 lastDestination{0, 0, 0};
    bool lastStopped = false;
    // The crowd parameters last given to the crowd for this agent.
    dtCrowdAgentParams lastParams{};
    // Where the world last put the object; anything else means game code moved it.
    Vec3 lastWritten{0, 0, 0};

    bool warnedOffMesh = false;
    bool placeFailed = false;  // not near the mesh: no retry until moved or re-activated

    // Crossing a link: the points still to pass, and the velocity of the crossing.
    struct Crossing {
        bool active = false;
        std::vector<Vec3> path;
        std::size_t next = 0;
        Vec3 position{0, 0, 0};
        Vec3 velocity{0, 0, 0};
    } link;

    bool inCrowd() const { return crowdIndex >= 0; }
    // On the mesh: in the crowd or crossing a link.
    bool placed() const { return crowdIndex >= 0 || link.active; }
};

}  // namespace hf
