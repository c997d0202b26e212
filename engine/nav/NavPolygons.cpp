// Building a navigation tile from convex polygons, and the world taking over a tile made
// outside its own bake.
#include "engine/nav/NavPolygons.h"

#include <recastnavigation/DetourNavMeshBuilder.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

namespace {

// Rounds polygon corners onto an integer grid, welds equal ones, links polygons across shared
// edges and packs the result into one Detour tile, which NavWorld can then take in place of its
// own mesh. Winding matters throughout: each polygon is first turned the same way round, and the
// linking step relies on that to tell a neighbour from an overlap. A failed build returns an empty
// tile with the reason in the error string, and adopting an empty tile leaves the world without a
// mesh.
constexpr unsigned short kNone = 0xffff;  // no corner, or an edge with no neighbour
constexpr unsigned short kWalkFlag = 1;   // what the bake marks walkable polygons with
constexpr int kGridLimit = 0xfffe;
constexpr int kNvp = DT_VERTS_PER_POLYGON;

using Corner = std::array<int, 3>;

// Twice the signed area in the x-z plane, the sign Detour's own tiles carry (their portals'
// left and right sides depend on it).
std::int64_t area2(const std::vector<Corner>& c) {
    // Products of two grid coordinates can pass 32 bits, hence the wide sum. The square (0,0),
    // (2,0), (2,2), (0,2) in x and z gives 0 + 4 + 4 + 0 = 8, twice its area of 4.
    std::int64_t a = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Corner& p = c[i];
        const Corner& q = c[(i + 1) % c.size()];
        a += static_cast<std::int64_t>(p[0]) * q[2] - static_cast<std::int64_t>(q[0]) * p[2];
    }
    return a;
}

// Each three corners in a row must turn the way `sign`, the polygon's area2, says. A cross product
// of zero passes, so corners along a straight edge are allowed.
bool convex(const std::vector<Corner>& c, std::int64_t sign) {
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& a = c[i];
        const Corner& b = c[(i + 1) % n];
        const Corner& d = c[(i + 2) % n];
        const std::int64_t cross =
            static_cast<std::int64_t>(b[0] - a[0]) * (d[2] - a[2]) -
            static_cast<std::int64_t>(d[0] - a[0]) * (b[2] - a[2]);
        if (cross * sign < 0) return false;
    }
    return true;
}

}  // namespace

NavTileData BuildNavPolygons(const NavPolygonInput& in, std::string& error) {
    if (in.polygons.empty()) {
        error = "no polygons";
        return {};
    }
    // Written as a negated test so that NaN is refused too.
    if (!(in.cellSize > 0) || !(in.cellHeight > 0)) {
        error = "the grid must be finer than zero";
        return {};
    }
    Vec3 lo(INFINITY), hi(-INFINITY);
    for (const auto& poly : in.polygons)
        for (const Vec3& p : poly) {
            if (!IsFinite(p)) {
                error = "a corner is not a finite number";
                return {};
            }
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    const Vec3 span = hi - lo;
    // Grid coordinates must fit 16 bits: with cells of 0.25 the limit is 65534 * 0.25 = 16383.5
    // across. Polygons without a single corner leave the span at minus infinity, pass here and are
    // refused below for having too few corners.
    if (span.x / in.cellSize > kGridLimit || span.z / in.cellSize > kGridLimit ||
        span.y / in.cellHeight > kGridLimit) {
        error = "the polygons span more than the grid can hold";
        return {};
    }

    // Corners on the grid, welded: the same grid point is one vertex.
    std::vector<unsigned short> verts;
    std::unordered_map<std::uint64_t, int> vertexAt;
    auto vertexOf = [&](const Corner& c) {
        // Three 16-bit coordinates side by side, so different grid points never share a key.
        const std::uint64_t key = static_cast<std::uint64_t>(c[0]) |
                                  static_cast<std::uint64_t>(c[1]) << 16 |
                                  static_cast<std::uint64_t>(c[2]) << 32;
        auto [it, added] = vertexAt.try_emplace(key, static_cast<int>(verts.size() / 3));
        if (added)
            for (int k : c) verts.push_back(static_cast<unsigned short>(k));
        return it->second;
    };

    const int polyCount = static_cast<int>(in.polygons.size());
    // Each polygon owns 2 * kNvp slots: its corners first, then the neighbour across each edge.
    // Unused slots stay kNone, which is also how the loops below find the corner count.
    std::vector<unsigned short> polys(static_cast<std::size_t>(polyCount) * 2 * kNvp, kNone);
    for (int i = 0; i < polyCount; ++i) {
        std::vector<Corner> c;
        for (const Vec3& p : in.polygons[i]) {
            const Corner q{static_cast<int>(std::lround((p.x - lo.x) / in.cellSize)),
                           static_cast<int>(std::lround((p.y - lo.y) / in.cellHeight)),
                           static_cast<int>(std::lround((p.z - lo.z) / in.cellSize))};
            // Corners closer than the grid can tell apart collapse into one: at a cell size of
            // 0.3, offsets 0 and 0.1 both round to 0.
            if (c.empty() || q != c.back()) c.push_back(q);
        }
        while (c.size() > 1 && c.front() == c.back()) c.pop_back();
        const std::string which = "polygon " + std::to_string(i);
        if (c.size() < 3 || c.size() > static_cast<std::size_t>(kNvp)) {
            error = which + " has " + std::to_string(c.size()) + " distinct corners (3 to " +
                    std::to_string(kNvp) + " allowed)";
            return {};
        }
        const std::int64_t a = area2(c);
        // Tested on the rounded corners, the shape the tile will really have. Zero area means the
        // polygon has no extent seen from above.
        if (a == 0 || !convex(c, a)) {
            error = which + " is not convex";
            return {};
        }
        // Leaves every polygon with a negative area2, so two neighbours walk their shared edge in
        // opposite directions.
        if (a > 0) std::reverse(c.begin(), c.end());
        for (std::size_t k = 0; k < c.size(); ++k)
            polys[static_cast<std::size_t>(i) * 2 * kNvp + k] =
                static_cast<unsigned short>(vertexOf(c[k]));
    }
    if (verts.size() / 3 >= kNone) {
        error = "more corners than a tile holds";
        return {};
    }

    // Links: an edge two polygons share, walked opposite ways round, joins them.
    std::unordered_map<std::uint64_t, std::pair<int, int>> openEdge;  // edge -> (poly, side)
    for (int i = 0; i < polyCount; ++i) {
        unsigned short* p = &polys[static_cast<std::size_t>(i) * 2 * kNvp];
        int n = 0;
        while (n < kNvp && p[n] != kNone) ++n;
        for (int k = 0; k < n; ++k) {
            const unsigned a = p[k], b = p[(k + 1) % n];
            // The smaller index goes first, so both directions of an edge give the same key.
            const std::uint64_t key = static_cast<std::uint64_t>(std::min(a, b)) << 32 | std::max(a, b);
            auto [it, added] = openEdge.try_emplace(key, i, k);
            if (added) continue;
            const auto [other, side] = it->second;
            unsigned short* q = &polys[static_cast<std::size_t>(other) * 2 * kNvp];
            // If polygon 0 walks 4 to 7 and this one 7 to 4, then b is 4 and equals the other's
            // starting corner, so they join.
            if (q[side] != b) continue;  // walked the same way: overlapping polygons, no link
            p[kNvp + k] = static_cast<unsigned short>(other);
            q[kNvp + side] = static_cast<unsigned short>(i);
            // A joined edge is closed, so a third polygon on it cannot overwrite the link.
            openEdge.erase(it);
        }
    }

    // The ground is flat under each polygon: a fan of triangles over its own corners.
    std::vector<unsigned int> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<unsigned char> detailTris;
    for (int i = 0; i < polyCount; ++i) {
        const unsigned short* p = &polys[static_cast<std::size_t>(i) * 2 * kNvp];
        int n = 0;
        while (n < kNvp && p[n] != kNone) ++n;
        // First vertex, vertex count, first triangle, triangle count. A quad followed by a
        // triangle gives 0, 4, 0, 2 and then 4, 3, 2, 1.
        detailMeshes.insert(detailMeshes.end(),
                            {static_cast<unsigned>(detailVerts.size() / 3), static_cast<unsigned>(n),
                             static_cast<unsigned>(detailTris.size() / 4),
                             static_cast<unsigned>(n - 2)});
        for (int k = 0; k < n; ++k) {
            const unsigned short* v = &verts[static_cast<std::size_t>(p[k]) * 3];
            detailVerts.insert(detailVerts.end(), {lo.x + v[0] * in.cellSize,
                                                   lo.y + v[1] * in.cellHeight,
                                                   lo.z + v[2] * in.cellSize});
        }
        // Each triangle's edges that lie on the polygon's outline are flagged, two bits each.
        for (int k = 2; k < n; ++k) {
            // The edge from k - 1 to k is always outline; the fan's first and last triangles add
            // one more each. A quad gets 5 and then 20.
            unsigned char flags = 1u << 2;
            if (k == 2) flags |= 1u << 0;
            if (k == n - 1) flags |= 1u << 4;
            detailTris.insert(detailTris.end(), {0, static_cast<unsigned char>(k - 1),
                                                 static_cast<unsigned char>(k), flags});
        }
    }

    // Detour's query filter passes over polygons whose flags are zero, so each needs a bit set.
    std::vector<unsigned short> flags(static_cast<std::size_t>(polyCount), kWalkFlag);
    std::vector<unsigned char> areas(static_cast<std::size_t>(polyCount), 0);
    dtNavMeshCreateParams p{};
    // Detour reads these arrays through bare pointers, so the vectors must outlive the
    // dtCreateNavMeshData call.
    p.verts = verts.data();
    p.vertCount = static_cast<int>(verts.size() / 3);
    p.polys = polys.data();
    p.polyFlags = flags.data();
    p.polyAreas = areas.data();
    p.polyCount = polyCount;
    p.nvp = kNvp;
    p.detailMeshes = detailMeshes.data();
    p.detailVerts = detailVerts.data();
    p.detailVertsCount = static_cast<int>(detailVerts.size() / 3);
    p.detailTris = detailTris.data();
    p.detailTriCount = static_cast<int>(detailTris.size() / 4);
    p.walkableHeight = in.agentHeight;
    p.walkableRadius = in.agentRadius;
    p.walkableClimb = in.maxClimb;
    p.bmin[0] = lo.x, p.bmin[1] = lo.y, p.bmin[2] = lo.z;
    // Level ground would give a box of no height, so it is made at least one cell tall.
    p.bmax[0] = hi.x, p.bmax[1] = std::max(hi.y, lo.y + in.cellHeight), p.bmax[2] = hi.z;
    p.cs = in.cellSize;
    p.ch = in.cellHeight;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "Detour could not build the tile";
        return {};
    }
    return NavTileData(data, size);
}

// The old mesh goes before the new tile is checked, and built_ is set even on failure. No ground
// faces are filled in here; without them onGround leaves points at mesh height.
bool NavWorld::Adopt(NavTileData tile) {
    clearMesh();
    built_ = true;
    hash_ = 0;
    if (tile.empty()) return false;
    auto d = std::make_unique<Detour>();
    d->mesh = dtAllocNavMesh();
    if (!d->mesh || !dtStatusSucceed(d->mesh->init(tile.data(), tile.size(), DT_TILE_FREE_DATA)))
        return false;
    // The mesh frees the data from now on, so the tile lets go only once init has succeeded;
    // releasing earlier would leak it on failure.
    tile.release();
    if (!createCrowd(*d)) return false;
    dt_ = std::move(d);
    placeAll();
    return true;
}

}  // namespace hf
