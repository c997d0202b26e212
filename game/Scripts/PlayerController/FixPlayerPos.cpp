// The position guard.
#include "Scripts/PlayerController/FixPlayerPos.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Registry.h"

HF_DEFINE_COMPONENT(FixPlayerPos, hf::Component)

void FixPlayerPos::OnFrame() {
    // Snaps, without blending, in the frame crouching changes.
    transform().localPosition =
        PlayerController::isCroughing ? hf::Vec3(0, 0, 0) : hf::Vec3(0, -1.5f, 0);
}
