// The camera sway: tilts its object with the player's speed, and pitches it with the capsule's
// vertical velocity.
#pragma once

#include "engine/core/Component.h"

class PlayerController;

class MovementEffects : public hf::Component {
    HF_COMPONENT(MovementEffects)
public:
    static void Describe(hf::TypeBuilder<MovementEffects>& t);

    hf::Ref<PlayerController> Player;
    float RotationAmount = 0.2f;
    float RotationSmooth = 6;
    bool CanMovementFX = true;
    float MovementAmount = 0.5f;
    hf::Quat InstallRotation = hf::IdentityQuat();
    hf::Vec3 MovementVector{0, 0, 0};

    void OnStart() override;
    void OnFrame() override;
};
