// The two-state switch.
#include "Scripts/Method Invokers/InvokerSwitch.h"

#include <string>

#include "Scripts/PlayerController/RayCaster.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(InvokerSwitch, Component)

void InvokerSwitch::Describe(TypeBuilder<InvokerSwitch>& t) {
    t.HF_FIELD(DisableInvoker)
        .Doc("presses are ignored; TurnOn and TurnOff still work")
        .HF_FIELD(OnButtonPressed_ON)
        .Doc("fired when the switch turns on")
        .HF_FIELD(OnButtonPressed_OFF)
        .Doc("fired when the switch turns off")
        .HF_FIELD(is_ON)
        .Doc("the switch's state; the scene's value holds at level start")
        .HF_FIELD(DelayToInvoke)
        .Doc("whole seconds from a press to its actions")
        .HF_FIELD(ray)
        .Doc("the look ray that must name the switch")
        .HF_FIELD(anim)
        .Doc("the switch's animator, with a bool isOn")
        .HF_FIELD(audio_)
        .Doc("the click sound")
        .HF_FIELD(cantPressTillDelay)
        .Doc("a press waits for its actions; presses are ignored")
        .HF_OP(InvokerDisable)
        .Doc("ignores presses, or takes them again")
        .HF_OP(TurnOn)
        .Doc("turns the switch on")
        .HF_OP(TurnOff)
        .Doc("turns the switch off");
}

void InvokerSwitch::OnStart() {
    ray = scene().FindComponent<RayCaster>();
    if (!ray && !ReportedAtLoad("ray"))
        Log::Content("InvokerSwitch on \"" + gameObject().path() +
                     "\" finds no RayCaster in the scene: the player can never throw it");
    takeParts();
    // Every switch announces its scene state: its sound now, that state's hook after the delay.
    if (is_ON)
        TurnOn();
    else
        TurnOff();
}

// The animator and sound sit on the switch's own object. A hook may turn the switch before its
// first frame, so they are taken at the first need as well as at start.
void InvokerSwitch::takeParts() {
    if (partsTaken_) return;
    partsTaken_ = true;
    anim = gameObject().GetComponent<Animator>();
    audio_ = gameObject().GetComponent<AudioSource>();
    const std::string who = "InvokerSwitch on \"" + gameObject().path() + "\"";
    if (!anim) Log::Content(who + " has no Animator on its object: \"isOn\" is not shown");
    if (!audio_) Log::Content(who + " has no AudioSource on its object: it turns silently");
}

void InvokerSwitch::OnFrame() {
    if (DisableInvoker || cantPressTillDelay) return;
    if (!engine().input().GetKeyDown(KeyCode::E)) return;
    const RayCaster* r = ray.get();
    if (!r || r->HitObject.get() != &gameObject()) return;
    // Unlike the button, a sound that still plays does not hold the switch back.
    if (is_ON)
        TurnOff();
    else
        TurnOn();
    cantPressTillDelay = true;
}

void InvokerSwitch::InvokerDisable(bool Disable_Invoker) {
    DisableInvoker = Disable_Invoker;
}

void InvokerSwitch::TurnOn() {
    turn(true, OnButtonPressed_ON);
}

void InvokerSwitch::TurnOff() {
    turn(false, OnButtonPressed_OFF);
}

void InvokerSwitch::turn(bool on, const EventHook& hook) {
    takeParts();
    is_ON = on;
    if (Animator* a = anim.get()) a->SetBool("isOn", on);
    if (AudioSource* sound = audio_.get()) sound->Play();
    StartSequence("DelayInvoke", DelayInvoke(DelayToInvoke, hook));
}

// Several of these may be pending at once (the start-up one and a quick toggle): each clears
// the press block and fires its own hook when its own wait ends.
Sequence InvokerSwitch::DelayInvoke(int seconds, const EventHook& hook) {
    // Deactivating the switch's object ends every pending wait without its hook. The block must
    // end with them, or the switch would refuse every press once it is active again.
    ClearIfCut unblock{cantPressTillDelay};
    co_await Seconds(static_cast<float>(seconds));
    unblock.Finish();
    cantPressTillDelay = false;
    hook.Invoke();
}

void InvokerSwitch::Check(CheckReport& report) const {
    RayCaster::CheckLookTarget(*this, report);
}
