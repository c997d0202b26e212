// Timed removal.
#include "Scripts/AI/TimeDestroyer.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

using namespace hf;

// Reads DestroyTime once, at start, and leaves the delayed removal to the scene; nothing here
// cancels it afterwards.
HF_DEFINE_COMPONENT(TimeDestroyer, Component)

void TimeDestroyer::Describe(TypeBuilder<TimeDestroyer>& t) {
    t.HF_FIELD(DestroyTime).Doc("seconds of game time before the object is removed");
}

void TimeDestroyer::OnStart() {
    scene().Remove(gameObject(), DestroyTime);
}
