// The engine clock: scaled frame time, the fixed physics step and unscaled time.
#pragma once

#include <cstdint>

namespace hf {

// Slack for comparisons against sums of frame times, which land just short of round numbers
// (sixty 1/60 s steps sum to a hair under 1 s). One value each for float timers that
// components keep and for the engine's double clock, so every timed thing ends on the same
// frame.
inline constexpr float kTimerSlack = 1e-4f;
inline constexpr double kClockSlack = 1e-6;

struct Time {
    static constexpr float kFixedStep = 0.02f;
    // The longest frame the engine accepts: a longer one (a phone back from the background, a
    // stall) counts as this long, so the game slows down instead of catching up in one frame.
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    // The most physics steps one frame runs; scaled time beyond them (a high time scale) is
    // dropped from the physics clock rather than piling up.
    static constexpr int kMaxPhysicsSteps = 16;

    float deltaTime = 0;          // this frame's seconds, scaled by timeScale
    float unscaledDeltaTime = 0;  // this frame's seconds, unscaled
    // In effect: the game's scale, or 0 while the app holds time (Engine::HoldTime).
    float timeScale = 1;
    double time = 0;          // game time: the sum of scaled frame times
    double unscaledTime = 0;  // real time since the engine started
    double physicsAccumulator = 0;
    std::uint64_t frame = 0;  // 1 in the first frame
};

}  // namespace hf
