// Navigation costs: baking a cluttered level, and a frame of a busy crowd.
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourNavMesh.h>

#include <filesystem>
#include <random>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"

namespace {

using hf::Vec3;

// Adds a box as 8 corners and 12 triangles behind whatever the arrays already hold, so one mesh
// can gather many boxes.
void AppendBox(Vec3 center, Vec3 size, std::vector<Vec3>& v, std::vector<int>& idx) {
    // Taken before the corners go in, it shifts the box's indices past the earlier vertices: for a
    // second box it is 8, and corner 3 becomes index 11.
    const int base = static_cast<int>(v.size());
    // The bits of i choose the corner's side: bit 0 for x, bit 1 for y, bit 2 for z. So i = 5 is
    // +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        v.push_back(center +
                    Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f) * size);
    // Two triangles a face, wound so that their normals point outwards. The order matters: Recast
    // judges walkable ground by the upward normal, and a reversed top face would not count.
    static const int tris[12][3] = {{0, 3, 1}, {0, 2, 3}, {4, 7, 6}, {4, 5, 7},
                                    {0, 5, 4}, {0, 1, 5}, {2, 7, 3}, {2, 6, 7},
                                    {0, 6, 2}, {0, 4, 6}, {1, 7, 5}, {1, 3, 7}};
    for (auto& t : tris)
        for (int k : t) idx.push_back(base + k);
}

// A 40 x 40 m floor with `count` boxes of assorted sizes scattered over it.
struct Clutter {
    Vec3 center, size;
};
std::vector<Clutter> ScatterBoxes(int count) {
    // The fixed seed repeats the same layout on every run, so timings stay comparable; adding or
    // reordering draws changes it.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> pos(-19, 19), side(0.3f, 1.2f), tall(0.2f, 2.5f);
    std::vector<Clutter> out;
    for (int i = 0; i < count; ++i) {
        // Drawn before the centre, which needs the height: a box 2 m tall gets its centre at y = 1
        // and rests on the floor.
        const Vec3 size(side(gen), tall(gen), side(gen));
        out.push_back({{pos(gen), size.y * 0.5f, pos(gen)}, size});
    }
    return out;
}

void BM_NavBake40x40With1000Boxes(benchmark::State& state) {
    hf::NavBakeInput in;
    AppendBox({0, -0.5f, 0}, {40, 1, 40}, in.vertices, in.indices);
    for (const Clutter& c : ScatterBoxes(1000))
        AppendBox(c.center, c.size, in.vertices, in.indices);
    int polys = 0;
    for (auto _ : state) {
        std::string error;
        hf::NavMeshTiles mesh;
        if (!hf::BakeNavTiles(in, {}, false, {}, mesh, error)) state.SkipWithError(error.c_str());
        // Reset on every pass, so the counter reports one bake and not the sum of all passes.
        polys = 0;
        // A Detour tile's data begins with its dtMeshHeader, hence the cast to read the polygon
        // count. Empty tiles have no header and are passed over.
        for (const hf::NavTile& t : mesh.tiles)
            if (!t.data.empty())
                polys += reinterpret_cast<const dtMeshHeader*>(t.data.data())->polyCount;
        benchmark::DoNotOptimize(mesh.tiles.data());
    }
    state.counters["polys"] = polys;
}
BENCHMARK(BM_NavBake40x40With1000Boxes)->Unit(benchmark::kMillisecond);

void BM_Crowd100AgentsFrame(benchmark::State& state) {
    // Keeps the player's own cache out of it; the bake is not what is measured here.
    hf::NavWorld::cacheDir = (std::filesystem::temp_directory_path() / "hf-bench-navmesh").string();
    hf::AppEngine engine({});
    auto& scene = engine.NewScene("Bench");
    auto addBox = [&](Vec3 center, Vec3 size) {
        hf::GameObject* o = scene.Spawn("Box");
        o->transform().localPosition = center;
        o->AddComponent<hf::BoxCollider>()->size = size;
    };
    addBox({0, -0.5f, 0}, {40, 1, 40});
    for (const Clutter& c : ScatterBoxes(150)) addBox(c.center, c.size);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> pos(-18, 18);
    std::vector<hf::NavAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        hf::GameObject* o = scene.Spawn("Agent");
        o->transform().localPosition = {pos(gen), 0, pos(gen)};
        agents.push_back(o->AddComponent<hf::NavAgent>());
    }
    hf::NavWorld& world = scene.System<hf::NavWorld>();
    // Comes after the boxes are spawned, so that the mesh takes them in, and before any
    // destination is set on it.
    world.Rebuild();
    for (auto* a : agents) a->SetDestination({pos(gen), 0, pos(gen)});
    // Half a second of untimed steps gets the crowd under way before measuring.
    for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60, 1.0f / 60);
    for (auto _ : state) {
        // Steps the navigation world directly, leaving the rest of the engine's frame out of the
        // timing.
        world.Frame(1.0f / 60, 1.0f / 60);
        // Arrivals set off again, so the crowd stays busy.
        for (auto* a : agents)
            if (!a->hasPath() && !a->pathPending()) a->SetDestination({pos(gen), 0, pos(gen)});
    }
    state.counters["agents"] = 100;
}
BENCHMARK(BM_Crowd100AgentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
