// The ranged attack: a shot on demand (scene content binds Shoot) that flashes the red screen,
// damages the player, starts the camera shake and plays the gun sound. No contact or line of
// sight is needed.
#pragma once

#include "Scripts/PlayerController/Shake/TraumaInducer.h"
#include "engine/core/Component.h"

namespace hf {
class AudioSource;
}

class TvAttack : public hf::Component {
    HF_COMPONENT(TvAttack)
public:
    static void Describe(hf::TypeBuilder<TvAttack>& t);

    int AttackSize = 0;                 // damage per shot
    hf::Ref<TraumaInducer> Stress;      // the shake a shot starts
    hf::Ref<hf::AudioSource> GunSound;  // the shot's sound

    void Shoot();
    void Check(hf::CheckReport& report) const override;

private:
    unsigned reported_ = 0;
};
