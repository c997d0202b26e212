// The camera-shake receiver: holds trauma in [0, 1] and, while it lasts, shakes its own object
// with smooth noise on top of whatever else moves the object, falling still as trauma decays.
// How far it shakes follows the player's camera-shake setting (touch.cameraShake, 0 to 100 %).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class StressReceiver : public hf::Component {
    HF_COMPONENT(StressReceiver)
public:
    static void Describe(hf::TypeBuilder<StressReceiver>& t);

    float TraumaExponent = 1;
    hf::Vec3 MaximumAngularShake{5, 5, 5};                  // degrees per axis at full strength
    hf::Vec3 MaximumTranslationShake{0.75f, 0.75f, 0.75f};  // units per axis at full strength

    // Adds trauma, kept within [0, 1].
    void InduceStress(float Stress);
    float trauma() const { return _trauma; }

    void OnStart() override;
    void OnFrame() override;

private:
    static constexpr int kChannels = 6;       // three for position, three for rotation
    static constexpr float kNoiseSpeed = 25;  // noise input per second of game time

    float _trauma = 0;

    std::uint32_t seeds_[kChannels] = {1, 2, 3, 4, 5, 6};
    double noiseInput_ = 0;  // double: the input grows by 25 a second for the whole level
    hf::Vec3 appliedPosition_{0, 0, 0};
    hf::Quat appliedRotation_{1, 0, 0, 0};
    bool applied_ = false;
    float strength_ = 1;  // the player's camera-shake setting, 0 to 1

    void applyOffsets(hf::Vec3 position, hf::Quat rotation);
};
