// The look trigger.
#include "Scripts/Method Invokers/InvokerPlayerLook.h"

#include "Scripts/PlayerController/RayCaster.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

HF_DEFINE_COMPONENT(InvokerPlayerLook, Component)

void InvokerPlayerLook::Describe(TypeBuilder<InvokerPlayerLook>& t) {
    t.HF_FIELD(OnSaveLoaded)
        .HF_FIELD(OnPlayerLookEnter)
        .HF_FIELD(OnPlayerLookExit)
        .HF_FIELD(DisableInvoker)
        .HF_FIELD(ray)
        .HF_FIELD(enter);
}

void InvokerPlayerLook::OnStart() {
    // A flag means exactly 1; any other stored value counts as not set.
    if (engine().store().GetInt(gameObject().name) == 1) {
        OnSaveLoaded.Invoke();
        DisableInvoker = true;
    }
    ray = scene().FindComponent<RayCaster>();
    if (!ray)
        Log::Content("InvokerPlayerLook on \"" + gameObject().path() +
                     "\" finds no RayCaster in the scene: it never sees the player look at it");
}

void InvokerPlayerLook::OnFrame() {
    if (DisableInvoker) return;
    const RayCaster* r = ray.get();
    const bool looked = r && r->HitObject.get() == &gameObject();
    if (looked && !enter) {
        // Saved before its hook runs (a trigger area and a button save after theirs).
        engine().store().SetInt(gameObject().name, 1);
        OnPlayerLookEnter.Invoke();
        enter = true;
    } else if (!looked && enter) {
        OnPlayerLookExit.Invoke();
        enter = false;
    }
}
