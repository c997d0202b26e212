// Cutting a level into navigation tiles, hashing what each is baked from, and baking the tiles
// the cache does not hold on a pool of threads.
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/nav/NavBake.h"
#include "engine/nav/NavHash.h"

namespace hf {

namespace {

// More (tile, triangle) pairs than this is a level no phone could hold the mesh of.
constexpr double kMaxTileEntries = 1 << 24;
constexpr std::size_t kMaxTiles = 1 << 20;
constexpr double kMaxTileCoordinate = 1 << 28;
// A bake reports its progress once it has run this long or has more tiles than this to bake,
// at most once per step of this many percent.
constexpr double kQuietSeconds = 0.5;
constexpr int kQuietTiles = 64;
constexpr int kProgressStep = 5;

// The level's tiles with what each is baked from, or an error in a designer's words.
struct Plan {
    std::vector<NavTileInput> inputs;
    std::vector<std::uint64_t> hashes;
    float origin[3]{};
    float tileWidth = 0, tileDepth = 0;
};

bool validate(const NavBakeInput& in, std::string& error) {
    const int nverts = static_cast<int>(in.vertices.size());
    if (in.vertices.empty() || in.indices.size() < 3) {
        error = "no static colliders to walk on";
        return false;
    }
    for (int idx : in.indices)
        if (idx < 0 || idx >= nverts) {
            error = "a collider gave a triangle index out of range";
            return false;
        }
    // Recast would turn such a corner into grid cells with undefined results.
    for (const Vec3& v : in.vertices)
        if (!IsFinite(v)) {
            error = "a collider gave a corner that is not a finite point";
            return false;
        }
    return true;
}

// A level that fits one tile is baked as one tile over its own bounds, as it always was.
bool planSingle(const NavBakeInput& in, Plan& plan) {
    const NavBakeSettings& s = in.settings;
    const int limit = in.tiling.singleTileCells;
    if (limit <= 0) return false;
    NavTileInput input;
    rcCalcBounds(&in.vertices[0].x, static_cast<int>(in.vertices.size()), input.bmin, input.bmax);
    // Room above the highest surface so its clearance counts as open.
    input.bmax[1] += s.agentHeight;
    const double columns = (static_cast<double>(input.bmax[0]) - input.bmin[0]) / s.cellSize + 0.5;
    const double rows = (static_cast<double>(input.bmax[2]) - input.bmin[2]) / s.cellSize + 0.5;
    if (!(columns <= limit && rows <= limit)) return false;
    const int ntris = static_cast<int>(in.indices.size() / 3);
    input.triangles.resize(static_cast<std::size_t>(ntris));
    for (int i = 0; i < ntris; ++i) input.triangles[static_cast<std::size_t>(i)] = i;
    for (int i = 0; i < static_cast<int>(in.links.size()); ++i) input.links.push_back(i);
    rcVcopy(plan.origin, input.bmin);
    plan.tileWidth = input.bmax[0] - input.bmin[0];
    plan.tileDepth = input.bmax[2] - input.bmin[2];
    plan.hashes.push_back(HashNavInput(in));
    plan.inputs.push_back(std::move(input));
    return true;
}

std::uint64_t hashTile(const NavBakeInput& in, const NavTileInput& t) {
    nav::Fnv h;
    h.bytes("tile", 4);
    h.value(kNavFormatVersion);
    h.value(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
    const NavBakeSettings& s = in.settings;
    for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight})
        h.value(f);
    for (int v : {in.tiling.tileCells, t.border, t.x, t.z}) h.value(v);
    h.bytes(t.bmin, sizeof t.bmin);
    h.bytes(t.bmax, sizeof t.bmax);
    // The triangles by their corners: other colliders coming or going shift the indices.
    h.value(static_cast<std::uint64_t>(t.triangles.size()));
    for (int tri : t.triangles)
        for (int k = 0; k < 3; ++k)
            h.value(in.vertices[static_cast<std::size_t>(
                in.indices[static_cast<std::size_t>(3 * tri + k)])]);
    h.value(static_cast<std::uint64_t>(t.links.size()));
    for (int i : t.links) {
        const NavLinkInput& l = in.links[static_cast<std::size_t>(i)];
        h.value(i);  // baked in as the link's id
        h.value(l.start);
        h.value(l.end);
        h.value(l.radius);
        h.value(static_cast<std::uint8_t>(l.bidirectional));
    }
    return h.get();
}

// Tiles sit on a grid fixed to the world, so growing the level elsewhere leaves a tile's
// bounds, and so its cache file, alone.
bool planTiles(const NavBakeInput& in, Plan& plan, std::string& error) {
    const NavBakeSettings& s = in.settings;
    const int cells = std::clamp(in.tiling.tileCells, 16, 2048);
    const float tileW = static_cast<float>(cells) * s.cellSize;
    const int border = static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3;
    const double pad = border * static_cast<double>(s.cellSize);
    plan.tileWidth = plan.tileDepth = tileW;

    // The triangles touching each tile, their box against the tile's with its border.
    std::map<std::pair<int, int>, std::vector<int>> touching;  // keyed by (z, x): grid order
    const int ntris = static_cast<int>(in.indices.size() / 3);
    double entries = 0;
    for (int t = 0; t < ntris; ++t) {
        const Vec3& a = in.vertices[static_cast<std::size_t>(in.indices[3 * t])];
        const Vec3& b = in.vertices[static_cast<std::size_t>(in.indices[3 * t + 1])];
        const Vec3& c = in.vertices[static_cast<std::size_t>(in.indices[3 * t + 2])];
        const double lo[2] = {std::min({a.x, b.x, c.x}) - pad, std::min({a.z, b.z, c.z}) - pad};
        const double hi[2] = {std::max({a.x, b.x, c.x}) + pad, std::max({a.z, b.z, c.z}) + pad};
        const double x0 = std::floor(lo[0] / tileW), x1 = std::floor(hi[0] / tileW);
        const double z0 = std::floor(lo[1] / tileW), z1 = std::floor(hi[1] / tileW);
        entries += (x1 - x0 + 1) * (z1 - z0 + 1);
        // Also keeps tile coordinates of far-flung or broken geometry within an int.
        const bool inRange = std::abs(x0) < kMaxTileCoordinate &&
                             std::abs(x1) < kMaxTileCoordinate &&
                             std::abs(z0) < kMaxTileCoordinate && std::abs(z1) < kMaxTileCoordinate;
        if (!inRange || !(entries <= kMaxTileEntries)) {
            error = "level too large to bake at cell size " + std::to_string(s.cellSize);
            return false;
        }
        for (int z = static_cast<int>(z0); z <= static_cast<int>(z1); ++z)
            for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x)
                touching[{z, x}].push_back(t);
        if (touching.size() > kMaxTiles) {
            error = "level too large to bake at cell size " + std::to_string(s.cellSize);
            return false;
        }
    }

    // Each link is baked with the tile its start lies on, by the test Detour applies.
    std::map<std::pair<int, int>, std::vector<int>> linksOn;
    for (int i = 0; i < static_cast<int>(in.links.size()); ++i) {
        const Vec3 p = in.links[static_cast<std::size_t>(i)].start;
        auto cell = [&](float v) {
            auto n = static_cast<int>(std::floor(static_cast<double>(v) / tileW));
            if (v < static_cast<float>(n) * tileW) --n;
            if (v >= static_cast<float>(n + 1) * tileW) ++n;
            return n;
        };
        const double far = kMaxTileCoordinate * static_cast<double>(tileW);
        if (IsFinite(p) && std::abs(p.x) < far && std::abs(p.z) < far)
            linksOn[{cell(p.z), cell(p.x)}].push_back(i);
    }

    for (auto& [key, tris] : touching) {
        NavTileInput input;
        input.z = key.first;
        input.x = key.second;
        input.border = border;
        input.triangles = std::move(tris);
        float minY = std::numeric_limits<float>::max(), maxY = -minY;
        for (int t : input.triangles)
            for (int k = 0; k < 3; ++k) {
                const float y = in.vertices[static_cast<std::size_t>(in.indices[3 * t + k])].y;
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        // Heights on one grid for every tile, so neighbours round the ground alike.
        input.bmin[0] = static_cast<float>(input.x) * tileW;
        input.bmin[1] = std::floor(minY / s.cellHeight) * s.cellHeight;
        input.bmin[2] = static_cast<float>(input.z) * tileW;
        input.bmax[0] = static_cast<float>(input.x + 1) * tileW;
        input.bmax[1] = maxY + s.agentHeight;
        input.bmax[2] = static_cast<float>(input.z + 1) * tileW;
        if (auto l = linksOn.find(key); l != linksOn.end()) input.links = l->second;
        plan.hashes.push_back(hashTile(in, input));
        plan.inputs.push_back(std::move(input));
    }
    return true;
}

// Runs `job(i)` for every i below `count` on `threads` threads, the calling one among them;
// `tick` runs on the calling thread after each of its jobs.
template <class Job, class Tick>
void runPool(int count, int threads, Job job, Tick tick) {
    std::atomic<int> next{0};
    // Whichever thread finishes a tile reports, one at a time: the calling thread may finish
    // none at all when the others are quicker to start.
    std::mutex reporting;
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            job(i);
            const std::lock_guard<std::mutex> lock(reporting);
            tick();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min(threads, count); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

int threadCount(const NavTiling& tiling) {
    if (tiling.threads > 0) return tiling.threads;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

bool BakeNavTiles(const NavBakeInput& in, const std::string& cacheDir, bool useCache,
                  const NavProgress& progress, NavMeshTiles& out, std::string& error) {
    error.clear();
    out = NavMeshTiles{};
    if (!validate(in, error)) return false;
    Plan plan;
    if (!planSingle(in, plan) && !planTiles(in, plan, error)) return false;
    std::copy(std::begin(plan.origin), std::end(plan.origin), out.origin);
    out.tileWidth = plan.tileWidth;
    out.tileDepth = plan.tileDepth;
    const int count = static_cast<int>(plan.inputs.size());
    const int threads = threadCount(in.tiling);
    out.tiles.resize(static_cast<std::size_t>(count));

    // The cache first, on this thread alone: threads opening files in one folder wait on each
    // other, and reading is quicker than baking anyway. What is left is what must be baked.
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        NavTile& t = out.tiles[static_cast<std::size_t>(i)];
        const bool found =
            useCache && ReadNavCache(cacheDir, plan.hashes[static_cast<std::size_t>(i)], t.data) !=
                            NavCacheRead::Missing;
        t.x = plan.inputs[static_cast<std::size_t>(i)].x;
        t.z = plan.inputs[static_cast<std::size_t>(i)].z;
        t.hash = plan.hashes[static_cast<std::size_t>(i)];
        if (!found) missing.push_back(i);
    }

    const auto started = std::chrono::steady_clock::now();
    const int total = static_cast<int>(missing.size());
    std::atomic<int> done{0};
    std::atomic<bool> writeFailed{false};
    std::vector<std::string> errors(missing.size());
    int reported = -1;  // the last percent step reported
    auto tick = [&] {
        if (!progress) return;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (total <= kQuietTiles && seconds < kQuietSeconds) return;
        const int n = done.load();
        const int step = n * 100 / std::max(1, total) / kProgressStep;
        if (step <= reported) return;
        reported = step;
        progress({n, total, seconds});
    };
    runPool(
        total, threads,
        [&](int k) {
            const int i = missing[static_cast<std::size_t>(k)];
            NavTile& t = out.tiles[static_cast<std::size_t>(i)];
            t.data = BakeNavTile(in, plan.inputs[static_cast<std::size_t>(i)],
                                 errors[static_cast<std::size_t>(k)]);
            t.baked = true;
            if (errors[static_cast<std::size_t>(k)].empty() && !cacheDir.empty() &&
                !WriteNavCache(cacheDir, t.hash, t.data))
                writeFailed = true;
            ++done;
        },
        tick);
    // The line that says every tile is done, unless the last tile's report already said so
    // (a quiet bake says nothing at all).
    if (reported < 100 / kProgressStep) tick();
    out.baked = total;
    out.cacheWriteFailed = writeFailed;
    for (const std::string& e : errors)
        if (!e.empty()) {
            error = e;
            return false;
        }
    return true;
}

}  // namespace hf
