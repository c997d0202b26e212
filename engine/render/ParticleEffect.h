// Particle effects as state: started, playing for their duration (on game time, so they hold
// still at time scale 0), stopped. The window draws them later.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace hf {

class ParticleEffect : public Component {
    HF_COMPONENT(ParticleEffect)
public:
    static void Describe(TypeBuilder<ParticleEffect>& t);

    float duration = 1;  // seconds
    bool loop = false;
    bool playOnAwake = false;

    // Starts the effect from its beginning (a burst that plays again emits again).
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }

    void OnCreate() override;
    void OnFrame() override;
    void EngineActiveChanged() override;

private:
    void end(bool traced);
    bool playing_ = false;
    float time_ = 0;
    std::uint64_t startFrame_ = 0;
};

}  // namespace hf
