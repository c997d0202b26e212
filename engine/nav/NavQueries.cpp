// Questions scripts ask of the mesh: the nearest mesh point and a random reachable one.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/Navigation.h"

namespace hf {

const Vec3 NavWorld::kSearchExtents{2, 4, 2};

namespace {

// Detour measures in floats: from a point much farther off than the world reaches, its squared
// distances overflow and its closest-point search fails outright (it crashes). Four times the
// world's reach keeps every number it squares well inside a float.
constexpr double kFarthestMeasured = 4.0 * kWorldLimit;

// Detour draws its random numbers through a plain function; this points it at the engine's
// seeded generator for the length of one query.
Random* gRandom = nullptr;
float randomUnit() {
    const float v = gRandom ? gRandom->Range(0.0f, 1.0f) : 0.5f;
    return std::min(v, 0.99999f);
}

// The polygon nearest a point among those a search box holds, measured as Detour's own nearest
// search measures it (a point above a polygon and within its climb of it counts as on it), for
// a box that need not be centred on the point.
class NearestPolygon final : public dtPolyQuery {
public:
    NearestPolygon(const dtNavMeshQuery& query, Vec3 around) : query_(query), around_(around) {}

    void process(const dtMeshTile* tile, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float pt[3];
            bool over = false;
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], &around_.x, pt, &over))) continue;
            const Vec3 off = around_ - nav::ToVec(pt);
            float d = glm::dot(off, off);
            if (over) {
                d = std::abs(off.y) - tile->header->walkableClimb;
                d = d > 0 ? d * d : 0;
            }
            if (d >= best_) continue;
            best_ = d;
            ref = refs[i];
            point = nav::ToVec(pt);
        }
    }

    dtPolyRef ref = 0;
    Vec3 point{0};

private:
    const dtNavMeshQuery& query_;
    const Vec3 around_;
    float best_ = std::numeric_limits<float>::max();
};

}  // namespace

bool NavWorld::nearestPoint(Vec3 around, Vec3 ext, Vec3& found, std::uint64_t* ref) const {
    if (!hasMesh() || !IsFinite(around)) return false;
    Vec3 lo, hi;
    if (!dt_->bounds(lo, hi)) return false;
    // Detour visits every cell of its tile grid that a search box covers, so a box far larger
    // than the mesh (a huge radius, a point far off the level) takes minutes or hours, and a
    // box millions of tiles away overflows its tile numbers. The box is cut to the mesh's
    // bounds (with a metre to spare) first: every polygon lies inside them, so the cut box
    // holds the same polygons, and the nearest is still measured from `around`.
    const Vec3 boxLo = glm::max(around - ext, lo - Vec3(1)),
               boxHi = glm::min(around + ext, hi + Vec3(1));
    if (!(boxLo.x <= boxHi.x && boxLo.y <= boxHi.y && boxLo.z <= boxHi.z)) return false;
    // A point farther off than Detour can measure from is moved in along the line to the mesh's
    // centre; the nearest polygon is then still on the side of the mesh that faces it.
    const Vec3 centre = (lo + hi) * 0.5f;
    const glm::dvec3 away = glm::dvec3(around) - glm::dvec3(centre);
    const double distance = glm::length(away);
    const bool pulledIn = distance > kFarthestMeasured;
    if (pulledIn) around = centre + Vec3(away * (kFarthestMeasured / distance));
    dtPolyRef r = 0;
    float pt[3];
    if (!pulledIn && boxLo == around - ext && boxHi == around + ext) {
        if (!dtStatusSucceed(
                dt_->query->findNearestPoly(&around.x, &ext.x, &dt_->filter, &r, pt)) ||
            !r)
            return false;
        found = nav::ToVec(pt);
    } else {
        const Vec3 boxCentre = (boxLo + boxHi) * 0.5f, half = (boxHi - boxLo) * 0.5f;
        NearestPolygon nearest(*dt_->query, around);
        if (!dtStatusSucceed(
                dt_->query->queryPolygons(&boxCentre.x, &half.x, &dt_->filter, &nearest)) ||
            !nearest.ref)
            return false;
        r = nearest.ref;
        found = nearest.point;
    }
    if (ref) *ref = r;
    return true;
}

bool NavWorld::SamplePosition(Vec3 around, float radius, Vec3& found) {
    ensureBuilt();
    if (!hasMesh() || !(radius > 0) || !IsFinite(around)) return false;
    Vec3 pt;
    if (!nearestPoint(around, Vec3(radius), pt, nullptr)) return false;
    pt = onGround(pt);
    // In doubles: from a point far off the world, a float's squared distance would overflow.
    if (glm::distance(glm::dvec3(pt), glm::dvec3(around)) > radius) return false;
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
    found = onGround(nav::ToVec(pt));
    return true;
}

bool NavWorld::Bounds(Vec3& lo, Vec3& hi) {
    ensureBuilt();
    return hasMesh() && dt_->bounds(lo, hi);
}

bool Navigation::Bounds(Scene& scene, Vec3& lo, Vec3& hi) {
    return scene.System<NavWorld>().Bounds(lo, hi);
}

bool Navigation::SamplePosition(Scene& scene, Vec3 around, float radius, Vec3& found) {
    return scene.System<NavWorld>().SamplePosition(around, radius, found);
}

bool Navigation::RandomPointAround(Scene& scene, Vec3 center, float radius, Vec3& found) {
    return scene.System<NavWorld>().RandomPointAround(center, radius, found);
}

}  // namespace hf
