// Reusing baked tiles: where the cache lives, its files, and a scene's mesh put together from
// tiles read from it or baked afresh and written back.
#include <fcntl.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/nav/NavHash.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

// Turns a level's baked tiles into one Detour mesh, reusing tiles kept on disk. loadMesh resolves
// the cache directory, has BakeNavTiles fill the tile list, then passes that list to assemble,
// which moves each tile's memory into the new mesh. The cache functions work on one tile at a
// time, and any doubt about a file counts as a miss, so the worst outcome of a bad file is another
// bake. The members defined here are static, so the directory, tiling, progress sink and bake
// count are shared by every NavWorld.
std::string NavWorld::cacheDir;
int NavWorld::bakeCount = 0;
NavTiling NavWorld::tiling;
NavWorld::ProgressSink NavWorld::bakeProgress;

namespace {

// Written and read as raw memory, so the field order is the file layout: 4 + 4 + 8 + 8 + 4 + 4 =
// 32 bytes with no padding. Changing a field means bumping kNavFormatVersion.
struct CacheHeader {
    char magic[4] = {'H', 'F', 'N', 'M'};
    std::uint32_t version = kNavFormatVersion;
    std::uint64_t inputHash = 0;
    std::uint64_t dataHash = 0;
    std::uint32_t dataSize = 0;  // 0: the tile holds no walkable polygon
    std::uint32_t reserved = 0;
};

// Detour's reference to a polygon has 32 bits, shared by the tile, the polygon in it and a
// salt of at least 10 bits.
constexpr unsigned kRefBitsForTilesAndPolys = 22;

}  // namespace

std::string NavCachePath(const std::string& dir, std::uint64_t hash) {
    return (std::filesystem::path(dir) / HashHex(hash)).string();
}

namespace {

// Closes a file descriptor on the way out.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A read may deliver fewer bytes than asked, so it loops until n is used up. End of file before
// that counts as failure, while a read interrupted by a signal is tried again.
bool readAll(int fd, void* into, std::size_t n) {
    auto* p = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

// Plain POSIX reads: a big level reads a thousand of these files at every load.
NavCacheRead ReadNavCache(const std::string& dir, std::uint64_t hash, NavTileData& tile) {
    // Cleared first, so the caller holds an empty tile on every result except Tile.
    tile = NavTileData{};
    if (dir.empty()) return NavCacheRead::Missing;
    const Fd f{::open(NavCachePath(dir, hash).c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) return NavCacheRead::Missing;
    CacheHeader h;
    if (!readAll(f.fd, &h, sizeof h)) return NavCacheRead::Missing;
    const CacheHeader expect;
    // A longer file is not ours either.
    if (std::memcmp(h.magic, expect.magic, 4) != 0 || h.version != kNavFormatVersion ||
        h.inputHash != hash || h.dataSize > (1u << 30) ||
        static_cast<std::uint64_t>(st.st_size) != sizeof h + h.dataSize)
        return NavCacheRead::Missing;
    NavTileData read;
    if (h.dataSize > 0) {
        auto* data =
            static_cast<unsigned char*>(dtAlloc(static_cast<int>(h.dataSize), DT_ALLOC_PERM));
        if (!data) return NavCacheRead::Missing;
        // Takes ownership before the bytes are read, so a failed read or hash check below does not
        // leave the allocation without an owner.
        read = NavTileData(data, static_cast<int>(h.dataSize));
        if (!readAll(f.fd, data, h.dataSize)) return NavCacheRead::Missing;
    }
    // An empty tile passes here too: its stored hash is the one of zero bytes.
    nav::Fnv check;
    check.bytes(read.data(), h.dataSize);
    if (check.get() != h.dataHash) return NavCacheRead::Missing;
    if (read.empty()) return NavCacheRead::Empty;
    tile = std::move(read);
    return NavCacheRead::Tile;
}

bool WriteNavCache(const std::string& dir, std::uint64_t hash, const NavTileData& tile) {
    if (dir.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The result is not checked here; if the directory is missing, opening the temporary file
    // fails.
    fs::create_directories(dir, ec);
    const std::string target = NavCachePath(dir, hash);
    // The process id keeps two running programs from writing the same temporary file. It lies
    // beside the target, so the rename stays within one file system.
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        CacheHeader h;
        h.inputHash = hash;
        h.dataSize = static_cast<std::uint32_t>(tile.size());
        nav::Fnv check;
        check.bytes(tile.data(), static_cast<std::size_t>(tile.size()));
        h.dataHash = check.get();
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        if (!tile.empty()) f.write(reinterpret_cast<const char*>(tile.data()), tile.size());
        // Closing flushes the buffer, so a full disk shows up in the check below and not after the
        // rename.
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

std::string NavWorld::ResolvedCacheDir() {
    if (!cacheDir.empty()) return cacheDir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::string(xdg) + "/hushfall/navmesh";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/hushfall/navmesh";
    return {};
}

namespace {

// One dtNavMesh holding every tile that has polygons; null with `error` set when they do not
// fit Detour's references or Detour refuses one (`refused`).
dtNavMesh* assemble(NavMeshTiles& tiles, std::string& error, bool& refused) {
    refused = false;
    int count = 0, maxPolys = 1;
    for (const NavTile& t : tiles.tiles) {
        if (t.data.empty()) continue;
        ++count;
        maxPolys =
            std::max(maxPolys, reinterpret_cast<const dtMeshHeader*>(t.data.data())->polyCount);
    }
    if (count == 0) {
        error = "no walkable surface (nothing flat and wide enough for the agent)";
        return nullptr;
    }
    // Each count is rounded up to a power of two and turned into bits. 1000 tiles need 10 bits and
    // 300 polygons need 9, and 19 fits; 2000 tiles (11) of up to 5000 polygons (13) make 24, which
    // is refused.
    const unsigned tileBits = dtIlog2(dtNextPow2(static_cast<unsigned>(count)));
    const unsigned polyBits = dtIlog2(dtNextPow2(static_cast<unsigned>(maxPolys)));
    if (tileBits + polyBits > kRefBitsForTilesAndPolys) {
        error = "level too large for one navigation mesh (" + std::to_string(count) +
                " tiles of up to " + std::to_string(maxPolys) + " polygons); raise cellSize";
        return nullptr;
    }
    dtNavMeshParams params{};
    dtVcopy(params.orig, tiles.origin);
    params.tileWidth = tiles.tileWidth;
    params.tileHeight = tiles.tileDepth;
    params.maxTiles = count;
    params.maxPolys = maxPolys;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || !dtStatusSucceed(mesh->init(&params))) {
        dtFreeNavMesh(mesh);
        error = "out of memory for the navigation mesh";
        return nullptr;
    }
    for (NavTile& t : tiles.tiles) {
        if (t.data.empty()) continue;
        if (!dtStatusSucceed(
                mesh->addTile(t.data.data(), t.data.size(), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFreeNavMesh(mesh);
            error = "the baked tiles could not be loaded";
            refused = true;
            return nullptr;
        }
        // Only after addTile succeeds does the mesh own the memory; letting go here prevents a
        // double free. A refused tile still belongs to its NavTileData.
        t.data.release();
    }
    return mesh;
}

}  // namespace

bool NavWorld::loadMesh(const NavBakeInput& input, Detour& into, std::string& error) {
    const std::string dir = ResolvedCacheDir();
    NavProgress report;
    if (bakeProgress) report = [this](const NavBakeProgress& p) { bakeProgress(scene_.name(), p); };
    // Two rounds: cached tiles Detour refuses are baked afresh.
    for (int round = 0; round < 2; ++round) {
        NavMeshTiles tiles;
        if (!BakeNavTiles(input, dir, round == 0, report, tiles, error)) return false;
        // Both rounds add to the count, while fromCache_ reflects only the latest one.
        bakeCount += tiles.baked;
        fromCache_ = tiles.baked == 0;
        if (tiles.cacheWriteFailed && !dir.empty())
            Log::Error("navigation: could not write the mesh cache in " + dir);
        bool refused = false;
        into.mesh = assemble(tiles, error, refused);
        if (into.mesh) return true;
        // A second round helps only if Detour refused a tile and some tiles came from the cache.
        // With 3 of 40 baked, all 40 are baked again; with 40 of 40, the same data would come
        // back, so it gives up.
        if (!refused || tiles.baked == static_cast<int>(tiles.tiles.size())) return false;
    }
    return false;
}

}  // namespace hf
