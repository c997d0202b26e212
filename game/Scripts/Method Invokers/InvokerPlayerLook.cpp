// The look trigger.
#include "Scripts/Method Invokers/InvokerPlayerLook.h"

#include "Scripts/PlayerController/RayCaster.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

// Turns the look ray's per-frame answer into enter and exit events. OnStart reads the saved flag
// and finds the ray; OnFrame then compares the object the ray names with this one and acts only
// when the answer differs from the remembered state in enter. DisableInvoker stops that comparison
// altogether.
HF_DEFINE_COMPONENT(InvokerPlayerLook, Component)

void InvokerPlayerLook::Describe(TypeBuilder<InvokerPlayerLook>& t) {
    t.SavesUnderObjectName()
        .HF_FIELD(OnSaveLoaded)
        .Doc("fired on a later load when the object was looked at before")
        .HF_FIELD(OnPlayerLookEnter)
        .Doc("fired when the player starts looking at the object")
        .HF_FIELD(OnPlayerLookExit)
        .Doc("fired when the player looks away")
        .HF_FIELD(DisableInvoker)
        .Doc("the look trigger does nothing")
        .HF_FIELD(ray)
        .Doc("the look ray that names what the player looks at")
        .HF_FIELD(enter)
        .Doc("the player looks at the object now");
}

void InvokerPlayerLook::OnStart() {
    // A flag means exactly 1; any other stored value counts as not set.
    if (engine().store().GetInt(gameObject().name) == 1) {
        // DisableInvoker is set after this call, so the trigger ends up disabled even if the hook
        // cleared it.
        OnSaveLoaded.Invoke();
        DisableInvoker = true;
    }
    ray = scene().FindComponent<RayCaster>();
    if (!ray)
        if (!ReportedAtLoad("ray"))
            Log::Content("InvokerPlayerLook on \"" + gameObject().path() +
                         "\" finds no RayCaster in the scene: it never sees the player look at it");
}

void InvokerPlayerLook::OnFrame() {
    // Leaves enter as it is: a trigger disabled while looked at fires its exit hook only once it
    // is enabled again and the look is elsewhere.
    if (DisableInvoker) return;
    const RayCaster* r = ray.get();
    // Without a ray this is false, so losing the ray during a look counts as looking away.
    const bool looked = r && r->HitObject.get() == &gameObject();
    // Looks of no, yes, yes, no over four frames fire the enter hook in the second and the exit
    // hook in the fourth.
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

void InvokerPlayerLook::Check(CheckReport& report) const {
    RayCaster::CheckLookTarget(*this, report);
}
