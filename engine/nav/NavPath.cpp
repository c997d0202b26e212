// Paths between two points of the mesh: the polygons in between (A*), then the corners of the
// tightest line through them.
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/Navigation.h"

namespace hf {

namespace {

// The longest corridor and corner list one query returns; a longer one stops at the nearest
// point it reached.
constexpr int kMaxPathPolys = 4096;
// Path ends nearly always lie on the mesh: a small search box finds their polygon with a few
// tests, where the full one tests every polygon of several metres around.
const Vec3 kNearExtents{0.25f, 0.5f, 0.25f};

}  // namespace

bool NavWorld::pathEnd(Vec3 around, Vec3& found, std::uint64_t& ref) const {
    // A point found within the small box is the nearest of all: a nearer polygon would lie in
    // the box too.
    if (nearestPoint(around, kNearExtents, found, &ref)) {
        const Vec3 off = glm::abs(found - around);
        if (off.x <= kNearExtents.x && off.y <= kNearExtents.y && off.z <= kNearExtents.z)
            return true;
    }
    return nearestPoint(around, kSearchExtents, found, &ref);
}

bool NavWorld::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& points) {
    points.clear();
    ensureBuilt();
    if (!hasMesh() || !IsFinite(from) || !IsFinite(to)) return false;
    std::uint64_t startRef = 0, endRef = 0;
    Vec3 start, end;
    if (!pathEnd(from, start, startRef) || !pathEnd(to, end, endRef))
        return false;
    // Scratch kept between queries: paths are asked for many times a frame.
    thread_local std::vector<dtPolyRef> corridor(kMaxPathPolys);
    thread_local std::vector<float> corners(kMaxPathPolys * 3);
    int polys = 0;
    const dtNavMeshQuery& q = *dt_->query;
    if (dtStatusFailed(dt_->query->findPath(startRef, endRef, &start.x, &end.x, &dt_->filter,
                                            corridor.data(), &polys, kMaxPathPolys)) ||
        polys == 0)
        return false;
    // A corridor that stops short of the goal ends at its last polygon's nearest point.
    if (corridor[polys - 1] != endRef &&
        dtStatusFailed(q.closestPointOnPoly(corridor[polys - 1], &to.x, &end.x, nullptr)))
        return false;
    int count = 0;
    if (dtStatusFailed(q.findStraightPath(&start.x, &end.x, corridor.data(), polys,
                                          corners.data(), nullptr, nullptr, &count,
                                          kMaxPathPolys)) ||
        count == 0)
        return false;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) points.push_back(nav::ToVec(&corners[i * 3]));
    return true;
}

bool Navigation::FindPath(Scene& scene, Vec3 from, Vec3 to, std::vector<Vec3>& points) {
    return scene.System<NavWorld>().FindPath(from, to, points);
}

}  // namespace hf
