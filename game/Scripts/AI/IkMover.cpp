// Inverse kinematics that follows the eye.
#include "Scripts/AI/IkMover.h"

#include "Scripts/AI/FieldOfView.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(IkMover, Component)

void IkMover::Describe(TypeBuilder<IkMover>& t) {
    t.HF_FIELD(IkObject)
        .Doc("the point the head looks at; follows the player while seen")
        .HF_FIELD(CharacterFOV)
        .Doc("the eye whose sight moves the point");
}

void IkMover::OnFrame() {
    GameObject* ik = IkObject.get();
    const FieldOfView* eye = CharacterFOV.get();
    if (!ik || !eye) return;
    ik->SetActive(eye->Seen);
}
