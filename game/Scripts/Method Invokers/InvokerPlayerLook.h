// A look trigger: fires OnPlayerLookEnter when the look ray starts naming this object and
// OnPlayerLookExit when it stops. The first look is remembered in the settings store under the
// object's name (written just before the enter hook); a later load of the level replays
// OnSaveLoaded and leaves the trigger inactive.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

class RayCaster;

class InvokerPlayerLook : public hf::Component {
    HF_COMPONENT(InvokerPlayerLook)
public:
    static void Describe(hf::TypeBuilder<InvokerPlayerLook>& t);

    // Fired at level start when the object was looked at before the game was saved.
    hf::EventHook OnSaveLoaded;
    hf::EventHook OnPlayerLookEnter;
    hf::EventHook OnPlayerLookExit;
    // While true, the trigger does nothing.
    bool DisableInvoker = false;

    void OnStart() override;
    void OnFrame() override;
    // What the look ray needs to name its object.
    void Check(hf::CheckReport& report) const override;

private:
    hf::Ref<RayCaster> ray;
    // Being looked at (the enter hook has run and the exit hook not yet).
    bool enter = false;
};
