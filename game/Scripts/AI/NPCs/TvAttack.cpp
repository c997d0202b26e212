// Shots at the player.
#include "Scripts/AI/NPCs/TvAttack.h"

#include "Scripts/AI/NPCs/NPCAttack.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Check.h"
#include "engine/core/Registry.h"

using namespace hf;

// Fires a shot by passing its damage, shake and complaint mask to NPCAttack::HurtPlayer, then
// playing GunSound. Check takes the shared target checks from NPCAttack and adds the two
// references set on this component.
HF_DEFINE_COMPONENT(TvAttack, Component)

void TvAttack::Describe(TypeBuilder<TvAttack>& t) {
    t.HF_FIELD(AttackSize)
        .Doc("damage of one shot")
        .HF_FIELD(Stress)
        .Doc("the shake a shot starts")
        .HF_FIELD(GunSound)
        .Doc("the source that plays the shot")
        .HF_OP(Shoot)
        .Doc("fires one shot at the player");
}

void TvAttack::Shoot() {
    // The mask belongs to this component, so each shooter logs a missing piece once, even if
    // another attacker has already logged it.
    NPCAttack::HurtPlayer(*this, AttackSize, Stress.get(), reported_);
    if (AudioSource* sound = GunSound.get())
        sound->Play();
    else
        NPCAttack::ReportOnce(*this, reported_, NPCAttack::kNoSound,
                              "GunSound is not set; the shot is silent");
}

void TvAttack::Check(CheckReport& report) const {
    NPCAttack::CheckPlayerTargets(*this, report);
    if (!Stress) report.Add(*this, "Stress", "is not set: shots do not shake the camera");
    if (!GunSound) report.Add(*this, "GunSound", "is not set: the shot is silent");
}
