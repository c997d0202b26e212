// Makes an enemy killable: each stick hit plays its hit animation and takes the player's attack
// power off its health meter; at 0 it dies once (death hook, coin reward, collapse or death
// animation) and is removed 5 seconds later.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {
class Animator;
}

class Health;

class AiHealth : public hf::Component {
    HF_COMPONENT(AiHealth)
public:
    static void Describe(hf::TypeBuilder<AiHealth>& t);

    hf::Ref<Health> HealthRefernce;
    hf::EventHook AfterDie;
    // Every hit the stick lands, killing or not, before any health comes off: the flash and
    // the thud that tell the player it landed.
    hf::EventHook OnHit;
    int PlayerRewardCoin = 250;
    hf::Ref<hf::Animator> AiAnimator;
    std::string DieAnimation;
    bool CanDie = true;  // cleared when dying starts; cleared in the scene: never dies
    bool CanRagdoll = true;

    void Hit();
    // The "Enemy" tag the stick looks for, the meter and the hit and death states.
    void Check(hf::CheckReport& report) const override;

private:
    hf::Sequence Dead();
    void releaseBodies(hf::GameObject& object);

    // The death animation plays: later hits leave the body down instead of playing "Hit".
    bool lyingDead_ = false;
};
