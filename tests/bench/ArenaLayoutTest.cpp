// The arena benchmark's world checked against figures worked out by hand from its rules before
// anything is timed: the random stream, the boxes, the mesh, the first characters, a path
// across it, and runs that do the same work every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ArenaLayout.h"
#include "ArenaRun.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/NavPolygons.h"

namespace arena {
namespace {

TEST(ArenaLayout, StreamGivesTheCheckValues) {
    Lcg s(12345);
    for (std::uint32_t want : {87628868u, 71072467u, 2332836374u, 2726892157u, 3908547000u})
        EXPECT_EQ(s.NextInt(), want);
}

TEST(ArenaLayout, BoxesMatchTheReferenceFigures) {
    const Layout l = MakeLayout();
    EXPECT_EQ(l.eligibleCells, 428);
    ASSERT_EQ(l.boxes.size(), 400u);
    double sx = 0, sz = 0;
    for (const Point& b : l.boxes) sx += b.x, sz += b.z;
    EXPECT_NEAR(sx, 4.443354620854, 1e-9);
    EXPECT_NEAR(sz, -14.295347626913, 1e-9);
    EXPECT_NEAR(l.boxes[0].x, -48.549734250388, 1e-11);
    EXPECT_NEAR(l.boxes[0].z, -47.021900833796, 1e-11);
    EXPECT_NEAR(l.boxes[399].x, 47.812278836712, 1e-11);
    EXPECT_NEAR(l.boxes[399].z, 46.993722352411, 1e-11);

    double nearestCircle = 1e9, nearestGap = 1e9;
    for (std::size_t k = 0; k < l.boxes.size(); ++k) {
        const Point b = l.boxes[k];
        const int c = l.cells[k];
        const double x0 = -50 + kCell * (c % kCells), z0 = -50 + kCell * (c / kCells);
        EXPECT_TRUE(b.x - 0.5 > x0 && b.x + 0.5 < x0 + kCell && b.z - 0.5 > z0 &&
                    b.z + 0.5 < z0 + kCell)
            << "box " << k << " leaves its cell";
        // The footprint point nearest the origin and the one farthest from it.
        const double nx = std::max(std::abs(b.x) - 0.5, 0.0), nz = std::max(std::abs(b.z) - 0.5, 0.0);
        const double fx = std::abs(b.x) + 0.5, fz = std::abs(b.z) + 0.5;
        nearestCircle = std::min({nearestCircle, std::abs(std::hypot(nx, nz) - kCircle),
                                  std::abs(std::hypot(fx, fz) - kCircle)});
        for (std::size_t m = k + 1; m < l.boxes.size(); ++m)
            nearestGap = std::min(nearestGap, std::max(std::abs(b.x - l.boxes[m].x),
                                                       std::abs(b.z - l.boxes[m].z)) - 1);
    }
    EXPECT_NEAR(nearestCircle, 4.3619, 5e-5);
    EXPECT_NEAR(nearestGap, 1.694, 5e-4);
}

TEST(ArenaLayout, FirstCharactersStartWhereTheRulesPutThem) {
    Arena a(1, 1);
    const ArenaEnemy& e = *a.enemies()[0];
    const Point want[5] = {{-23.725920605, -30.859613764},
                           {26.534748263, -41.013325048},
                           {0.258897938, -38.775365085},
                           {-35.433240845, 43.917357225},
                           {30.170331391, -22.007442518}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(e.patrol[i].x, want[i].x, 1e-8) << "patrol point " << i;
        EXPECT_NEAR(e.patrol[i].z, want[i].z, 1e-8) << "patrol point " << i;
    }
    const ArenaWanderer& w = *a.wanderers()[0];
    EXPECT_NEAR(w.walker.position.x, 25.187933180, 1e-8);
    EXPECT_NEAR(w.walker.position.z, -0.388873304, 1e-8);
    EXPECT_NEAR(w.nextPick, 3.714179621, 1e-8);
}

TEST(ArenaLayout, MeshIsTheLayoutsPolygonsAndPathsMissEveryBox) {
    Arena a(0, 0);
    EXPECT_EQ(a.polygonCount(), 1684);
    struct Case {
        Point from, to;
    };
    const Case cases[] = {
        {{-48, -48}, {48, 48}},   // corner to corner, through the lattice
        {{-48, 47}, {47, -48}},   // the other diagonal
        {{20, 0}, {-20, 0}},      // across the circle's middle
        {{-45, 2}, {45, 2}},      // along a row of cells
    };
    for (const Case& c : cases) {
        std::vector<hf::Vec3> path;
        ASSERT_TRUE(hf::Navigation::FindPath(a.scene(), {float(c.from.x), 0, float(c.from.z)},
                                             {float(c.to.x), 0, float(c.to.z)}, path));
        ASSERT_GE(path.size(), 2u);
        EXPECT_NEAR(path.front().x, c.from.x, 1e-3);
        EXPECT_NEAR(path.front().z, c.from.z, 1e-3);
        EXPECT_NEAR(path.back().x, c.to.x, 1e-3);
        EXPECT_NEAR(path.back().z, c.to.z, 1e-3);
        double length = 0;
        for (std::size_t i = 1; i < path.size(); ++i) {
            const Point p{path[i - 1].x, path[i - 1].z}, q{path[i].x, path[i].z};
            EXPECT_FALSE(CrossesBox(a.layout(), p, q)) << "leg " << i << " crosses a box";
            length += std::hypot(q.x - p.x, q.z - p.z);
        }
        // Pulled tight: a path that zigzags through the polygons' corners is far longer.
        EXPECT_LT(length, 1.1 * std::hypot(c.to.x - c.from.x, c.to.z - c.from.z));
    }
}

TEST(ArenaLayout, PolygonsThatCannotMakeATileAreRefused) {
    using V = hf::Vec3;
    struct Case {
        const char* what;
        std::vector<std::vector<V>> polygons;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"two corners", {{V(0, 0, 0), V(1, 0, 0), V(1, 0, 0)}}},
        {"seven corners", {{V(0, 0, 0), V(1, 0, 0), V(2, 0, 1), V(2, 0, 2), V(1, 0, 3), V(0, 0, 3),
                            V(-1, 0, 1)}}},
        {"a dent", {{V(0, 0, 0), V(2, 0, 0), V(1, 0, 1), V(2, 0, 2), V(0, 0, 2)}}},
        {"wider than the grid", {{V(0, 0, 0), V(500, 0, 0), V(500, 0, 1)}}},
    };
    for (const Case& c : cases) {
        hf::NavPolygonInput in;
        in.polygons = c.polygons;
        std::string error;
        EXPECT_TRUE(hf::BuildNavPolygons(in, error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Two squares side by side, each given either way round: the corners they share are welded and
// the shared edge joins them, so a path crosses it in one straight leg.
TEST(ArenaLayout, PolygonsGivenEitherWayRoundJoinAtTheirSharedEdge) {
    using V = hf::Vec3;
    const std::vector<V> left = {V(0, 0, 0), V(1, 0, 0), V(1, 0, 1), V(0, 0, 1)};
    const std::vector<V> right = {V(1, 0, 0), V(2, 0, 0), V(2, 0, 1), V(1, 0, 1)};
    auto reversed = [](std::vector<V> p) {
        std::reverse(p.begin(), p.end());
        return p;
    };
    struct Case {
        const char* what;
        std::vector<V> a, b;
    };
    const Case cases[] = {{"both one way", left, right},
                          {"both the other way", reversed(left), reversed(right)},
                          {"one each way", left, reversed(right)}};
    hf::AppEngine engine{hf::EngineConfig{}};
    hf::Scene& scene = engine.NewScene("Squares");
    for (const Case& c : cases) {
        hf::NavPolygonInput in;
        in.polygons = {c.a, c.b};
        std::string error;
        ASSERT_TRUE(scene.System<hf::NavWorld>().Adopt(hf::BuildNavPolygons(in, error)))
            << c.what << ": " << error;
        EXPECT_EQ(scene.System<hf::NavWorld>().polygonCount(), 2) << c.what;
        std::vector<V> path;
        ASSERT_TRUE(hf::Navigation::FindPath(scene, V(0.2f, 0, 0.5f), V(1.8f, 0, 0.5f), path))
            << c.what;
        ASSERT_EQ(path.size(), 2u) << c.what;
        EXPECT_NEAR(path.back().x, 1.8f, 1e-3) << c.what;
    }
}

TEST(ArenaRun, SmallestSizeDoesTheSameWorkEveryRunAtFiftyHertz) {
    // One engine at a time: each run builds its own.
    const Result a = Arena(25, 75).Run(), b = Arena(25, 75).Run();
    EXPECT_FALSE(a.skipped);
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_EQ(a.chasingAtEnd, b.chasingAtEnd);
    EXPECT_EQ(a.frameMs.size(), 600u);
    EXPECT_EQ(a.physicsSteps, 500);
    // Fixed by the rules alone: one check per character a frame, two roam picks each.
    EXPECT_EQ(a.counts.eye_checks, 60000u);
    EXPECT_EQ(a.counts.wander_picks, 150u);
    EXPECT_EQ(a.counts.rays, a.counts.sightings + a.counts.blocked);
    EXPECT_GT(a.counts.path_queries, 0u);
    EXPECT_EQ(a.counts.path_empty, 0u);
}

}  // namespace
}  // namespace arena
