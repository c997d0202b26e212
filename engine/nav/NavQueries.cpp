// Questions scripts ask of the mesh: the nearest mesh point and a random reachable one.
#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/Navigation.h"

namespace hf {

const Vec3 NavWorld::kSearchExtents{2, 4, 2};

namespace {

// Detour draws its random numbers through a plain function; this points it at the engine's
// seeded generator for the length of one query.
Random* gRandom = nullptr;
float randomUnit() {
    const float v = gRandom ? gRandom->Range(0.0f, 1.0f) : 0.5f;
    return std::min(v, 0.99999f);
}

}  // namespace

bool NavWorld::nearestPoint(Vec3 around, Vec3 ext, Vec3& found, std::uint64_t* ref) const {
    if (!hasMesh()) return false;
    // A search box far larger than the mesh costs a tile lookup per grid cell it covers: shrink
    // it, axis by axis, to just reach the far side of the mesh, which finds the same polygon.
    Vec3 lo, hi;
    if (dt_->bounds(lo, hi)) {
        const Vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        ext = glm::min(ext, glm::abs(around - centre) + half + Vec3(1));
    }
    dtPolyRef r = 0;
    float pt[3];
    if (!dtStatusSucceed(dt_->query->findNearestPoly(&around.x, &ext.x, &dt_->filter, &r, pt)) ||
        !r)
        return false;
    found = nav::ToVec(pt);
    if (ref) *ref = r;
    return true;
}

bool NavWorld::SamplePosition(Vec3 around, float radius, Vec3& found) {
    ensureBuilt();
    if (!hasMesh() || !(radius > 0) || !IsFinite(around)) return false;
    Vec3 pt;
    if (!nearestPoint(around, Vec3(radius), pt, nullptr)) return false;
    pt = onGround(pt);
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
    found = onGround(nav::ToVec(pt));
    return true;
}

bool Navigation::SamplePosition(Scene& scene, Vec3 around, float radius, Vec3& found) {
    return scene.System<NavWorld>().SamplePosition(around, radius, found);
}

bool Navigation::RandomPointAround(Scene& scene, Vec3 center, float radius, Vec3& found) {
    return scene.System<NavWorld>().RandomPointAround(center, radius, found);
}

}  // namespace hf
