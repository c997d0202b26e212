// Run stamina: a bar on the screen that drains while the player runs and refills all the time.
// When it is nearly empty, running is forbidden for 5 seconds, during which the bar only refills.
// It talks to the player only through the shared flags: it reads isRunning and withdraws and
// grants CanRun, which the controller's run gate obeys.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class AudioSource;
class Slider;
}  // namespace hf

class PlayerRunManager : public hf::Component {
    HF_COMPONENT(PlayerRunManager)
public:
    static void Describe(hf::TypeBuilder<PlayerRunManager>& t);

    // Stamina units per second.
    static constexpr float kDrain = 4;   // while running and not cooling down
    static constexpr float kRefill = 2;  // always
    // A bar at or below this starts the cooldown.
    static constexpr float kThreshold = 1;
    static constexpr float kCooldown = 5;  // seconds of game time

    // The stamina bar: its value is the stamina; its range and starting value are scene data.
    hf::Ref<hf::Slider> slider;
    // The bar may drain; false during the cooldown.
    bool CanDecrease = true;
    // Pants as the cooldown starts. Left empty, the source on the player's child object named
    // "Breath" (the player prefab carries one).
    hf::Ref<hf::AudioSource> Breath;

    void OnStart() override;
    void OnFrame() override;

private:
    hf::Sequence Limit();
    bool reportedNoSlider_ = false;
};
