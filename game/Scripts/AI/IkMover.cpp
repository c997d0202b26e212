// Inverse kinematics that follows the eye.
#include "Scripts/AI/IkMover.h"

#include "Scripts/AI/FieldOfView.h"
#include "engine/core/Registry.h"

using namespace hf;

// Copies the eye's Seen flag onto IkObject's active state every frame, overwriting whatever other
// code set in between.
HF_DEFINE_COMPONENT(IkMover, Component)

void IkMover::Describe(TypeBuilder<IkMover>& t) {
    t.HF_FIELD(IkObject)
        .Doc("the object switched on while the eye sees the player, off otherwise")
        .HF_FIELD(CharacterFOV)
        .Doc("the eye whose sight switches it");
}

void IkMover::OnFrame() {
    GameObject* ik = IkObject.get();
    const FieldOfView* eye = CharacterFOV.get();
    // With either reference empty, the object keeps the active state it had.
    if (!ik || !eye) return;
    ik->SetActive(eye->Seen);
}
