// The Recast pipeline (rasterize, filter, regions, contours, polygons, detail) for one tile,
// and the hash of a whole level's input.
#include "engine/nav/NavBake.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>

#include "engine/nav/NavHash.h"

namespace hf {

// Turns one tile's triangles and links into the binary tile that Detour loads, and computes a hash
// over a level's whole input. BakeNavTile runs the Recast steps in a fixed order, each reading
// what the previous ones built, then packs the polygons, detail mesh and links with Detour. The
// finished buffer belongs to a NavTileData, which frees it with dtFree unless it is moved or
// released first.
NavTileData::~NavTileData() {
    if (data_) dtFree(data_);
}

// The source is emptied so that only one object frees the buffer.
NavTileData::NavTileData(NavTileData&& o) noexcept : data_(o.data_), size_(o.size_) {
    o.data_ = nullptr;
    o.size_ = 0;
}

NavTileData& NavTileData::operator=(NavTileData&& o) noexcept {
    // Without this test, assigning an object to itself would free the very buffer it should keep.
    if (this == &o) return *this;
    if (data_) dtFree(data_);
    data_ = o.data_;
    size_ = o.size_;
    o.data_ = nullptr;
    o.size_ = 0;
    return *this;
}

// Ownership passes to the caller, who must free the buffer with dtFree or let Detour own it.
unsigned char* NavTileData::release() {
    unsigned char* d = data_;
    data_ = nullptr;
    size_ = 0;
    return d;
}

namespace {

// Recast reports its own failures through the context; keep the last one for the message.
class BakeContext final : public rcContext {
public:
    // Logging must be enabled here, or Recast's messages do not reach doLog.
    BakeContext() : rcContext(true) {}
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(len));
    }
};

// Frees a Recast object with its matching function on every way out of the bake, early returns
// included. Copying is deleted because two owners would free the same object twice.
template <class T, void (*Free)(T*)>
struct RcPtr {
    T* p;
    explicit RcPtr(T* ptr) : p(ptr) {}
    ~RcPtr() { Free(p); }
    RcPtr(const RcPtr&) = delete;
    RcPtr& operator=(const RcPtr&) = delete;
    T& operator*() const { return *p; }
    T* operator->() const { return p; }
};

// One tile holds at most this many grid columns; past it the bake would take minutes and
// polygon vertices would overflow Detour's 16-bit coordinates.
constexpr long long kMaxCells = 4096ll * 4096ll;

// Detour's query filter accepts a polygon only if it shares a flag bit with the filter, so
// polygons with flags 0 are closed to walking.
constexpr unsigned short kWalkFlag = 1;
constexpr unsigned char kGroundArea = 0;
constexpr unsigned char kLinkArea = 1;

}  // namespace

// The two version numbers go in first, so a change of format gives a new hash even for the same
// level. Any new setting or link field that affects the bake must be added here, or changing it
// would leave the hash as it was.
std::uint64_t HashNavInput(const NavBakeInput& in) {
    nav::Fnv h;
    h.value(kNavFormatVersion);
    h.value(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
    const NavBakeSettings& s = in.settings;
    for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight})
        h.value(f);
    // Each array is preceded by its count, so the same bytes divided differently between vertices,
    // indices and links do not feed the hash the same sequence.
    h.value(static_cast<std::uint64_t>(in.vertices.size()));
    if (!in.vertices.empty()) h.bytes(in.vertices.data(), in.vertices.size() * sizeof(Vec3));
    h.value(static_cast<std::uint64_t>(in.indices.size()));
    if (!in.indices.empty()) h.bytes(in.indices.data(), in.indices.size() * sizeof(int));
    h.value(static_cast<std::uint64_t>(in.links.size()));
    // Links are hashed field by field, which keeps any padding bytes of the struct out of the
    // result.
    for (const NavLinkInput& l : in.links) {
        h.value(l.start);
        h.value(l.end);
        h.value(l.radius);
        h.value(static_cast<std::uint8_t>(l.bidirectional));
    }
    return h.get();
}

std::string HashHex(std::uint64_t hash) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    // Fills from the right, four bits at a time, and keeps leading zeros: 0x2f becomes fourteen
    // zeros followed by "2f".
    for (int i = 15; i >= 0; --i, hash >>= 4) s[static_cast<std::size_t>(i)] = digits[hash & 0xF];
    return s;
}

// An empty result has two meanings: with an empty error the tile has nothing to walk on, with a
// message the bake failed. Callers have to look at both.
NavTileData BakeNavTile(const NavBakeInput& in, const NavTileInput& tile, std::string& error) {
    error.clear();
    const NavBakeSettings& s = in.settings;
    const int nverts = static_cast<int>(in.vertices.size());
    std::vector<int> tris;
    tris.reserve(tile.triangles.size() * 3);
    // Triangle 5 copies indices 15, 16 and 17. They still refer to the whole level's vertices,
    // which are passed on unchanged.
    for (int t : tile.triangles)
        tris.insert(tris.end(), in.indices.begin() + 3 * t, in.indices.begin() + 3 * t + 3);
    const int ntris = static_cast<int>(tile.triangles.size());
    // Also protects the access to the first vertex below, which needs a non-empty array.
    if (nverts == 0 || ntris == 0) return {};
    const float* verts = &in.vertices[0].x;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Sizes become whole cells, rounded to the cautious side: height and radius up, climb down.
    // With cells of 0.25, a height of 1.8 gives 8, a climb of 0.4 gives 1 and a radius of 0.4
    // gives 2. Recast needs a height of at least 3 cells.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells: at a cell size of 0.25, isolated regions under 64 cells, or 4
    // square metres, are dropped. Regions under 400 cells are merged into neighbours where
    // possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour accepts at most 6 vertices per polygon, so a larger value would make the final step
    // fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.borderSize = tile.border;
    rcVcopy(cfg.bmin, tile.bmin);
    rcVcopy(cfg.bmax, tile.bmax);
    // The tile grows sideways by its border, so that erosion and regions at its edge take account
    // of the geometry beyond. A border of 5 cells of 0.25 adds 1.25 on each side; the height range
    // is unchanged.
    const float pad = static_cast<float>(tile.border) * cfg.cs;
    cfg.bmin[0] -= pad;
    cfg.bmin[2] -= pad;
    cfg.bmax[0] += pad;
    cfg.bmax[2] += pad;
    // The grid is sized in doubles first: far-flung geometry would overflow Recast's int sizes
    // and slip past the guard as a small or negative count.
    const double columns = (static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs + 0.5;
    const double rows = (static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs + 0.5;
    // Written as a negated comparison so that a NaN size is refused as well.
    if (!(columns * rows <= static_cast<double>(kMaxCells))) {
        error = "level too large for one navigation tile at cell size " + std::to_string(cfg.cs);
        return {};
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Checked again on the integer sizes Recast actually uses, since its own rounding can differ
    // slightly from the estimate.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        error = "level too large for one navigation tile at cell size " + std::to_string(cfg.cs);
        return {};
    }

    BakeContext ctx;
    auto fail = [&](const char* step) {
        error = std::string(step) + " failed";
        if (!ctx.lastError.empty()) error += ": " + ctx.lastError;
        return NavTileData{};
    };

    RcPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return fail("heightfield");
    // Triangles start as unwalkable and only those within the slope limit are marked. Steep ones
    // are still rasterized, so they stand as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return fail("rasterizing");
    // The order matters: this filter can make low steps walkable again, so the ledge filter must
    // come after it or its result would be overridden.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compacting");
    // Shrinks the floor by the agent's radius, so that a path for the agent's centre keeps its
    // body off the walls.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("eroding");
    // The regions are grown from this distance field, so it has to exist first.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions");

    RcPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours");
    RcPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    if (pmesh->npolys == 0) return {};
    RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *dmesh))
        return fail("detail mesh");

    // Recast's area ids are replaced by this engine's. Ground has the value 0, the same as
    // RC_NULL_AREA, so from here on the flag alone tells walkable polygons from the others.
    for (int i = 0; i < pmesh->npolys; ++i) {
        const bool walkable = pmesh->areas[i] == RC_WALKABLE_AREA;
        pmesh->areas[i] = walkable ? kGroundArea : RC_NULL_AREA;
        pmesh->flags[i] = walkable ? kWalkFlag : 0;
    }

    std::vector<float> linkVerts;
    std::vector<float> linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirs;
    std::vector<unsigned int> linkIds;
    // The arrays run in parallel, with six floats per link in linkVerts and one entry in each of
    // the others. The id stored is the link's index in the whole level, not in this tile, so it
    // leads back to in.links.
    for (int i : tile.links) {
        const NavLinkInput& l = in.links[static_cast<std::size_t>(i)];
        linkVerts.insert(linkVerts.end(),
                         {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
        linkRadii.push_back(std::max(l.radius, s.agentRadius));
        linkFlags.push_back(kWalkFlag);
        linkAreas.push_back(kLinkArea);
        linkDirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        linkIds.push_back(static_cast<unsigned int>(i));
    }

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.offMeshConCount = static_cast<int>(tile.links.size());
    // These pointers refer to the local vectors, which must stay unchanged until the tile data has
    // been created.
    if (p.offMeshConCount > 0) {
        p.offMeshConVerts = linkVerts.data();
        p.offMeshConRad = linkRadii.data();
        p.offMeshConFlags = linkFlags.data();
        p.offMeshConAreas = linkAreas.data();
        p.offMeshConDir = linkDirs.data();
        p.offMeshConUserID = linkIds.data();
    }
    // These three are in world units, unlike the cell counts of the same names in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.maxClimb;
    // The polygon mesh's bounds no longer include the border, while those in cfg do; the tile must
    // have the former to line up with its neighbours.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    // Detour's second tile coordinate runs along the world's z axis.
    p.tileX = tile.x;
    p.tileY = tile.z;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "building the Detour tile failed (too many polygons or vertices for one tile)";
        return {};
    }
    // Detour allocated the buffer, and from here the returned object is responsible for freeing
    // it.
    return NavTileData(data, size);
}

}  // namespace hf
