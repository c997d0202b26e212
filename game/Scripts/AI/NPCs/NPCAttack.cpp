// Touch attacks on the player, and the steps all attacks on the player share.
#include "Scripts/AI/NPCs/NPCAttack.h"

#include "Scripts/AI/Health.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

using namespace hf;

// Strikes the player when an object tagged "Player" enters the trigger: OnTriggerEnter hands its
// damage, shake and complaint mask to HurtPlayer, then plays the sound. HurtPlayer, ReportOnce and
// CheckPlayerTargets are static and take the attacker as an argument, so other attack components
// can share them. Check looks for the pieces a strike needs without striking.
HF_DEFINE_COMPONENT(NPCAttack, Component)

void NPCAttack::Describe(TypeBuilder<NPCAttack>& t) {
    t.HF_FIELD(AttackSize)
        .Doc("damage of one strike")
        .HF_FIELD(Stress)
        .Doc("the shake a strike starts");
}

void NPCAttack::ReportOnce(Component& attacker, unsigned& reported, unsigned what,
                           const char* message) {
    // Each Missing value is its own bit, so one mask remembers several complaints. With reported
    // at 1 (kNoRed), kNoHealth (2) gets through and leaves 3; the next kNoHealth finds 3 & 2
    // nonzero and returns.
    if (reported & what) return;
    reported |= what;
    Log::Content(attacker.typeInfo().name + " on \"" + attacker.gameObject().path() +
                 "\": " + message);
}

void NPCAttack::HurtPlayer(Component& attacker, int attackSize, TraumaInducer* stress,
                           unsigned& reported) {
    // The overlay and the meter are looked up on every strike and not kept, so no reference can go
    // stale between strikes.
    Scene& scene = attacker.scene();

    GameObject* red = scene.FindWithTag("Red");
    Animator* flash = red ? red->GetComponent<Animator>() : nullptr;
    if (flash)
        flash->Play("Red_Screen_Do");
    else
        ReportOnce(attacker, reported, kNoRed,
                   "no object tagged \"Red\" with an Animator; no flash");

    GameObject* meterObject = scene.FindWithTag("Health");
    Health* meter = meterObject ? meterObject->GetComponent<Health>() : nullptr;
    // The steps are independent: damage is dealt even when the flash was skipped, and the shake
    // follows even without a meter.
    if (meter)
        meter->GetDamage(attackSize);
    else
        ReportOnce(attacker, reported, kNoHealth,
                   "no object tagged \"Health\" with a Health meter; no damage");

    if (stress)
        stress->PlayStress();
    else
        ReportOnce(attacker, reported, kNoStress, "Stress is not set; no shake");
}

void NPCAttack::OnTriggerEnter(Collider& other) {
    // The tag is read from the object that owns the collider, so an untagged child of the player
    // does not set off a strike.
    if (other.gameObject().tag != "Player") return;
    HurtPlayer(*this, AttackSize, Stress.get(), reported_);
    // kNoSound shares the mask HurtPlayer has just used; its bit, 8, is not one that HurtPlayer
    // sets.
    if (AudioSource* sound = gameObject().GetComponent<AudioSource>())
        sound->Play();
    else
        ReportOnce(*this, reported_, kNoSound,
                   "no AudioSource on this object; the strike is silent");
}

void NPCAttack::CheckPlayerTargets(const Component& attacker, CheckReport& report) {
    const Scene& scene = attacker.scene();
    const Animator* flash = nullptr;
    // The assignment inside the condition is intended: the loop ends at the first tagged object
    // with an Animator, and flash stays null if none has one.
    for (GameObject* o : ObjectsTagged(scene, "Red"))
        if ((flash = o->GetComponent<Animator>())) break;
    if (!flash)
        report.Add(attacker, "",
                   "no object tagged \"Red\" with an Animator: strikes do not flash the screen");
    else if (!flash->FindState("Red_Screen_Do"))
        report.Add(attacker, "",
                   "the Animator of \"" + flash->gameObject().path() +
                       "\" (tagged \"Red\") has no state \"Red_Screen_Do\"");

    bool meter = false;
    // Stopping at the first hit matters, since meter is overwritten for each object and a later
    // one without a Health would reset it to false.
    for (GameObject* o : ObjectsTagged(scene, "Health"))
        if ((meter = o->GetComponent<Health>() != nullptr)) break;
    if (!meter)
        report.Add(attacker, "",
                   "no object tagged \"Health\" with a Health meter: strikes do no damage");
}

void NPCAttack::Check(CheckReport& report) const {
    CheckPlayerTargets(*this, report);
    if (!Stress) report.Add(*this, "Stress", "is not set: strikes do not shake the camera");
    if (!gameObject().GetComponent<AudioSource>())
        report.Add(*this, "", "no AudioSource on this object: the strike is silent");
    if (!HasTriggerVolume(gameObject()))
        report.Add(*this, "",
                   "no trigger volume on this object (a collider with isTrigger): the player "
                   "never walks into the strike");
}
