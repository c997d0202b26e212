// The push button.
#include "Scripts/Method Invokers/InvokerButton.h"

#include <string>

#include "Scripts/PlayerController/RayCaster.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

HF_DEFINE_COMPONENT(InvokerButton, Component)

void InvokerButton::Describe(TypeBuilder<InvokerButton>& t) {
    t.SavesUnderObjectName()
        .HF_FIELD(OnSaveLoaded)
        .Doc("fired on a later load when the button was pressed before")
        .HF_FIELD(DisableInvoker)
        .Doc("presses are ignored")
        .HF_FIELD(OnButtonPressed)
        .Doc("fired DelayToInvoke seconds after a press")
        .HF_FIELD(DelayToInvoke)
        .Doc("seconds from a press to its actions")
        .HF_FIELD(ray)
        .Doc("the look ray that must name the button")
        .HF_FIELD(anim)
        .Doc("the button's animator, with a Pressed state")
        .HF_FIELD(audio_)
        .Doc("the press sound, on the button's own object")
        .HF_FIELD(cantPressTillDelay)
        .Doc("a press waits for its actions; presses are ignored")
        .HF_OP(InvokerDisable)
        .Doc("ignores presses, or takes them again");
}

void InvokerButton::OnStart() {
    // Disabled first, then the hook: the hook may switch the button on again.
    // A flag means exactly 1; any other stored value counts as not set.
    if (engine().store().GetInt(gameObject().name) == 1) {
        DisableInvoker = true;
        OnSaveLoaded.Invoke();
    }
    ray = scene().FindComponent<RayCaster>();
    anim = gameObject().GetComponent<Animator>();
    audio_ = gameObject().GetComponent<AudioSource>();
    const std::string who = "InvokerButton on \"" + gameObject().path() + "\"";
    if (!ray && !ReportedAtLoad("ray"))
        Log::Content(who + " finds no RayCaster in the scene: it can never be pressed");
    // Without a sound source a press is silent, and no sound holds the next press back.
    if (!audio_) Log::Content(who + " has no AudioSource on its object: presses are silent");
}

void InvokerButton::OnFrame() {
    if (DisableInvoker) return;
    if (const AudioSource* sound = audio_.get(); sound && sound->isPlaying()) return;
    if (cantPressTillDelay) return;
    if (!engine().input().GetKeyDown(KeyCode::E)) return;
    const RayCaster* r = ray.get();
    if (!r || r->HitObject.get() != &gameObject()) return;

    if (Animator* a = anim.get()) a->Play("Pressed");
    if (AudioSource* sound = audio_.get()) sound->Play();
    StartSequence("DelayInvoke", DelayInvoke(DelayToInvoke));
    cantPressTillDelay = true;
}

Sequence InvokerButton::DelayInvoke(float seconds) {
    // Deactivating the button's object ends this wait, and the press's actions with it. The
    // block must end too, or the button would refuse every press once it is active again.
    ClearIfCut unblock{cantPressTillDelay};
    co_await Seconds(seconds);
    unblock.Finish();
    cantPressTillDelay = false;
    OnButtonPressed.Invoke();
    // After the actions: the flag says they have run.
    engine().store().SetInt(gameObject().name, 1);
}

void InvokerButton::InvokerDisable(bool Disable_Invoker) {
    DisableInvoker = Disable_Invoker;
}

void InvokerButton::Check(CheckReport& report) const {
    RayCaster::CheckLookTarget(*this, report);
    // The animator is optional; one that is there must have the state a press plays.
    if (const Animator* a = gameObject().GetComponent<Animator>(); a && !a->FindState("Pressed"))
        report.Add(*this, "anim", "the Animator has no state \"Pressed\"");
}
