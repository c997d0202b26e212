// Run stamina.
#include "Scripts/PlayerController/PlayerRunManager.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

using namespace hf;

HF_DEFINE_COMPONENT(PlayerRunManager, Component)

void PlayerRunManager::Describe(TypeBuilder<PlayerRunManager>& t) {
    t.HF_FIELD(slider)
        .Doc("the stamina bar; its value is the stamina")
        .Needs("running is not limited")
        .HF_FIELD(CanDecrease)
        .Doc("the stamina may drain; false during the cooldown")
        .HF_FIELD(Breath)
        .Doc("pants as the stamina runs out; empty takes the player's child \"Breath\"");
}

void PlayerRunManager::OnStart() {
    if (Breath) return;
    GameObject* player = scene().FindWithTag("Player");
    if (!player) return;
    for (GameObject* child : player->children())
        if (child->name == "Breath")
            if (auto* source = child->GetComponent<AudioSource>()) Breath = source;
}

void PlayerRunManager::OnFrame() {
    Slider* bar = slider.get();
    // Without a bar there is no stamina to count: running is left unlimited.
    if (!bar) {
        if (!reportedNoSlider_)
            if (!ReportedAtLoad("slider"))
                Log::Content("PlayerRunManager on \"" + gameObject().path() +
                             "\" has no stamina bar (slider): running is not limited");
        reportedNoSlider_ = true;
        return;
    }
    const float dt = engine().time().deltaTime;
    if (CanDecrease && PlayerController::isRunning) bar->SetValue(bar->value - kDrain * dt);
    bar->SetValue(bar->value + kRefill * dt);
    // Every frame still at or below the threshold starts another cooldown; the first one to end
    // stops the rest, so the permission comes back once, 5 seconds after the first of them.
    if (bar->value > kThreshold) return;
    // Only the first of them pants: the others start while the player is already out of breath.
    if (CanDecrease)
        if (AudioSource* breath = Breath.get()) breath->Play();
    StartSequence("Limit", Limit());
}

Sequence PlayerRunManager::Limit() {
    PlayerController::CanRun = false;
    CanDecrease = false;
    co_await Seconds(kCooldown);
    PlayerController::CanRun = true;
    CanDecrease = true;
    StopSequences("Limit");
}
