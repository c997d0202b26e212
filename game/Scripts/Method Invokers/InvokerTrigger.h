// A trigger area: fires OnEnterTriggerArea when a collider whose object carries Tag enters its
// trigger volume, and OnExitTriggerArea when one leaves. The first entry is remembered in the
// settings store under the area's object name; a later load of the level starts the area
// disabled and replays OnSaveLoaded instead.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

class InvokerTrigger : public hf::Component {
    HF_COMPONENT(InvokerTrigger)
public:
    static void Describe(hf::TypeBuilder<InvokerTrigger>& t);

    // Fired at level start when the area was entered before the game was saved.
    hf::EventHook OnSaveLoaded;
    // Only colliders whose object has this tag count.
    std::string Tag = "Player";
    hf::EventHook OnEnterTriggerArea;
    hf::EventHook OnExitTriggerArea;
    // While true, entries and exits are ignored.
    bool DisableInvoker = false;

    void OnCreate() override;
    void OnStart() override;
    // Its trigger volume, and something in the scene that carries Tag.
    void Check(hf::CheckReport& report) const override;
    void OnTriggerEnter(hf::Collider& other) override;
    void OnTriggerLeave(hf::Collider& other) override;

    void InvokerDisable(bool Disable_Invoker);

private:
    // The flag as the area found it when it was created: an entry in this visit is not a saved
    // state to replay.
    bool savedBefore_ = false;
};
