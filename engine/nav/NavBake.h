// Baking a navigation tile from world triangles with Recast, and keeping baked tiles in an
// on-disk cache keyed by a hash of everything the bake reads.
#pragma once

#include <cstdint>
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

struct NavBakeInput {
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
    NavBakeSettings settings;
    std::vector<NavLinkInput> links;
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
inline constexpr std::uint32_t kNavFormatVersion = 1;

// A hash of the triangles, the settings, the links and the format version.
std::uint64_t HashNavInput(const NavBakeInput& input);
std::string HashHex(std::uint64_t hash);

// Bakes one tile. On failure (nothing walkable, a level too large for one tile) the result is
// empty and `error` says why in a designer's words.
NavTileData BakeNavTile(const NavBakeInput& input, std::string& error);

// The cache. Reading returns empty for a missing, truncated or corrupt file; writing goes
// through a temporary file and a rename so a reader never sees half a file.
NavTileData ReadNavCache(const std::string& dir, std::uint64_t hash);
bool WriteNavCache(const std::string& dir, std::uint64_t hash, const NavTileData& tile);
std::string NavCachePath(const std::string& dir, std::uint64_t hash);

}  // namespace hf
