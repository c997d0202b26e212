// Levels cut into navigation tiles: the same tiles whatever the number of threads, an edit
// rebaking only the tiles it touches, damaged tile files, progress of long bakes, and levels far
// wider than one tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavLink.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "helpers/NavCache.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// Tiles of 32 cells: 6.4 m, with the default cell size. The border reaches 1 m (the agent's
// radius of two cells and three more) into the neighbours.
constexpr NavTiling kSmallTiles{32, 0, 0};

// Holds one engine, one scene and one cache folder for a test. The cache is declared before the
// engine, so it is built first and outlives the engine. Tests that need another level point
// `scene` at a new one, and Box and Bake follow it.
class NavTiles : public ::testing::Test {
public:
    test::NavCache cache;
    AppEngine engine{EngineConfig{}};
    Scene* scene = &engine.NewScene("T");

    // The tiling is static, shared by every NavWorld, so it is set here, before a test body can
    // bake. A test that wants another tiling assigns it before its first bake.
    NavTiles() { NavWorld::tiling = kSmallTiles; }

    // `center` is the middle of the box and `size` its full extent, so the top lies at center.y +
    // size.y / 2: a center of y = -0.5 with a height of 1 gives ground at y = 0.
    BoxCollider* Box(Vec3 center, Vec3 size) {
        GameObject* o = scene->Spawn("Box");
        o->transform().localPosition = center;
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        return b;
    }
    // Rebuilds the mesh of the current scene and waits for nothing else. NavWorld::bakeCount is
    // static and counts tiles over all scenes, so callers compare its value before and after.
    NavWorld& Bake() {
        NavWorld& w = scene->System<NavWorld>();
        w.Rebuild();
        return w;
    }
    // The order in which a directory is listed is unspecified, so the paths are sorted. The
    // iterator throws if the folder does not exist.
    std::vector<fs::path> CacheFiles() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(cache.dir)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }
};

// Adds a closed box to the raw bake input. The bits of `i` choose the side on each axis: corner 5
// (binary 101) is at +x, -y, +z. Indices are offset by `base`, so many boxes can share one vertex
// list.
void AppendBox(Vec3 center, Vec3 size, NavBakeInput& in) {
    const int base = static_cast<int>(in.vertices.size());
    for (int i = 0; i < 8; ++i)
        in.vertices.push_back(
            center + Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f) * size);
    // Two triangles to a face, wound so that their normals point outward: {2, 7, 3} on the top
    // gives +y. Recast judges slope by the normal, so a top wound the other way would not count as
    // ground.
    static const int tris[12][3] = {{0, 3, 1}, {0, 2, 3}, {4, 7, 6}, {4, 5, 7},
                                    {0, 5, 4}, {0, 1, 5}, {2, 7, 3}, {2, 6, 7},
                                    {0, 6, 2}, {0, 4, 6}, {1, 7, 5}, {1, 3, 7}};
    for (auto& t : tris)
        for (int k : t) in.indices.push_back(base + k);
}

// Bakes one cluttered level on 1, 2, 7 and 16 threads and compares every tile with the
// single-threaded result. The 40 blocks stand in 8 columns and 5 rows whose spacing does not match
// the tiles, so they fall differently in each: block 13 is in column 5, row 1, at x = 4.5, z =
// -6.1.
TEST_F(NavTiles, AnyNumberOfThreadsBakesTheSameBytes) {
    NavBakeInput in;
    in.tiling = kSmallTiles;
    AppendBox({0, -0.5f, 0}, {30, 1, 30}, in);
    for (int i = 0; i < 40; ++i)
        AppendBox(
            {static_cast<float>(i % 8) * 3.3f - 12, 0.4f, static_cast<float>(i / 8) * 4.9f - 11},
            {0.4f + static_cast<float>(i % 3) * 0.5f, 0.8f, 1.1f}, in);
    // Crosses x = 0, a border between tiles, so link data is part of the comparison.
    in.links.push_back({{-2, 0, 0.5f}, {2, 0, 0.5f}, 0, true});
    std::vector<NavMeshTiles> bakes;
    for (int threads : {1, 2, 7, 16}) {
        in.tiling.threads = threads;
        std::string error;
        ASSERT_TRUE(BakeNavTiles(in, {}, false, {}, bakes.emplace_back(), error)) << error;
    }
    // Bound only after the loop, because emplace_back may move the earlier elements and leave a
    // reference to them dangling.
    const NavMeshTiles& one = bakes[0];
    // A floor from -16 to 16 m with its border: tiles -3 to 2 both ways.
    ASSERT_EQ(one.tiles.size(), 36u);
    for (std::size_t b = 1; b < bakes.size(); ++b)
        for (std::size_t i = 0; i < one.tiles.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "bake " << b << " tile " << i);
            const NavTileData& want = one.tiles[i].data;
            const NavTileData& got = bakes[b].tiles[i].data;
            // This has to stop the test on a mismatch: std::equal below reads want.size() bytes
            // from `got` with no bound of its own.
            ASSERT_EQ(got.size(), want.size());
            EXPECT_TRUE(want.empty() ||
                        std::equal(want.data(), want.data() + want.size(), got.data()));
        }
}

struct MoveCase {
    const char* what;
    Vec3 from, to;
    // Tiles the second bake must redo: those that see the 1 m box, border included, at either
    // position. In "into a border" the box ends up from x = 5.2 to 6.2; the next tile's border
    // starts at 5.4, so that tile is redone as well as its own.
    int bakes;
};

TEST_F(NavTiles, MovingABoxRebakesTheTilesWhoseGroundChanged) {
    // Tile (0, 0) spans 0 to 6.4 m; with its border, -1 to 7.4 m.
    const MoveCase cases[] = {
        {"within its tile", {3.2f, 0.5f, 3.2f}, {3.6f, 0.5f, 3.2f}, 1},
        {"to the next tile", {3.2f, 0.5f, 3.2f}, {9.6f, 0.5f, 3.2f}, 2},
        {"onto a corner of four", {3.2f, 0.5f, 3.2f}, {6.4f, 0.5f, 6.4f}, 4},
        {"into a border", {3.2f, 0.5f, 3.2f}, {5.7f, 0.5f, 3.2f}, 2},
        {"nowhere", {3.2f, 0.5f, 3.2f}, {3.2f, 0.5f, 3.2f}, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        scene = &engine.NewScene("Room");
        Box({0, -0.5f, 0}, {30, 1, 30});
        BoxCollider* box = Box(c.from, {1, 1, 1});
        Bake();
        // Read after the first bake, so only the tiles redone because of the move are counted.
        const int before = NavWorld::bakeCount;
        box->transform().localPosition = c.to;
        NavWorld& w = Bake();
        EXPECT_EQ(NavWorld::bakeCount - before, c.bakes);
        // A single rebaked tile is enough for the world not to count as read from the cache.
        EXPECT_EQ(w.fromCache(), c.bakes == 0);
        EXPECT_TRUE(w.hasMesh());
    }
}

// Each kind of damage hits a different tile file. The next bake must redo just that tile and give
// the same mesh, and a further bake must find every file good again, which also leaves the cache
// whole for the next case.
TEST_F(NavTiles, ADamagedTileFileIsBakedOverAndTheRestAreRead) {
    const std::function<void(const fs::path&)> damage[] = {
        [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
        [](const fs::path& f) { fs::resize_file(f, 0); },
        [](const fs::path& f) {
            // Opened with `in` as well as `out`, since `out` alone would empty the file.
            // Overwriting one byte keeps the length right, so the size alone cannot reveal this
            // damage.
            std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
            s.seekp(static_cast<std::streamoff>(fs::file_size(f) - 9));
            s.put('\x5a');
        },
        [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; },
        [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "not a navigation tile"; },
    };
    Box({0, -0.5f, 0}, {20, 1, 20});
    NavAgent* a = scene->Spawn("Agent")->AddComponent<NavAgent>();
    const int polys = Bake().polygonCount();
    // The tile files, the largest first: a tile with ground rather than an empty one.
    std::vector<fs::path> files = CacheFiles();
    // The floor reaches 10 m from the centre, 11 m with the border: tiles -2 to 1 both ways, with
    // a file for each.
    ASSERT_EQ(files.size(), 16u);
    std::sort(files.begin(), files.end(), [](const fs::path& x, const fs::path& y) {
        return fs::file_size(x) > fs::file_size(y);
    });
    for (std::size_t i = 0; i < std::size(damage); ++i) {
        SCOPED_TRACE(i);
        damage[i](files[i]);
        const int before = NavWorld::bakeCount;
        NavWorld& w = Bake();
        EXPECT_EQ(NavWorld::bakeCount, before + 1);
        EXPECT_EQ(w.polygonCount(), polys);
        EXPECT_TRUE(a->isOnNavMesh());
        EXPECT_TRUE(Bake().fromCache()) << "the rebake rewrote the file";
    }
}

TEST_F(NavTiles, ALongBakeReportsItsProgressEveryFewPercentAndACachedOneSaysNothing) {
    std::vector<NavBakeProgress> lines;
    // Runs during the bake and checks the scene's name, so each scene baked while it is set must
    // be called "T".
    NavWorld::bakeProgress = [&](const std::string& sceneName, const NavBakeProgress& p) {
        EXPECT_EQ(sceneName, "T");
        lines.push_back(p);
    };
    // 12 x 12 tiles: more than a quiet bake has.
    Box({0, -0.5f, 0}, {74, 1, 74});
    const int before = NavWorld::bakeCount;
    Bake();
    const int baked = NavWorld::bakeCount - before;
    EXPECT_EQ(baked, 144);
    ASSERT_GE(lines.size(), 2u);
    // One line for each tile would make 144; 21 leaves room for a line every 5 percent and one
    // more.
    EXPECT_LE(lines.size(), 21u) << "a line every few percent, not every tile";
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_GT(lines[i].done, lines[i - 1].done);
    EXPECT_EQ(lines.back().done, baked);
    EXPECT_EQ(lines.back().total, baked);

    lines.clear();
    Bake();
    EXPECT_TRUE(lines.empty());
    // A small level bakes quietly.
    scene = &engine.NewScene("T");
    // Only 4 x 4 tiles, against 12 x 12 above.
    Box({0, -0.5f, 0}, {20, 1, 20});
    Bake();
    EXPECT_TRUE(lines.empty());
    // The callback holds a reference to the local `lines` but lives in a static member, so it must
    // not outlast this test.
    NavWorld::bakeProgress = {};
}

// Reads the written text back as a small OBJ parser would, and checks that faces and lines match
// the world's own counts and stay where they belong.
TEST_F(NavTiles, TheObjHoldsEveryTilesPolygonsAndLinks) {
    Box({0, -0.5f, 0}, {20, 1, 20});
    auto* link = scene->Spawn("Link")->AddComponent<NavLink>();
    link->worldSpace = true;
    link->start = {-2, 0, 1};
    link->end = {2, 0, 1};
    NavWorld& w = Bake();
    ASSERT_EQ(w.linkCount(), 1);
    std::ostringstream out;
    ASSERT_TRUE(w.WriteObj(out));
    std::istringstream in(out.str());
    std::vector<Vec3> vertices;
    int faces = 0, lines = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        // Vertices are gathered as they come, so the index checks below also require each vertex
        // to be written before the face or line that uses it.
        if (kind == "v") {
            Vec3& v = vertices.emplace_back();
            words >> v.x >> v.y >> v.z;
            continue;
        }
        if (kind != "f" && kind != "l") continue;
        (kind == "f" ? faces : lines)++;
        // Starts inside out, so the first vertex sets both bounds.
        Vec3 lo(1e9f), hi(-1e9f);
        for (int index; words >> index;) {
            // OBJ indices count from 1, hence the `- 1` in the lookups.
            ASSERT_GE(index, 1);
            ASSERT_LE(index, static_cast<int>(vertices.size()));
            lo = glm::min(lo, vertices[static_cast<std::size_t>(index - 1)]);
            hi = glm::max(hi, vertices[static_cast<std::size_t>(index - 1)]);
        }
        // A polygon lies within its own tile; a link runs where it was put.
        if (kind == "f") {
            EXPECT_LE(hi.x - lo.x, 6.4f + 1e-3f) << line;
            EXPECT_LE(hi.z - lo.z, 6.4f + 1e-3f) << line;
        } else {
            EXPECT_NEAR(lo.x, -2, 0.01f);
            EXPECT_NEAR(hi.x, 2, 0.01f);
        }
    }
    EXPECT_EQ(faces, w.polygonCount());
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(faces, 16) << "a square on each of the 4 x 4 tiles";
}

struct BrokenCase {
    const char* what;
    float corner;  // one corner of a floor whose others are near the origin
    const char* error;
};

// Feeds the baker one triangle with two bad corners, since no collider is needed to reach its
// input checks. The 200 km floor would need 1,000,000 cells a side at 0.2 m.
TEST_F(NavTiles, GeometryNoMeshCouldHoldFailsTheBakeWithAReason) {
    const char* const kNotFinite = "a collider gave a corner that is not a finite point";
    const char* const kTooLarge = "level too large to bake at cell size 0.2";
    const BrokenCase cases[] = {
        {"not a number", std::numeric_limits<float>::quiet_NaN(), kNotFinite},
        {"infinite", std::numeric_limits<float>::infinity(), kNotFinite},
        {"far past the world's edge", 1e12f, kTooLarge},
        {"a floor 200 km across", 2e5f, kTooLarge},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        NavBakeInput in;
        in.vertices = {{0, 0, 0}, {c.corner, 0, 0}, {0, 0, c.corner}};
        in.indices = {0, 2, 1};
        NavMeshTiles tiles;
        std::string error;
        EXPECT_FALSE(BakeNavTiles(in, cache.dir.string(), true, {}, tiles, error));
        // With position 0, rfind can match only at the start, so this is a prefix check and the
        // message may say more after the reason.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

struct FarCase {
    const char* what;
    float apart;  // between the centres of two small floors
};

// Two small floors far apart must each be walkable, although the span between them is 15,000 cells
// in the 3 km case.
TEST_F(NavTiles, LevelsFarWiderThanOneTileGetAMeshEverywhere) {
    NavWorld::tiling = {};
    // One tile of 4096 cells at most reaches 819 m.
    const FarCase cases[] = {{"3 km", 3000}, {"200 km", 2e5f}};
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.what);
        scene = &engine.NewScene("Far");
        const float x = c.apart / 2;
        Box({-x, -0.5f, 0}, {10, 1, 10});
        Box({x, -0.5f, 0}, {10, 1, 10});
        NavWorld& w = Bake();
        ASSERT_TRUE(w.hasMesh());
        for (const float side : {-x, x}) {
            Vec3 found;
            ASSERT_TRUE(w.SamplePosition({side + 1, 0.3f, 2}, 1, found)) << side;
            // At x = 100,000 neighbouring floats are 1/128 m apart, so the horizontal tolerance is
            // loose, while y stays near 0 and can be held tightly.
            EXPECT_LT(HorizontalDistance(found, {side + 1, 0, 2}), 0.05f);
            EXPECT_NEAR(found.y, 0, 1e-4f);
        }
        GameObject* o = scene->Spawn("Walker");
        o->transform().localPosition = {x - 3, 0, 0};
        NavAgent* a = o->AddComponent<NavAgent>();
        ASSERT_TRUE(a->SetDestination({x + 3, 0, 1}));
        // The walk is about 6.1 m and gets 2.5 seconds.
        engine.RunFrames(150, 1.0f / 60);
        EXPECT_LT(HorizontalDistance(a->transform().position(), {x + 3, 0, 1}), 0.1f);
    }
}

}  // namespace
}  // namespace hf
