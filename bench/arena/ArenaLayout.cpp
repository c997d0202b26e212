// Laying the arena out from its layout stream, and the polygons of its floor.
#include "ArenaLayout.h"

#include <algorithm>
#include <cmath>

namespace arena {

// Builds the arena's boxes on a 22 by 22 grid over the square from -50 to 50, and answers
// questions about the floor left between them. MakeLayout fills the Layout that the other
// functions read; Sample and Polygons find boxes by cell, CrossesBox scans them all. Random values
// depend on the order of draws, so one draw added or moved changes everything its stream yields
// afterwards.
double CellCentre(int index) {
    return -50 + kCell * (index + 0.5);
}

Layout MakeLayout() {
    Layout l;
    std::vector<int> cells;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i)
            if (std::abs(std::hypot(CellCentre(i), CellCentre(j)) - kCircle) >= kBand)
                cells.push_back(j * kCells + i);
    l.eligibleCells = static_cast<int>(cells.size());
    Lcg stream(12345);
    while (cells.size() > static_cast<std::size_t>(kBoxes))
        cells.erase(cells.begin() + stream.NextInt() % cells.size());
    l.cells = cells;
    l.boxInCell.assign(kCells * kCells, -1);
    for (int c : cells) {
        // At most 1 off the centre on each axis. With the 0.9 hole that reaches 1.9, inside the
        // cell's half width of 2.27, so Polygons can cut the hole without touching the cell's
        // edge.
        const double jx = -1 + 2 * stream.NextU();
        const double jz = -1 + 2 * stream.NextU();
        l.boxInCell[c] = static_cast<int>(l.boxes.size());
        l.boxes.push_back({CellCentre(c % kCells) + jx, CellCentre(c / kCells) + jz});
    }
    return l;
}

Point Sample(const Layout& l, Lcg& stream) {
    for (;;) {
        // Braces evaluate left to right, so x is drawn before z.
        const Point p{-49 + 98 * stream.NextU(), -49 + 98 * stream.NextU()};
        // Boxes stay inside their cells, so only the cell's own box and its neighbours'
        // could be that close.
        const int ci = std::clamp(static_cast<int>((p.x + 50) / kCell), 0, kCells - 1);
        const int cj = std::clamp(static_cast<int>((p.z + 50) / kCell), 0, kCells - 1);
        bool free = true;
        for (int j = std::max(cj - 1, 0); free && j <= std::min(cj + 1, kCells - 1); ++j)
            for (int i = std::max(ci - 1, 0); free && i <= std::min(ci + 1, kCells - 1); ++i) {
                const int b = l.boxInCell[j * kCells + i];
                // The limit of 1 is wider than the 0.9 hole, so an accepted point lies on a
                // polygon of the floor.
                if (b >= 0 && std::abs(p.x - l.boxes[b].x) < 1 && std::abs(p.z - l.boxes[b].z) < 1)
                    free = false;
            }
        if (free) return p;
    }
}

std::vector<std::vector<hf::Vec3>> Polygons(const Layout& l) {
    auto corner = [](int i, int j) {
        return hf::Vec3(static_cast<float>(-50 + kCell * i), 0, static_cast<float>(-50 + kCell * j));
    };
    std::vector<std::vector<hf::Vec3>> polys;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const hf::Vec3 A = corner(i, j), B = corner(i + 1, j), C = corner(i + 1, j + 1),
                           D = corner(i, j + 1);
            const int b = l.boxInCell[j * kCells + i];
            if (b < 0) {
                polys.push_back({A, B, C, D});
                continue;
            }
            const Point c = l.boxes[b];
            auto at = [](double x, double z) {
                return hf::Vec3(static_cast<float>(x), 0, static_cast<float>(z));
            };
            const hf::Vec3 a = at(c.x - kHole, c.z - kHole), bb = at(c.x + kHole, c.z - kHole),
                           cc = at(c.x + kHole, c.z + kHole), d = at(c.x - kHole, c.z + kHole);
            // The four pieces wind the same way as the whole cell above. With 400 boxes the 484
            // cells give 84 squares and 1600 trapezoids.
            polys.push_back({A, B, bb, a});
            polys.push_back({B, C, cc, bb});
            polys.push_back({C, D, d, cc});
            polys.push_back({D, A, a, d});
        }
    return polys;
}

bool CrossesBox(const Layout& l, Point a, Point b) {
    for (const Point& c : l.boxes) {
        // The segment clipped against the footprint's slabs, one axis after the other.
        double t0 = 0, t1 = 1;
        const double o[2] = {a.x - c.x, a.z - c.z}, d[2] = {b.x - a.x, b.z - a.z};
        bool inside = true;
        for (int k = 0; k < 2 && inside; ++k) {
            // Parallel to this slab: the division below would blow up, so the offset alone
            // decides.
            if (std::abs(d[k]) < 1e-12) {
                inside = std::abs(o[k]) < 0.5;
                continue;
            }
            double lo = (-0.5 - o[k]) / d[k], hi = (0.5 - o[k]) / d[k];
            if (lo > hi) std::swap(lo, hi);
            t0 = std::max(t0, lo);
            t1 = std::min(t1, hi);
            // Strict, so touching a corner is no crossing. From (-2, 0) to (2, 0) past a box at
            // the origin, x leaves 0.375 to 0.625 and the segment crosses.
            inside = t0 < t1;
        }
        if (inside) return true;
    }
    return false;
}

}  // namespace arena
