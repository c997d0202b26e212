// The stick: the player's only weapon. Drives the hands' "IsEnable" and "Walk" parameters,
// swings on the attack key with a half-second cooldown, and hits the enemy the look ray names
// at the moment of the press. Keeps the attack power in the store under "Power".
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hf {
class Animator;
class AudioSource;
}  // namespace hf

class RayCaster;

class PlayerAttack : public hf::Component {
    HF_COMPONENT(PlayerAttack)
public:
    static void Describe(hf::TypeBuilder<PlayerAttack>& t);

    // A stick swing may start. Also the pause gate: Pause clears it, UnPause sets it.
    static inline bool CanAttack = true;

    // Swing clips; each name is also the name of a state of HandsAnimator.
    std::vector<std::string> Stickanimations;
    int PlayerPower = 1;  // replaced at start from the store
    hf::Ref<hf::Animator> HandsAnimator;
    hf::Ref<hf::AudioSource> StickSound;
    // Whooshes on every swing, hit or miss; may be left empty.
    hf::Ref<hf::AudioSource> SwingSound;
    bool IsEnable = true;  // the stick is out and usable

    void OnStart() override;
    // The swing clips on the hands' animator, and the look ray that decides a hit.
    void Check(hf::CheckReport& report) const override;
    void OnFrame() override;

    // Raises the power and stores it.
    void PowerUp(int PowerUpNum);
    void EnableStick();
    // Plays the hit sound; silent while the source is switched off.
    void StickPlay();

private:
    hf::Ref<RayCaster> ray;
    hf::Vec3 previousPosition{0, 0, 0};

    hf::Sequence Cooldown();
    void swing();
};
