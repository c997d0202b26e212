// Building the arena's scene and running its frames.
#include "ArenaRun.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavPolygons.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"

namespace arena {

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Two marks round the physics world's step (order 0): one just before it, one just after. The
// first also marks the end of the characters' frames, as the systems' frames follow them.
class PhysicsOpens : public hf::SceneSystem {
public:
    explicit PhysicsOpens(hf::Scene&) {}
    int order() const override { return -1; }
    // Each step overwrites this stamp, and PhysicsCloses reads it at the end of the same step, so
    // a frame with several steps adds up separate intervals.
    void PhysicsStep(float) override { arena->physicsStart = Clock::now(); }
    void Frame(float, float) override { arena->logicEnd = Clock::now(); }
    // Null until Arena's constructor sets it; the hooks use it unchecked, so it must be set before
    // the first frame.
    Shared* arena = nullptr;
};

class PhysicsCloses : public hf::SceneSystem {
public:
    explicit PhysicsCloses(hf::Scene&) {}
    int order() const override { return 1; }
    void PhysicsStep(float) override {
        // Warm-up steps leave before either total changes, so the time and the step count cover
        // the same steps.
        if (!arena->measuring) return;
        arena->split.physics += seconds(arena->physicsStart, Clock::now());
        ++arena->physicsSteps;
    }
    Shared* arena = nullptr;
};

}  // namespace

double Result::MeanMs() const {
    if (frameMs.empty()) return 0;
    return std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / frameMs.size();
}

double Result::MedianMs() const {
    if (frameMs.empty()) return 0;
    // Sorts a copy, so frameMs keeps the order in which the frames ran.
    std::vector<double> v = frameMs;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count averages the two middle values: 1, 2, 3, 4 gives (v[1] + v[2]) / 2 = 2.5,
    // while three values give v[1].
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Arena::Arena(int enemies, int wanderers, int warmup)
    : layout_(MakeLayout()), engine_(std::make_unique<hf::AppEngine>(hf::EngineConfig{})),
      warmup_(warmup) {
    hf::Scene& scene = engine_->NewScene("Arena");
    shared_.layout = &layout_;
    shared_.scene = &scene;
    // Both systems keep the address of a member, so the Arena must stay where it was built; its
    // copying is deleted.
    scene.System<PhysicsOpens>().arena = &shared_;
    scene.System<PhysicsCloses>().arena = &shared_;

    auto box = [&](const char* name, int layer, hf::Vec3 centre, hf::Vec3 size) {
        hf::GameObject* o = scene.Spawn(name);
        o->layer = layer;
        o->transform().localPosition = centre;
        o->AddComponent<hf::BoxCollider>()->size = size;
    };
    // A centre at -0.5 and a height of 1 put the floor's top at y = 0, where the 3 m boxes centred
    // at 1.5 stand.
    box("Floor", 1, {0, -0.5f, 0}, {100, 1, 100});
    for (const Point& b : layout_.boxes)
        box("Box", 2, {static_cast<float>(b.x), 1.5f, static_cast<float>(b.z)}, {1, 3, 1});

    hf::NavPolygonInput mesh;
    mesh.polygons = Polygons(layout_);
    polygons_ = static_cast<int>(mesh.polygons.size());
    std::string error;
    // A failed build throws out of the constructor, so no Arena exists without its mesh.
    if (!scene.System<hf::NavWorld>().Adopt(hf::BuildNavPolygons(mesh, error)))
        throw std::runtime_error("the arena's navigation mesh: " + error);

    // The frame runs components in the order they entered: the player, enemies, wanderers.
    hf::GameObject* player = scene.Spawn("Player");
    player->AddComponent<ArenaPlayer>()->arena = &shared_;
    for (int k = 0; k < enemies; ++k) {
        auto* e = scene.Spawn("Enemy")->AddComponent<ArenaEnemy>();
        e->Setup(shared_, k);
        enemies_.push_back(e);
    }
    for (int k = 0; k < wanderers; ++k) {
        auto* w = scene.Spawn("Wanderer")->AddComponent<ArenaWanderer>();
        w->Setup(shared_, k);
        wanderers_.push_back(w);
    }
}

// Defined here because the header only forward-declares AppEngine, and unique_ptr needs the
// complete type to delete it.
Arena::~Arena() = default;

double Arena::Frame() {
    // Set before the engine's frame, since PhysicsCloses reads it during that frame. With a
    // warm-up of 120, frames 0 to 119 go unmeasured.
    shared_.measuring = shared_.frame >= warmup_;
    const Clock::time_point start = Clock::now();
    engine_->Frame(static_cast<float>(kDt));
    const Clock::time_point end = Clock::now();
    if (shared_.measuring)
        shared_.split.logic += seconds(shared_.logicStart, shared_.logicEnd);
    ++shared_.frame;
    return seconds(start, end);
}

Result Arena::Run(int measured, double limitSeconds) {
    Result r;
    const Clock::time_point begin = Clock::now();
    // An absolute frame number: frames already run through Frame() count towards it.
    const int total = warmup_ + measured;
    while (shared_.frame < total) {
        // Read before Frame(), which advances the number; read afterwards, the last warm-up frame
        // would be counted too.
        const bool counted = shared_.frame >= warmup_;
        const double s = Frame();
        if (counted) r.frameMs.push_back(s * 1e3);
        // Checked after a frame, never within one, so the limit can be overrun by part of a frame.
        // If it passes on the very last frame, nothing was left out and skipped stays false.
        if (seconds(begin, Clock::now()) > limitSeconds) {
            r.skipped = shared_.frame < total;
            break;
        }
    }
    r.counts = shared_.counts;
    r.split = shared_.split;
    // The logic span includes the path and ray time, so both come off: 6 s with 2 s of paths and 1
    // s of rays leaves 3 s. Only the copy changes; shared_ keeps the raw span.
    r.split.logic -= r.split.paths + r.split.rays;
    r.physicsSteps = shared_.physicsSteps;
    for (const ArenaEnemy* e : enemies_)
        if (e->state == ArenaEnemy::State::Chase) ++r.chasingAtEnd;
    return r;
}

}  // namespace arena
