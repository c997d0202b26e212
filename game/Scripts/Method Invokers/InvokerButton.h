// A push button: the interact key pressed while the look ray names the button's own object
// plays its "Pressed" state and its sound, and fires OnButtonPressed after DelayToInvoke
// seconds. A button that has fired is remembered in the settings store under its object's name;
// a later load of the level starts it disabled and replays OnSaveLoaded instead.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {
class Animator;
class AudioSource;
}  // namespace hf

class RayCaster;

class InvokerButton : public hf::Component {
    HF_COMPONENT(InvokerButton)
public:
    static void Describe(hf::TypeBuilder<InvokerButton>& t);

    // Fired at level start when the button fired before the game was saved.
    hf::EventHook OnSaveLoaded;
    // While true, presses are ignored.
    bool DisableInvoker = false;
    // The button's actions, DelayToInvoke seconds after a press.
    hf::EventHook OnButtonPressed;
    float DelayToInvoke = 0;

    void OnStart() override;
    // The look ray and collider a press needs, and the "Pressed" state of its animator.
    void Check(hf::CheckReport& report) const override;
    void OnFrame() override;

    void InvokerDisable(bool Disable_Invoker);

private:
    hf::Ref<RayCaster> ray;
    hf::Ref<hf::Animator> anim;       // optional
    hf::Ref<hf::AudioSource> audio_;  // on the button's own object
    // From a press until its actions have run.
    bool cantPressTillDelay = false;

    hf::Sequence DelayInvoke(float seconds);
};
