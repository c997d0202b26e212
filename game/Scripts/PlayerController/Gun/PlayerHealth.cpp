// The player's health and death.
#include "Scripts/PlayerController/Gun/PlayerHealth.h"

#include <string>

#include "Scripts/AI/Health.h"
#include "Scripts/Cutscene/Cutscene.h"
#include "Scripts/PlayerController/Gun/PlayerAttack.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

HF_DEFINE_COMPONENT(PlayerHealth, Component)

void PlayerHealth::Describe(TypeBuilder<PlayerHealth>& t) {
    t.HF_FIELD(HealthReference)
        .Doc("the player's health meter")
        .Needs("the death skips the steps that need it")
        .HF_FIELD(AttackComponent)
        .Doc("the stick, put away at death")
        .Needs("the death skips the steps that need it")
        .HF_FIELD(FadeAnimator)
        .Doc("the screen fade, whose bool Fade darkens it")
        .Needs("the death skips the steps that need it")
        .HF_FIELD(DieCutscene)
        .Doc("the cutscene played as the death begins")
        .Needs("the death skips the steps that need it")
        .HF_FIELD(dying)
        .Doc("the death has begun")
        .HF_OP(ForceDie)
        .Doc("empties the meter; the death begins at the next check")
        .HF_OP(FullHealth)
        .Doc("sets a new full health, kept in the store for later levels")
        .HF_OP(MaxHealth)
        .Doc("refills a living meter to its maximum");
}

void PlayerHealth::OnStart() {
    // Said once here; the steps that need a missing piece skip it quietly later.
    std::string missing;
    if (!HealthReference && !ReportedAtLoad("HealthReference")) missing += " HealthReference";
    if (!AttackComponent && !ReportedAtLoad("AttackComponent")) missing += " AttackComponent";
    if (!FadeAnimator && !ReportedAtLoad("FadeAnimator")) missing += " FadeAnimator";
    if (!DieCutscene && !ReportedAtLoad("DieCutscene")) missing += " DieCutscene";
    if (!missing.empty())
        Log::Content("PlayerHealth on \"" + gameObject().path() + "\" misses" + missing +
                     ": the steps that need them are skipped");

    Health* meter = HealthReference.get();
    if (!meter) return;
    // Nothing stored (a new game) or a spoilt value means the default; it is not written back.
    const int stored = engine().store().GetInt("Health");
    const int health = stored > 0 ? stored : kDefaultHealth;
    meter->maxHealth = health;
    meter->currentHealth = health;
    meter->ShowHealth();
}

void PlayerHealth::OnFrame() {
    if (dying) return;
    const Health* meter = HealthReference.get();
    if (!meter || meter->currentHealth > 0) return;
    dying = true;
    if (Trace& trace = engine().trace(); trace.enabled())
        trace.Emit("player_death", TracedObject(gameObject(), {{"health", meter->currentHealth}}));
    StartSequence("Die", Die());
}

Sequence PlayerHealth::Die() {
    if (PlayerAttack* stick = AttackComponent.get()) stick->IsEnable = false;
    // The dead player stays frozen, and the pause key off, until "GameOver" replaces the level,
    // also once the death cutscene has ended (it may be shorter than the death).
    Cutscene::HoldPlayerDuring(*this, "Die");
    if (Cutscene* cutscene = DieCutscene.get()) cutscene->Run();
    co_await Seconds(2);
    if (Animator* fade = FadeAnimator.get()) fade->SetBool("Fade", true);
    co_await Seconds(2);
    engine().LoadScene("GameOver");
}

void PlayerHealth::ForceDie() {
    // A direct write: the meter's text keeps its old number.
    if (Health* meter = HealthReference.get()) meter->currentHealth = 0;
}

void PlayerHealth::FullHealth(int NewHealth) {
    engine().store().SetInt("Health", NewHealth);
    Health* meter = HealthReference.get();
    if (!meter) return;
    // Written straight into the fields: the bar keeps its old scale and target.
    meter->maxHealth = NewHealth;
    meter->currentHealth = NewHealth;
    meter->ShowHealth();
}

void PlayerHealth::MaxHealth() {
    Health* meter = HealthReference.get();
    if (!meter) return;
    // A meter at 0 stays there, and the death goes on.
    meter->GetHill(meter->maxHealth);
    meter->ShowHealth();
}
