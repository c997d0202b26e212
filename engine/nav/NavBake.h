// Baking a navigation mesh from world triangles with Recast, tile by tile over the machine's
// cores, and keeping each baked tile in an on-disk cache keyed by a hash of what it was baked
// from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavSettings.h"

namespace hf {

struct NavLinkInput {
    Vec3 start;
    Vec3 end;
    float radius = 0;
    bool bidirectional = true;
};

// How a level is cut into tiles and how many threads bake them.
struct NavTiling {
    // A tile's side in cells (25.6 m at the default cell size).
    int tileCells = 128;
    // A level whose grid is at most this many cells a side is baked as a single tile fitted to
    // its bounds, so small levels keep the mesh they always had. 0 cuts every level into tiles.
    int singleTileCells = 1024;
    // Threads baking tiles at once; 0 means one per core.
    int threads = 0;
};

struct NavBakeInput {
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
    NavBakeSettings settings;
    std::vector<NavLinkInput> links;
    NavTiling tiling;
};

// Tile data in Detour's layout, allocated with dtAlloc so a dtNavMesh may take it over.
class NavTileData {
public:
    NavTileData() = default;
    NavTileData(unsigned char* data, int size) : data_(data), size_(size) {}
    ~NavTileData();
    NavTileData(NavTileData&& o) noexcept;
    NavTileData& operator=(NavTileData&& o) noexcept;
    NavTileData(const NavTileData&) = delete;
    NavTileData& operator=(const NavTileData&) = delete;

    unsigned char* data() const { return data_; }
    int size() const { return size_; }
    bool empty() const { return !data_; }
    // Hands the memory over (to dtNavMesh with DT_TILE_FREE_DATA).
    unsigned char* release();

private:
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

// Bumped whenever the bake or the cache file changes meaning; old cache files stop matching.
inline constexpr std::uint32_t kNavFormatVersion = 2;

// A hash of the triangles, the settings, the links and the format version: the level's mesh
// as a whole, and the name of its cache file when it is baked as a single tile.
std::uint64_t HashNavInput(const NavBakeInput& input);
std::string HashHex(std::uint64_t hash);

// Where one tile lies and what it is baked from.
struct NavTileInput {
    int x = 0, z = 0;            // tile coordinates in the mesh's grid
    float bmin[3]{}, bmax[3]{};  // the tile's own bounds (the border lies around them)
    int border = 0;              // cells of neighbouring ground rasterized around the tile
    std::vector<int> triangles;  // the input's triangles touching the tile and its border
    std::vector<int> links;      // the input's links that start on the tile
};

// Bakes one tile. Empty data and an empty `error` mean the tile holds no walkable polygon;
// on failure `error` says why in a designer's words.
NavTileData BakeNavTile(const NavBakeInput& input, const NavTileInput& tile, std::string& error);

// A baked tile with its place in the grid.
struct NavTile {
    int x = 0, z = 0;
    std::uint64_t hash = 0;
    NavTileData data;    // empty: no walkable polygon here
    bool baked = false;  // baked in this run rather than read from the cache
};

// How far a long bake has come, reported on the calling thread.
struct NavBakeProgress {
    int done = 0;   // tiles baked or read so far
    int total = 0;  // tiles in the level
    double seconds = 0;
};
using NavProgress = std::function<void(const NavBakeProgress&)>;

// A whole level: its tiles in grid order and the grid they sit on.
struct NavMeshTiles {
    std::vector<NavTile> tiles;
    float origin[3]{};
    float tileWidth = 0, tileDepth = 0;
    int baked = 0;  // tiles baked afresh (the others came from the cache)
    bool cacheWriteFailed = false;
};

// Cuts the level into tiles, reads each unchanged tile from the cache in `cacheDir` (none when
// empty or `useCache` is false) and bakes the rest on a pool of threads, writing them back.
// Progress is reported once a bake has run for half a second or has many tiles to bake, every
// few percent. False with `error` set when the level cannot be baked.
bool BakeNavTiles(const NavBakeInput& input, const std::string& cacheDir, bool useCache,
                  const NavProgress& progress, NavMeshTiles& out, std::string& error);

// The cache, one file per tile. Reading gives Missing for an absent, truncated, corrupt or
// foreign file; writing goes through a temporary file and a rename so a reader never sees half
// a file. An empty tile is stored too, so a tile without ground is not baked at every load.
enum class NavCacheRead { Missing, Empty, Tile };
NavCacheRead ReadNavCache(const std::string& dir, std::uint64_t hash, NavTileData& tile);
bool WriteNavCache(const std::string& dir, std::uint64_t hash, const NavTileData& tile);
std::string NavCachePath(const std::string& dir, std::uint64_t hash);

}  // namespace hf
