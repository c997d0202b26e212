// A two-state switch: the interact key pressed while the look ray names the switch's own object
// toggles it, sets the animator's bool "isOn", plays its sound and, DelayToInvoke whole seconds
// later, fires the hook of the new state. At level start it turns to its scene state the same
// way, so that state's hook fires without any input. Nothing is saved.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {
class Animator;
class AudioSource;
}  // namespace hf

class RayCaster;

class InvokerSwitch : public hf::Component {
    HF_COMPONENT(InvokerSwitch)
public:
    static void Describe(hf::TypeBuilder<InvokerSwitch>& t);

    // While true, presses are ignored (TurnOn and TurnOff from hooks still work).
    bool DisableInvoker = false;
    hf::EventHook OnButtonPressed_ON;
    hf::EventHook OnButtonPressed_OFF;
    // The switch's state; the scene's value is the state at level start.
    bool is_ON = false;
    // Whole seconds between a toggle and its hook.
    int DelayToInvoke = 0;

    void OnStart() override;
    // The look ray and collider a turn needs.
    void Check(hf::CheckReport& report) const override;
    void OnFrame() override;

    void InvokerDisable(bool Disable_Invoker);
    // Neither holds presses back by itself; only a press by the player does.
    void TurnOn();
    void TurnOff();

private:
    hf::Ref<RayCaster> ray;
    hf::Ref<hf::Animator> anim;
    hf::Ref<hf::AudioSource> audio_;
    // From a press until the hook of that press has run.
    bool cantPressTillDelay = false;
    bool partsTaken_ = false;

    void takeParts();
    void turn(bool on, const hf::EventHook& hook);
    hf::Sequence DelayInvoke(int seconds, const hf::EventHook& hook);
};
