// What the arena's characters do each frame, in the order the arena fixes.
#include "ArenaAgents.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Queries.h"

// Steps the arena's player, enemies and wanderers by a fixed kDt and tallies what that costs. The
// player has to run first in a frame: it stamps the start of the logic time and writes the time
// and its position into Shared, which the others read. Agents test sight from where their last
// step left them, ask Shared::FindPath for a way when their goal changes or ages, and walk it.
// Counters and timings grow only while `measuring` is set, and no decision depends on them.
HF_DEFINE_COMPONENT(arena::ArenaPlayer, ::hf::Component)
HF_DEFINE_COMPONENT(arena::ArenaEnemy, ::hf::Component)
HF_DEFINE_COMPONENT(arena::ArenaWanderer, ::hf::Component)

namespace arena {

namespace {

constexpr std::uint32_t kBoxLayerMask = 1u << 2;
constexpr double kSight2 = 100;        // seen within 10 m, horizontally
constexpr double kConeSkip2 = 0.25;    // closer than 0.5 m the direction means nothing
// Half the view angle, so the cone is 45 degrees wide. A player 5 m away and 30 degrees off gives
// a dot product of 4.33 against a threshold of 4.62 and goes unseen.
const double kConeCos = std::cos(22.5 * M_PI / 180);
constexpr double kArrive = 0.5;
constexpr double kRepath = 0.2;
constexpr double kGiveUp = 2;
constexpr double kWaitTime = 1;
constexpr double kPickEvery = 5;
constexpr double kNoStep = 1e-4;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Plain square roots: std::hypot guards against overflow these distances never reach, at
// several times the cost, and it runs for every step of every walker.
double distance(Point a, Point b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

void place(hf::Component& c, Point p) {
    c.transform().localPosition = {static_cast<float>(p.x), 0, static_cast<float>(p.z)};
}

}  // namespace

// Report rows come from this table alone: a counter added to the struct without an entry here is
// counted but not printed. The names are also the keys PeerCounter looks up.
const std::vector<Counters::Entry>& Counters::Entries() {
    static const std::vector<Entry> entries = {
        {"eye_checks", &Counters::eye_checks},
        {"in_range", &Counters::in_range},
        {"rays", &Counters::rays},
        {"sightings", &Counters::sightings},
        {"blocked", &Counters::blocked},
        {"chase_entries", &Counters::chase_entries},
        {"chase_frames", &Counters::chase_frames},
        {"search_entries", &Counters::search_entries},
        {"patrol_returns", &Counters::patrol_returns},
        {"patrol_arrivals", &Counters::patrol_arrivals},
        {"wander_heading_entries", &Counters::wander_heading_entries},
        {"heading_frames", &Counters::heading_frames},
        {"wander_picks", &Counters::wander_picks},
        {"path_queries", &Counters::path_queries},
        {"path_empty", &Counters::path_empty},
        {"stalls", &Counters::stalls},
    };
    return entries;
}

void Shared::FindPath(Point from, Point goal, std::vector<Point>& path) {
    // Kept between calls so its storage is reused. The clock is read right around the query, which
    // leaves the copy into `path` out of the path time.
    thread_local std::vector<hf::Vec3> corners;
    const Clock::time_point start = Clock::now();
    hf::Navigation::FindPath(*scene, {static_cast<float>(from.x), 0, static_cast<float>(from.z)},
                             {static_cast<float>(goal.x), 0, static_cast<float>(goal.z)}, corners);
    const Clock::time_point end = Clock::now();
    path.clear();
    for (const hf::Vec3& c : corners) path.push_back({c.x, c.z});
    if (!measuring) return;
    split.paths += seconds(start, end);
    ++counts.path_queries;
    if (path.empty()) ++counts.path_empty;
}

bool Shared::Sees(Point at, Point facing) {
    if (measuring) ++counts.eye_checks;
    const double dx = player.x - at.x, dz = player.z - at.z, d2 = dx * dx + dz * dz;
    if (d2 > kSight2) return false;
    if (measuring) ++counts.in_range;
    if (d2 > kConeSkip2 && dx * facing.x + dz * facing.z < kConeCos * std::sqrt(d2)) return false;
    const hf::Vec3 from(static_cast<float>(at.x), 1.6f, static_cast<float>(at.z));
    const hf::Vec3 to(static_cast<float>(player.x), 1.0f, static_cast<float>(player.z));
    // The 0.6 m between eye and target height keeps this above zero even when agent and player
    // share a spot, so the division below holds.
    const float length = glm::length(to - from);
    hf::RaycastHit hit;
    const Clock::time_point start = Clock::now();
    const bool blocked = hf::Physics::Raycast(from, (to - from) / length, length, hit, kBoxLayerMask);
    const Clock::time_point end = Clock::now();
    if (measuring) {
        split.rays += seconds(start, end);
        ++counts.rays;
        ++(blocked ? counts.blocked : counts.sightings);
    }
    return !blocked;
}

void ArenaPlayer::OnFrame() {
    Shared& a = *arena;
    a.logicStart = Clock::now();
    // Multiplied out rather than summed, so rounding does not build up over the frames. At 0.15
    // rad/s on a 20 m circle the player moves 3 m/s.
    a.t = a.frame * kDt;
    a.player = {kCircle * std::cos(0.15 * a.t), kCircle * std::sin(0.15 * a.t)};
    place(*this, a.player);
}

void Walker::SetGoal(Shared& arena, Point goal) {
    arena.FindPath(position, goal, path);
    next = 0;
}

// Spends one frame's distance along the path, carrying what is left past each corner. At 5 m/s the
// budget is 0.083 m: a corner 0.03 m away is reached and the other 0.053 m goes towards the next.
// An empty or finished path leaves the walker where it is.
void Walker::Follow(double speed) {
    double budget = speed * kDt;
    while (budget > 0 && next < path.size()) {
        const Point p = path[next];
        const double dx = p.x - position.x, dz = p.z - position.z, d = std::sqrt(dx * dx + dz * dz);
        // A path starts at the mesh point nearest the walker, a rounding error away: a step
        // that short says nothing about the way it faces.
        if (d > kNoStep) facing = {dx / d, dz / d};
        if (d <= budget) {
            position = p;
            budget -= d;
            ++next;
        } else {
            position = {position.x + facing.x * budget, position.z + facing.z * budget};
            budget = 0;
        }
    }
}

void ArenaEnemy::Setup(Shared& a, int index) {
    arena = &a;
    // The product is cut to 32 bits; the multiplier is odd, so different indexes get different
    // seeds. The stream ends with this call, as the five patrol points stay fixed.
    Lcg stream(static_cast<std::uint32_t>(2654435761ull * (index + 1)));
    for (Point& p : patrol) p = Sample(*a.layout, stream);
    walker.position = patrol[0];
    place(*this, walker.position);
    idx = 1;
    state = State::Patrol;
    walker.SetGoal(a, patrol[idx]);
}

void ArenaEnemy::arrive(Point target, State next) {
    Shared& a = *arena;
    if (distance(walker.position, target) > kArrive) {
        // A path that ran out short of the target counts as a stall and still changes state,
        // otherwise the enemy would stand there until it saw the player.
        if (!walker.usedUp()) return;
        if (a.measuring) ++a.counts.stalls;
    }
    if (next == State::Wait) {
        wait = 0;
        if (a.measuring) ++a.counts.patrol_arrivals;
    } else {
        walker.SetGoal(a, patrol[idx]);
        if (a.measuring) ++a.counts.patrol_returns;
    }
    state = next;
}

void ArenaEnemy::OnFrame() {
    Shared& a = *arena;
    const bool seen = a.Sees(walker.position, walker.facing);
    if (state == State::Chase) {
        lost = seen ? 0 : lost + kDt;
        // Adding kDt 120 times may land a hair under 2, and the slack keeps that from costing an
        // extra frame. One sighting before then puts `lost` back to 0.
        if (lost >= kGiveUp - kSlack) {
            state = State::Search;
            // The player's position at the moment of giving up, not at the last sighting: the
            // chase keeps querying the real position while sight is lost.
            searchGoal = a.player;
            walker.SetGoal(a, searchGoal);
            if (a.measuring) ++a.counts.search_entries;
        }
    } else if (seen) {
        state = State::Chase;
        lost = 0;
        walker.SetGoal(a, a.player);
        repath = kRepath;
        if (a.measuring) ++a.counts.chase_entries;
    }

    switch (state) {
    case State::Patrol:
        walker.Follow(5);
        arrive(patrol[idx], State::Wait);
        break;
    case State::Wait:
        wait += kDt;
        if (wait >= kWaitTime - kSlack) {
            idx = (idx + 1) % 5;
            state = State::Patrol;
            walker.SetGoal(a, patrol[idx]);
        }
        break;
    case State::Chase:
        if (a.measuring) ++a.counts.chase_frames;
        if (repath <= kSlack) {
            walker.SetGoal(a, a.player);
            // Added rather than assigned, so the remainder carries over and queries stay 12 frames
            // apart (0.2 s at 60 frames a second).
            repath += kRepath;
        }
        walker.Follow(10);
        repath -= kDt;
        break;
    case State::Search:
        walker.Follow(5);
        arrive(searchGoal, State::Patrol);
        break;
    }
    place(*this, walker.position);
}

void ArenaWanderer::Setup(Shared& a, int index) {
    arena = &a;
    stream = Lcg(static_cast<std::uint32_t>(2246822519ull * (index + 1) + 1));
    walker.position = Sample(*a.layout, stream);
    roam = walker.position;
    // A random first pick within 5 s spreads the wanderers' path queries over the frames. Until
    // that pick or a sighting the path is empty and the wanderer stands still.
    nextPick = kPickEvery * stream.NextU();
    place(*this, walker.position);
}

void ArenaWanderer::OnFrame() {
    Shared& a = *arena;
    const bool seen = a.Sees(walker.position, walker.facing);
    bool repick = false;
    if (a.t >= nextPick) {
        // A pick made while the player is in sight changes only `roam`; the walker heads there
        // once sight is lost, through the `sawLast` branch below.
        roam = Sample(*a.layout, stream);
        nextPick += kPickEvery;
        repick = true;
        if (a.measuring) ++a.counts.wander_picks;
    }
    if (seen && !sawLast) {
        walker.SetGoal(a, a.player);
        repath = kRepath;
        if (a.measuring) ++a.counts.wander_heading_entries;
    } else if (seen && repath <= kSlack) {
        walker.SetGoal(a, a.player);
        repath += kRepath;
    }
    if (seen) {
        repath -= kDt;
        if (a.measuring) ++a.counts.heading_frames;
    } else if (sawLast || repick) {
        walker.SetGoal(a, roam);
    }
    walker.Follow(3.5);
    sawLast = seen;
    place(*this, walker.position);
}

}  // namespace arena
