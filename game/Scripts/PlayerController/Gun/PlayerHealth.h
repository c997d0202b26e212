// The player's health: loads the maximum health from the store into the player's meter,
// watches the meter every frame, and when it reaches 0 runs the death once: the stick is put
// away, the player is held, the death cutscene plays, the screen fades and "GameOver" replaces
// the level, 4 seconds of game time after the first frame at 0. Damage goes to the meter
// directly, not through here.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Animator;
}

class Cutscene;
class Health;
class PlayerAttack;

class PlayerHealth : public hf::Component {
    HF_COMPONENT(PlayerHealth)
public:
    static void Describe(hf::TypeBuilder<PlayerHealth>& t);

    // What a new game and any value of 0 or less in the store stand for.
    static constexpr int kDefaultHealth = 50;

    hf::Ref<Health> HealthReference;
    hf::Ref<PlayerAttack> AttackComponent;  // its stick is put away at death
    hf::Ref<hf::Animator> FadeAnimator;     // bool parameter "Fade"
    hf::Ref<Cutscene> DieCutscene;          // played as the death begins

    void OnStart() override;
    void OnFrame() override;

    // Empties the meter; the death begins at the next frame's check.
    void ForceDie();
    // A new full health, kept in the store for every later level start.
    void FullHealth(int NewHealth);
    // Refills a living meter to its maximum.
    void MaxHealth();

private:
    bool dying = false;  // the death has begun; nothing ends it but the scene load

    hf::Sequence Die();
};
