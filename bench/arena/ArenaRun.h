// One run of the arena on the engine: the scene built from the layout (floor and boxes as
// colliders, the mesh from the layout's polygons, the characters as components), then timed
// frames of exactly 1/60 s.
#pragma once

#include <memory>
#include <vector>

#include "ArenaAgents.h"

namespace hf {
class AppEngine;
}

namespace arena {

struct Result {
    Counters counts;
    Split split;
    std::vector<double> frameMs;  // each measured frame's wall time
    int physicsSteps = 0;
    int chasingAtEnd = 0;
    bool skipped = false;  // ran past its time limit; the figures cover the frames run

    double MeanMs() const;
    double MedianMs() const;
};

class Arena {
public:
    // Counting starts after `warmup` frames.
    Arena(int enemies, int wanderers, int warmup = kWarmupFrames);
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Runs the warm-up and `measured` frames; gives up (skipped) once `limitSeconds` of wall
    // time have passed.
    Result Run(int measured = kMeasuredFrames, double limitSeconds = 180);
    // One frame, returning its wall time in seconds.
    double Frame();

    const Layout& layout() const { return layout_; }
    hf::Scene& scene() const { return *shared_.scene; }
    const Shared& shared() const { return shared_; }
    int polygonCount() const { return polygons_; }
    const std::vector<ArenaEnemy*>& enemies() const { return enemies_; }
    const std::vector<ArenaWanderer*>& wanderers() const { return wanderers_; }

private:
    Layout layout_;
    Shared shared_;
    std::unique_ptr<hf::AppEngine> engine_;
    std::vector<ArenaEnemy*> enemies_;
    std::vector<ArenaWanderer*> wanderers_;
    int warmup_;
    int polygons_ = 0;
};

}  // namespace arena
