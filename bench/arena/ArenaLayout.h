// The arena's fixed world: its random streams, the 400 boxes on a jittered lattice around the
// player's circle, the walkable points agents start and roam from, and the convex polygons
// the navigation mesh is made of.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace arena {

inline constexpr int kCells = 22;              // lattice cells along x and along z
inline constexpr double kCell = 100.0 / kCells;
inline constexpr int kBoxes = 400;
inline constexpr double kCircle = 20;          // the player's circle
inline constexpr double kBand = 4;             // cells this close to the circle stay free
inline constexpr double kHole = 0.9;           // a box's half width grown by the agent radius
inline constexpr double kDt = 1.0 / 60;
inline constexpr double kSlack = 1e-9;         // a timer at T - kSlack has run out
inline constexpr int kWarmupFrames = 120;
inline constexpr int kMeasuredFrames = 600;

// A 32-bit linear congruential stream; every random choice of the arena draws from one.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : x_(seed) {}
    std::uint32_t NextInt() {
        x_ = 1664525u * x_ + 1013904223u;
        return x_;
    }
    double NextU() { return NextInt() / 4294967296.0; }

private:
    std::uint32_t x_;
};

struct Point {
    double x = 0, z = 0;
};

struct Layout {
    int eligibleCells = 0;     // cells far enough from the circle, before thinning
    std::vector<int> cells;    // the boxes' cells (j * 22 + i), in lattice order
    std::vector<Point> boxes;  // box centres, one per kept cell
    std::vector<int> boxInCell;  // per cell, its box or -1
};

double CellCentre(int index);  // along either axis
Layout MakeLayout();

// A point of [-49, 49]^2 at least 1 away (on both axes) from every box centre, drawing two
// numbers a try.
Point Sample(const Layout& layout, Lcg& stream);

// The convex polygons of the walkable floor: each free cell whole, each cell with a box as four
// trapezoids round its hole.
std::vector<std::vector<hf::Vec3>> Polygons(const Layout& layout);

// Whether the segment from a to b (on the floor) passes over a box's footprint.
bool CrossesBox(const Layout& layout, Point a, Point b);

}  // namespace arena
