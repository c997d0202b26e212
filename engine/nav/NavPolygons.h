// A navigation tile made straight from convex polygons that a level lays out itself (a grid of
// rooms, a generated maze), with no bake: shared corners are welded, edges that two polygons
// share become links, and the ground is taken as flat under each polygon.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavBake.h"

namespace hf {

struct NavPolygonInput {
    // Each polygon's corners in order around it, either way round; 3 to 6 corners, convex.
    std::vector<std::vector<Vec3>> polygons;
    // Corners closer than this (horizontally, and in height) are one corner, and the tile stores
    // positions on this grid.
    float cellSize = 0.002f;
    float cellHeight = 0.01f;
    // The agent the tile is meant for (Detour keeps them; the polygons already leave room).
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float maxClimb = 0.4f;
};

// The tile in Detour's layout, or empty with `error` saying why (too few or too many corners,
// a polygon folded back on itself, a level too large for the grid).
NavTileData BuildNavPolygons(const NavPolygonInput& input, std::string& error);

}  // namespace hf
