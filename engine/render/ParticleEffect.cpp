// The particle effect's clock.
#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace hf {

// Keeps the clock of a particle effect. Play sets it to zero and notes the frame, and OnFrame
// moves it on until the duration is reached. Stop, the natural end and the loss of activity all go
// through end(), which does nothing unless the effect is playing, so a stop is not traced twice.
HF_DEFINE_COMPONENT(ParticleEffect, ::hf::Component)

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.HF_FIELD(duration, {0, 1e6})
        .Doc("seconds of game time one play lasts")
        .HF_FIELD(loop)
        .Doc("starts over when it ends")
        .HF_FIELD(playOnAwake)
        .Doc("plays as soon as the effect is created")
        .Field("isPlaying", &ParticleEffect::playing_)
        .Doc("whether the effect plays now")
        .Field("time", &ParticleEffect::time_)
        .Doc("seconds into the current play")
        .HF_OP(Play)
        .Doc("starts the effect from its beginning")
        .HF_OP(Stop)
        .Doc("stops the effect");
}

void ParticleEffect::OnCreate() {
    // A copy made by Instantiate starts afresh.
    playing_ = false;
    time_ = 0;
    if (playOnAwake) Play();
}

void ParticleEffect::Play() {
    // A call on an inactive or disabled effect is dropped, not kept for later.
    if (!activeAndEnabled()) return;
    playing_ = true;
    time_ = 0;
    startFrame_ = engine().time().frame;
    Trace& trace = engine().trace();
    if (trace.enabled()) trace.Emit("particles_play", TracedObject(gameObject()));
}

void ParticleEffect::Stop() {
    end(true);
}

void ParticleEffect::end(bool traced) {
    if (!playing_) return;
    playing_ = false;
    time_ = 0;
    Trace& trace = engine().trace();
    if (traced && trace.enabled()) trace.Emit("particles_stop", TracedObject(gameObject()));
}

void ParticleEffect::OnFrame() {
    if (!playing_) return;
    // Started during this frame: the time counts from the next one.
    if (startFrame_ == engine().time().frame) return;
    time_ += engine().time().deltaTime;
    if (time_ + kTimerSlack < duration) return;
    // A loop of duration 0 ends like a single play, because fmod by 0 would make time_ NaN.
    if (loop && duration > 0) {
        // Keeps the overshoot, less any whole rounds a long frame skipped: with duration 2 and
        // time_ 7, 5 is left over and the clock shows 1. max covers a time_ just short of duration
        // that the slack let through.
        time_ = std::fmod(std::max(0.0f, time_ - duration), duration);
        return;
    }
    // The last particles fade by themselves: the natural end is not traced.
    end(false);
}

void ParticleEffect::EngineActiveChanged() {
    // Becoming active again does not resume the effect; it needs a new Play.
    if (!activeAndEnabled()) end(true);
}

}  // namespace hf
