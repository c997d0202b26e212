// The arena's characters as components: the player walking its circle, enemies that patrol and
// chase, wanderers that roam and head for the player on sight. They share one table of what the
// frame did (the work counters) and where its time went.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "ArenaLayout.h"
#include "engine/core/Component.h"

namespace hf {
class Scene;
}

namespace arena {

using Clock = std::chrono::steady_clock;

// What the measured frames did; the names are the ones the reports print.
struct Counters {
    std::uint64_t eye_checks = 0, in_range = 0, rays = 0, sightings = 0, blocked = 0;
    std::uint64_t chase_entries = 0, chase_frames = 0, search_entries = 0, patrol_returns = 0;
    std::uint64_t patrol_arrivals = 0, wander_heading_entries = 0, heading_frames = 0;
    std::uint64_t wander_picks = 0, path_queries = 0, path_empty = 0, stalls = 0;
    bool operator==(const Counters&) const = default;

    struct Entry {
        const char* name;
        std::uint64_t Counters::*value;
    };
    static const std::vector<Entry>& Entries();
};

// Seconds spent over the measured frames.
struct Split {
    double logic = 0;    // the characters' own work, without their paths and rays
    double paths = 0;    // path queries
    double rays = 0;     // sight rays
    double physics = 0;  // physics steps
};

// The state every character reads and the tallies each one adds to.
struct Shared {
    const Layout* layout = nullptr;
    hf::Scene* scene = nullptr;
    int frame = 0;  // frames since the start, warm-up included
    double t = 0;   // the frame's start time
    Point player;
    bool measuring = false;
    Counters counts;
    Split split;
    int physicsSteps = 0;  // in measured frames
    Clock::time_point logicStart, logicEnd, physicsStart;

    // Replaces `path` with the way from `from` to `goal`.
    void FindPath(Point from, Point goal, std::vector<Point>& path);
    // The sight check of an agent at `at` facing `facing` against the player.
    bool Sees(Point at, Point facing);
};

class ArenaPlayer : public hf::Component {
    HF_COMPONENT(ArenaPlayer)
public:
    static void Describe(hf::TypeBuilder<ArenaPlayer>&) {}
    Shared* arena = nullptr;
    void OnFrame() override;
};

// Walking along path points at a given speed, facing the way of the last step.
struct Walker {
    Point position;
    Point facing{1, 0};
    std::vector<Point> path;
    std::size_t next = 0;  // the first point not reached yet

    void SetGoal(Shared& arena, Point goal);
    void Follow(double speed);
    bool usedUp() const { return next >= path.size(); }
};

class ArenaEnemy : public hf::Component {
    HF_COMPONENT(ArenaEnemy)
public:
    static void Describe(hf::TypeBuilder<ArenaEnemy>&) {}
    enum class State { Patrol, Wait, Chase, Search };

    // Seeds the enemy's stream and places it at its first patrol point heading for the next.
    void Setup(Shared& arena, int index);
    void OnFrame() override;

    Shared* arena = nullptr;
    Walker walker;
    Point patrol[5];
    int idx = 1;
    State state = State::Patrol;
    double lost = 0, wait = 0, repath = 0;
    Point searchGoal;

private:
    void arrive(Point target, State next);
};

class ArenaWanderer : public hf::Component {
    HF_COMPONENT(ArenaWanderer)
public:
    static void Describe(hf::TypeBuilder<ArenaWanderer>&) {}

    void Setup(Shared& arena, int index);
    void OnFrame() override;

    Shared* arena = nullptr;
    Walker walker;
    Lcg stream{0};
    Point roam;
    double nextPick = 0, repath = 0;
    bool sawLast = false;
};

}  // namespace arena
