// The ground under the mesh: the walkable faces of the bake, found by a grid over their
// footprint, so agents and found points stand on the colliders themselves.
#include <algorithm>
#include <cmath>

#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

namespace nav {

namespace {

// Cells of about a metre, fewer for a big level, so that a floor made of two huge triangles
// stays a few tens of thousands of entries.
constexpr float kGroundCell = 1;
constexpr int kMaxGroundColumns = 256;

// Where (x, z) lies in the face seen from above: its weights on a, b and c, all at least about
// zero when it is inside or on an edge. False for a face seen edge-on.
bool Weights(const Vec3& a, const Vec3& b, const Vec3& c, float x, float z, float w[3]) {
    const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::abs(det) < 1e-12f) return false;
    w[0] = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / det;
    w[1] = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / det;
    w[2] = 1 - w[0] - w[1];
    // A point on the edge two faces share belongs to both, whatever the rounding.
    constexpr float kEdge = -1e-5f;
    return w[0] >= kEdge && w[1] >= kEdge && w[2] >= kEdge;
}

}  // namespace

Ground::Ground(const std::vector<Vec3>& vertices, const std::vector<int>& indices, float maxSlope) {
    // The same test the bake applies to mark a triangle walkable.
    const float walkable = std::cos(glm::radians(maxSlope));
    const int count = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) continue;
        const Face f{vertices[ia], vertices[ib], vertices[ic]};
        const Vec3 n = glm::cross(f.b - f.a, f.c - f.a);
        const float len = glm::length(n);
        if (!(len > 0) || n.y / len <= walkable) continue;
        faces_.push_back(f);
    }
    if (faces_.empty()) return;

    float maxX = faces_[0].a.x, maxZ = faces_[0].a.z;
    minX_ = maxX;
    minZ_ = maxZ;
    for (const Face& f : faces_)
        for (const Vec3& v : {f.a, f.b, f.c}) {
            minX_ = std::min(minX_, v.x);
            minZ_ = std::min(minZ_, v.z);
            maxX = std::max(maxX, v.x);
            maxZ = std::max(maxZ, v.z);
        }
    const float extent = std::max(maxX - minX_, maxZ - minZ_);
    cell_ = std::max(kGroundCell, extent / kMaxGroundColumns);
    columns_ = std::max(1, static_cast<int>(std::floor((maxX - minX_) / cell_)) + 1);
    rows_ = std::max(1, static_cast<int>(std::floor((maxZ - minZ_) / cell_)) + 1);

    // Each face goes in every cell its footprint's box touches: counted first, then filled.
    auto cellRange = [&](const Face& f, int& x0, int& x1, int& z0, int& z1) {
        const auto column = [&](float x) {
            return std::clamp(static_cast<int>(std::floor((x - minX_) / cell_)), 0, columns_ - 1);
        };
        const auto row = [&](float z) {
            return std::clamp(static_cast<int>(std::floor((z - minZ_) / cell_)), 0, rows_ - 1);
        };
        x0 = column(std::min({f.a.x, f.b.x, f.c.x}));
        x1 = column(std::max({f.a.x, f.b.x, f.c.x}));
        z0 = row(std::min({f.a.z, f.b.z, f.c.z}));
        z1 = row(std::max({f.a.z, f.b.z, f.c.z}));
    };
    cellStart_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    for (const Face& f : faces_) {
        int x0, x1, z0, z1;
        cellRange(f, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++cellStart_[static_cast<std::size_t>(z) * columns_ + x];
    }
    int total = 0;
    for (int& n : cellStart_) {
        const int here = n;
        n = total;
        total += here;
    }
    cellFaces_.resize(static_cast<std::size_t>(total));
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int i = 0; i < static_cast<int>(faces_.size()); ++i) {
        int x0, x1, z0, z1;
        cellRange(faces_[static_cast<std::size_t>(i)], x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                cellFaces_[static_cast<std::size_t>(
                    fill[static_cast<std::size_t>(z) * columns_ + x]++)] = i;
    }
}

bool Ground::HeightAt(Vec3 p, float reach, float& height) const {
    if (faces_.empty() || !IsFinite(p)) return false;
    const float cx = std::floor((p.x - minX_) / cell_), cz = std::floor((p.z - minZ_) / cell_);
    if (cx < 0 || cz < 0 || cx >= static_cast<float>(columns_) || cz >= static_cast<float>(rows_))
        return false;
    const std::size_t cell = static_cast<std::size_t>(cz) * columns_ + static_cast<std::size_t>(cx);
    bool found = false;
    for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const Face& f = faces_[static_cast<std::size_t>(cellFaces_[static_cast<std::size_t>(k)])];
        float w[3];
        if (!Weights(f.a, f.b, f.c, p.x, p.z, w)) continue;
        const float h = w[0] * f.a.y + w[1] * f.b.y + w[2] * f.c.y;
        if (std::abs(h - p.y) > reach || (found && h <= height)) continue;
        height = h;
        found = true;
    }
    return found;
}

}  // namespace nav

Vec3 NavWorld::onGround(Vec3 meshPoint) const {
    if (!dt_) return meshPoint;
    // The mesh may stray from the ground by a few cells, and by up to a step where it spans one;
    // never so far that a face overhead, with room for the agent below it, could be taken.
    const float reach =
        std::min(settings_.maxClimb + 3 * settings_.cellHeight, 0.5f * settings_.agentHeight);
    float h;
    if (dt_->ground.HeightAt(meshPoint, reach, h)) meshPoint.y = h;
    return meshPoint;
}

}  // namespace hf
