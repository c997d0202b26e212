// Reusing baked levels: where the cache lives, and a scene's mesh read from it or baked afresh
// and written back.
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

std::string NavWorld::cacheDir;
int NavWorld::bakeCount = 0;

std::string NavWorld::ResolvedCacheDir() {
    if (!cacheDir.empty()) return cacheDir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::string(xdg) + "/hushfall/navmesh";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/hushfall/navmesh";
    return {};
}

bool NavWorld::loadMesh(const NavBakeInput& input, Detour& into, std::string& error) {
    const std::string dir = ResolvedCacheDir();
    NavTileData tile = ReadNavCache(dir, hash_);
    fromCache_ = !tile.empty();
    // Two rounds: a cached tile Detour refuses is baked afresh.
    for (int round = 0; round < 2 && !into.mesh; ++round) {
        if (tile.empty()) {
            fromCache_ = false;
            ++bakeCount;
            tile = BakeNavTile(input, error);
            if (tile.empty()) return false;
            if (!WriteNavCache(dir, hash_, tile) && !dir.empty())
                Log::Error("navigation: could not write the mesh cache in " + dir);
        }
        dtNavMesh* mesh = dtAllocNavMesh();
        if (mesh && dtStatusSucceed(mesh->init(tile.data(), tile.size(), DT_TILE_FREE_DATA))) {
            tile.release();
            into.mesh = mesh;
        } else {
            dtFreeNavMesh(mesh);
            tile = NavTileData{};
        }
    }
    if (!into.mesh) error = "the baked tile could not be loaded";
    return into.mesh != nullptr;
}

}  // namespace hf
