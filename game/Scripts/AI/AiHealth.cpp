// Enemy hits and death.
#include "Scripts/AI/AiHealth.h"

#include "Scripts/AI/Health.h"
#include "Scripts/Bank/CoinManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/physics/RigidBody.h"

using namespace hf;

// Turns hits into damage and, once, into death. A hit reads the player's power from the store,
// passes it to the Health meter and looks at what is left; at 0 it starts the death sequence. That
// sequence fires the hook, pays into the coin balance shared through CoinManager, lets the body
// fall or plays a state, and schedules the removal.
HF_DEFINE_COMPONENT(AiHealth, Component)

void AiHealth::Describe(TypeBuilder<AiHealth>& t) {
    t.HF_FIELD(HealthRefernce)
        .Doc("the enemy's health meter")
        .HF_FIELD(AfterDie)
        .Doc("fired when the enemy dies")
        .HF_FIELD(OnHit)
        .Doc("fired on every hit the stick lands, before the health comes off: a flash, a sound")
        .HF_FIELD(PlayerRewardCoin)
        .Doc("coins the player earns for the kill")
        .HF_FIELD(AiAnimator)
        .Doc("the enemy's animator")
        .HF_FIELD(DieAnimation)
        .Doc("the state played at death when the body does not go limp")
        .HF_FIELD(CanDie)
        .Doc("whether the enemy can still die; false never dies")
        .HF_FIELD(CanRagdoll)
        .Doc("the body goes limp at death")
        .HF_OP(Hit)
        .Doc("takes one hit of the player's power");
}

void AiHealth::Hit() {
    // A hit on a body that plays its death would stand it up again before it is removed.
    if (Animator* a = AiAnimator.get(); a && !lyingDead_) a->Play("Hit");
    OnHit.Invoke();
    // Without a meter there is nothing to take off: the hit only shows.
    Health* meter = HealthRefernce.get();
    if (!meter) return;
    const int damage = engine().store().GetInt("Power");
    meter->GetDamage(damage);
    Trace& trace = engine().trace();
    if (trace.enabled())
        trace.Emit("enemy_hit", TracedObject(gameObject(), {{"damage", damage},
                                                            {"health", meter->currentHealth}}));
    if (meter->currentHealth == 0 && CanDie) {
        StartSequence("Dead", Dead());
        CanDie = false;
    }
}

Sequence AiHealth::Dead() {
    AfterDie.Invoke();
    CoinManager::AddCoins(PlayerRewardCoin);
    if (Trace& trace = engine().trace(); trace.enabled())
        trace.Emit("reward", TracedObject(gameObject(), {{"coins", PlayerRewardCoin},
                                                         {"balance", CoinManager::Coinbalance}}));
    if (CanRagdoll) {
        releaseBodies(gameObject());
    } else if (Animator* a = AiAnimator.get()) {
        a->Play(DieAnimation);
        lyingDead_ = a->IsInState(DieAnimation);
    }
    // The scene's timed removal rather than a wait in this sequence: AfterDie actions may
    // deactivate the enemy's own object, which would end the sequence and leave the body.
    scene().Remove(gameObject(), 5);
    co_return;
}

// Walks the object and its descendants depth first. Returning at an inactive object skips its
// whole subtree too.
void AiHealth::releaseBodies(GameObject& object) {
    // Every body on an active object, enabled or not; inactive limbs keep their mode.
    if (!object.activeInHierarchy()) return;
    // The type test also accepts types derived from RigidBody and is what makes the cast valid. An
    // object with several bodies has each of them released.
    for (const auto& c : object.components())
        if (c->typeInfo().IsA(RigidBody::StaticType()))
            static_cast<RigidBody*>(c.get())->SetKinematic(false);
    for (GameObject* child : object.children()) releaseBodies(*child);
}

void AiHealth::Check(CheckReport& report) const {
    if (gameObject().tag != "Enemy")
        report.Add(*this, "tag",
                   "the object is tagged \"" + gameObject().tag +
                       "\", not \"Enemy\": the stick cannot hit it");
    if (!HealthRefernce) report.Add(*this, "HealthRefernce", "is not set: hits take no health off");
    const Animator* a = AiAnimator.get();
    if (!a) return;
    if (!a->FindState("Hit"))
        report.Add(*this, "AiAnimator", "\"" + a->gameObject().path() + "\" has no state \"Hit\"");
    // The death state matters only when the body does not go limp, the same choice Dead makes, so
    // a ragdoll enemy may leave DieAnimation unset.
    if (!CanRagdoll && !a->FindState(DieAnimation))
        report.Add(*this, "DieAnimation",
                   "\"" + a->gameObject().path() + "\" has no state \"" + DieAnimation + "\"");
}
