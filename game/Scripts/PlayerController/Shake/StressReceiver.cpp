// Trauma-driven shaking of one scene object.
#include "Scripts/PlayerController/Shake/StressReceiver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/TouchSettings.h"

using namespace hf;

HF_DEFINE_COMPONENT(StressReceiver, Component)

namespace {

std::uint32_t hashLattice(std::int64_t i, std::uint32_t seed) {
    std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull + seed;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

// One-dimensional value noise: a random value in [-1, 1] at every whole input, blended with a
// quintic curve so the shake has no kinks. The result never leaves [-1, 1].
float smoothNoise(double x, std::uint32_t seed) {
    const double cell = std::floor(x);
    const auto i = static_cast<std::int64_t>(cell);
    const double f = x - cell;
    const double a = hashLattice(i, seed) / 2147483647.5 - 1.0;
    const double b = hashLattice(i + 1, seed) / 2147483647.5 - 1.0;
    const double s = f * f * f * (f * (f * 6 - 15) + 10);
    return static_cast<float>(std::clamp(a + (b - a) * s, -1.0, 1.0));
}

// "shake": the trauma as a shake starts (above 0) and as it ends (0).
void traceTrauma(const StressReceiver& receiver) {
    Trace& trace = receiver.engine().trace();
    if (trace.enabled())
        trace.Emit("shake", TracedObject(receiver.gameObject(), {{"trauma", receiver.trauma()}}));
}

}  // namespace

void StressReceiver::Describe(TypeBuilder<StressReceiver>& t) {
    t.HF_FIELD(_trauma, {0, 1})
        .Doc("the current shake strength, 0 to 1")
        .HF_FIELD(TraumaExponent)
        .Doc("the power the trauma is raised to before it shakes")
        .HF_FIELD(MaximumAngularShake)
        .Doc("largest turn per axis at full trauma, degrees")
        .HF_FIELD(MaximumTranslationShake)
        .Doc("largest shift per axis at full trauma, metres")
        .HF_OP(InduceStress)
        .Doc("adds trauma, kept within 0 to 1");
}

void StressReceiver::InduceStress(float Stress) {
    const bool still = _trauma <= 0;
    _trauma = std::clamp(_trauma + Stress, 0.0f, 1.0f);
    // Stress added to a running shake only prolongs it: not a new start.
    if (still && _trauma > 0) traceTrauma(*this);
}

void StressReceiver::OnStart() {
    for (std::uint32_t& s : seeds_)
        s = static_cast<std::uint32_t>(engine().random().Range(0, 1 << 30));
    if (engine().hasStore())
        strength_ = TouchSettings::Load(&engine().store()).cameraShakePercent / 100.0f;
    // A scene may start an object already shaking.
    if (_trauma > 0) traceTrauma(*this);
}

void StressReceiver::OnFrame() {
    const float dt = engine().time().deltaTime;
    noiseInput_ += static_cast<double>(dt) * kNoiseSpeed;

    // Without trauma there is no shake, whatever the exponent (0 to the power 0 would be 1).
    const float strength = _trauma > 0 ? std::pow(_trauma, TraumaExponent) : 0.0f;
    if (strength > 0) {
        float n[kChannels];
        for (int c = 0; c < kChannels; ++c) n[c] = smoothNoise(noiseInput_, seeds_[c]);
        // The player's setting scales the reach only: the trauma and its decay stay the game's.
        const float reach = strength * strength_;
        const Vec3 position = Vec3(n[0], n[1], n[2]) * MaximumTranslationShake * reach;
        const Vec3 angles = Vec3(n[3], n[4], n[5]) * MaximumAngularShake * reach;
        applyOffsets(position, EulerToQuat(angles));
        applied_ = true;
        _trauma = std::clamp(_trauma - dt, 0.0f, 1.0f);
        if (_trauma <= 0) traceTrauma(*this);
        return;
    }
    if (!applied_) return;
    applyOffsets(Vec3(0), IdentityQuat());
    applied_ = false;
}

// Moves the object by the change of offset only, so whatever else moved it this frame stays.
void StressReceiver::applyOffsets(Vec3 position, Quat rotation) {
    Transform& t = transform();
    t.localPosition += position - appliedPosition_;
    t.localRotation = glm::normalize(t.localRotation * glm::inverse(appliedRotation_) * rotation);
    appliedPosition_ = position;
    appliedRotation_ = rotation;
}
