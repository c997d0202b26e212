// Records which object stays inside its trigger volume.
#include "Scripts/PlayerController/TriggerDetector.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

using namespace hf;

HF_DEFINE_COMPONENT(TriggerDetector, Component)

void TriggerDetector::Describe(TypeBuilder<TriggerDetector>& t) {
    t.HF_FIELD(TriggerObject)
        .Doc("the trigger volume the player stands in now")
        .HF_FIELD(Temp)
        .Doc("the object that stands for no trigger volume");
}

// With several colliders inside, the one reported last in the step wins.
void TriggerDetector::OnTriggerStay(Collider& other) {
    TriggerObject = &other.gameObject();
}

// Even with others still inside: the next step's stay report puts one of them back.
void TriggerDetector::OnTriggerLeave(Collider&) {
    TriggerObject = Temp;
}
