// The touch attack: a trigger volume that strikes the player once each time the player enters
// it (red flash, damage, camera shake, its own sound).
#pragma once

#include "Scripts/PlayerController/Shake/TraumaInducer.h"
#include "engine/core/Component.h"

class NPCAttack : public hf::Component {
    HF_COMPONENT(NPCAttack)
public:
    static void Describe(hf::TypeBuilder<NPCAttack>& t);

    int AttackSize = 0;             // damage per strike
    hf::Ref<TraumaInducer> Stress;  // the shake a strike starts

    void OnTriggerEnter(hf::Collider& other) override;
    void Check(hf::CheckReport& report) const override;

    // What every attack on the player does before its own sound: flash the red screen, damage
    // the player's meter, start the shake. A missing piece skips its step; `reported` keeps
    // each complaint to once per attacker.
    static void HurtPlayer(hf::Component& attacker, int attackSize, TraumaInducer* stress,
                           unsigned& reported);
    enum Missing : unsigned { kNoRed = 1, kNoHealth = 2, kNoStress = 4, kNoSound = 8 };
    // The red overlay and the player's meter that HurtPlayer looks up by tag.
    static void CheckPlayerTargets(const hf::Component& attacker, hf::CheckReport& report);
    // Logs `message` about `attacker` unless `what` was reported already.
    static void ReportOnce(hf::Component& attacker, unsigned& reported, unsigned what,
                           const char* message);

private:
    unsigned reported_ = 0;
};
