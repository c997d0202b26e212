// The trigger area.
#include "Scripts/Method Invokers/InvokerTrigger.h"

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/physics/Collider.h"

using namespace hf;

// Passes on the entries and exits of colliders with a chosen tag as hooks, and remembers an entry
// in the settings store. OnCreate reads that memory and disables the area early, while OnStart
// fires the replay hook later. Both trigger callbacks apply the same test, DisableInvoker and then
// the tag, before firing anything.
HF_DEFINE_COMPONENT(InvokerTrigger, Component)

void InvokerTrigger::Describe(TypeBuilder<InvokerTrigger>& t) {
    // The flag's key is the object's name alone: renaming the object loses its saved state, and
    // objects of the same name share one flag.
    t.SavesUnderObjectName()
        .HF_FIELD(OnSaveLoaded)
        .Doc("fired on a later load when the area was entered before")
        .HF_FIELD(Tag)
        .Doc("the tag whose objects the area notices")
        .HF_FIELD(OnEnterTriggerArea)
        .Doc("fired when a tagged collider enters")
        .HF_FIELD(OnExitTriggerArea)
        .Doc("fired when a tagged collider leaves")
        .HF_FIELD(DisableInvoker)
        .Doc("entries and exits are ignored")
        .HF_OP(InvokerDisable)
        .Doc("ignores entries and exits, or notices them again");
}

// Disabled at creation, before any physics step can report an entry.
void InvokerTrigger::OnCreate() {
    // A flag means exactly 1; any other stored value counts as not set.
    savedBefore_ = engine().store().GetInt(gameObject().name) == 1;
    if (savedBefore_) DisableInvoker = true;
}

void InvokerTrigger::OnStart() {
    // Tests savedBefore_ and not DisableInvoker, which may also be true from the scene's own data
    // and must not replay the hook by itself.
    if (savedBefore_) OnSaveLoaded.Invoke();
    if (!HasTriggerVolume(gameObject()))
        Log::Content("InvokerTrigger on \"" + gameObject().path() +
                     "\" has no trigger volume on its object (a collider with isTrigger): "
                     "nothing can enter it");
}

// Nothing counts who is inside: two tagged colliders reported one after the other fire the hook
// twice, unless the area is disabled in between.
void InvokerTrigger::OnTriggerEnter(Collider& other) {
    if (DisableInvoker || other.gameObject().tag != Tag) return;
    OnEnterTriggerArea.Invoke();
    // After the enter hook.
    engine().store().SetInt(gameObject().name, 1);
}

void InvokerTrigger::OnTriggerLeave(Collider& other) {
    // An area disabled between an entry and its exit drops the exit hook; enabling it later does
    // not make up for it.
    if (DisableInvoker || other.gameObject().tag != Tag) return;
    OnExitTriggerArea.Invoke();
}

void InvokerTrigger::InvokerDisable(bool Disable_Invoker) {
    DisableInvoker = Disable_Invoker;
}

void InvokerTrigger::Check(CheckReport& report) const {
    if (!HasTriggerVolume(gameObject()))
        report.Add(*this, "",
                   "no trigger volume on this object (a collider with isTrigger): nothing can "
                   "enter it");
    // Tested apart from the volume, so an area lacking both gets two entries in the report.
    if (ObjectsTagged(scene(), Tag).empty())
        report.Add(*this, "Tag", "nothing is tagged \"" + Tag + "\": the area never fires");
}
