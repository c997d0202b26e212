// The Recast pipeline (rasterize, filter, regions, contours, polygons, detail) for one tile,
// and the cache files that let an unchanged scene skip it.
#include "engine/nav/NavBake.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hf {

NavTileData::~NavTileData() {
    if (data_) dtFree(data_);
}

NavTileData::NavTileData(NavTileData&& o) noexcept : data_(o.data_), size_(o.size_) {
    o.data_ = nullptr;
    o.size_ = 0;
}

NavTileData& NavTileData::operator=(NavTileData&& o) noexcept {
    if (this == &o) return *this;
    if (data_) dtFree(data_);
    data_ = o.data_;
    size_ = o.size_;
    o.data_ = nullptr;
    o.size_ = 0;
    return *this;
}

unsigned char* NavTileData::release() {
    unsigned char* d = data_;
    data_ = nullptr;
    size_ = 0;
    return d;
}

namespace {

// FNV-1a, 64 bit: stable across runs and machines of the same byte order.
class Fnv {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    std::uint64_t get() const { return h_; }

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

// Recast reports its own failures through the context; keep the last one for the message.
class BakeContext final : public rcContext {
public:
    BakeContext() : rcContext(true) {}
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(len));
    }
};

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

constexpr unsigned short kWalkFlag = 1;
constexpr unsigned char kGroundArea = 0;
constexpr unsigned char kLinkArea = 1;

struct CacheHeader {
    char magic[4] = {'H', 'F', 'N', 'M'};
    std::uint32_t version = kNavFormatVersion;
    std::uint64_t inputHash = 0;
    std::uint64_t dataHash = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t reserved = 0;
};

}  // namespace

std::uint64_t HashNavInput(const NavBakeInput& in) {
    Fnv h;
    h.value(kNavFormatVersion);
    h.value(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
    const NavBakeSettings& s = in.settings;
    for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight})
        h.value(f);
    h.value(static_cast<std::uint64_t>(in.vertices.size()));
    if (!in.vertices.empty()) h.bytes(in.vertices.data(), in.vertices.size() * sizeof(Vec3));
    h.value(static_cast<std::uint64_t>(in.indices.size()));
    if (!in.indices.empty()) h.bytes(in.indices.data(), in.indices.size() * sizeof(int));
    h.value(static_cast<std::uint64_t>(in.links.size()));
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
    for (int i = 15; i >= 0; --i, hash >>= 4) s[static_cast<std::size_t>(i)] = digits[hash & 0xF];
    return s;
}

NavTileData BakeNavTile(const NavBakeInput& in, std::string& error) {
    const NavBakeSettings& s = in.settings;
    const int nverts = static_cast<int>(in.vertices.size());
    const int ntris = static_cast<int>(in.indices.size() / 3);
    if (nverts == 0 || ntris == 0) {
        error = "no static colliders to walk on";
        return {};
    }
    for (int idx : in.indices)
        if (idx < 0 || idx >= nverts) {
            error = "a collider gave a triangle index out of range";
            return {};
        }
    const float* verts = &in.vertices[0].x;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // Room above the highest surface so its clearance counts as open.
    cfg.bmax[1] += s.agentHeight;
    // The grid is sized in doubles first: far-flung geometry would overflow Recast's int sizes
    // and slip past the guard as a small or negative count.
    const double columns = (static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs + 0.5;
    const double rows = (static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs + 0.5;
    if (!(columns * rows <= static_cast<double>(kMaxCells))) {
        error = "level too large for one navigation tile at cell size " + std::to_string(cfg.cs);
        return {};
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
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
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, in.indices.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, in.indices.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return fail("rasterizing");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compacting");
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("eroding");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions");

    RcPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours");
    RcPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    if (pmesh->npolys == 0) {
        error = "no walkable surface (nothing flat and wide enough for the agent)";
        return {};
    }
    RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *dmesh))
        return fail("detail mesh");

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
    for (std::size_t i = 0; i < in.links.size(); ++i) {
        const NavLinkInput& l = in.links[i];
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
    p.offMeshConCount = static_cast<int>(in.links.size());
    if (p.offMeshConCount > 0) {
        p.offMeshConVerts = linkVerts.data();
        p.offMeshConRad = linkRadii.data();
        p.offMeshConFlags = linkFlags.data();
        p.offMeshConAreas = linkAreas.data();
        p.offMeshConDir = linkDirs.data();
        p.offMeshConUserID = linkIds.data();
    }
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.maxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "building the Detour tile failed (too many polygons or vertices for one tile)";
        return {};
    }
    return NavTileData(data, size);
}

std::string NavCachePath(const std::string& dir, std::uint64_t hash) {
    return (std::filesystem::path(dir) / HashHex(hash)).string();
}

NavTileData ReadNavCache(const std::string& dir, std::uint64_t hash) {
    if (dir.empty()) return {};
    std::ifstream f(NavCachePath(dir, hash), std::ios::binary);
    if (!f) return {};
    CacheHeader h;
    if (!f.read(reinterpret_cast<char*>(&h), sizeof h)) return {};
    const CacheHeader expect;
    if (std::memcmp(h.magic, expect.magic, 4) != 0 || h.version != kNavFormatVersion ||
        h.inputHash != hash || h.dataSize == 0 || h.dataSize > (1u << 30))
        return {};
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(h.dataSize), DT_ALLOC_PERM));
    if (!data) return {};
    NavTileData tile(data, static_cast<int>(h.dataSize));
    if (!f.read(reinterpret_cast<char*>(data), h.dataSize)) return {};
    // A longer file is not ours either.
    if (f.peek() != std::char_traits<char>::eof()) return {};
    Fnv check;
    check.bytes(data, h.dataSize);
    if (check.get() != h.dataHash) return {};
    return tile;
}

bool WriteNavCache(const std::string& dir, std::uint64_t hash, const NavTileData& tile) {
    if (dir.empty() || tile.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string target = NavCachePath(dir, hash);
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        CacheHeader h;
        h.inputHash = hash;
        h.dataSize = static_cast<std::uint32_t>(tile.size());
        Fnv check;
        check.bytes(tile.data(), static_cast<std::size_t>(tile.size()));
        h.dataHash = check.get();
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        f.write(reinterpret_cast<const char*>(tile.data()), tile.size());
        f.close();
        if (!f) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace hf
