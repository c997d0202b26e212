// The camera sway.
#include "Scripts/PlayerController/MovementEffects.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/CharacterCapsule.h"

using namespace hf;

// Tilts the view by the player's movement: OnStart keeps the resting rotation, and OnFrame builds
// a target from it and blends the object's local rotation toward that. The inputs come from
// PlayerController, whose vertical and horizontal already include the pace, so running tilts
// further than walking.
HF_DEFINE_COMPONENT(MovementEffects, Component)

void MovementEffects::Describe(TypeBuilder<MovementEffects>& t) {
    t.HF_FIELD(Player)
        .Doc("the player whose movement tilts and sways the view")
        .HF_FIELD(RotationAmount, {0.05, 2})
        .Doc("how far the view tilts with walking and strafing")
        .HF_FIELD(RotationSmooth, {1, 20})
        .Doc("how fast the tilt follows, per second")
        .HF_FIELD(CanMovementFX)
        .Doc("whether the view tilts and sways at all")
        .HF_FIELD(MovementAmount, {0.1, 2})
        .Doc("how far the view pitches with the speed of a fall or rise")
        .HF_FIELD(InstallRotation)
        .Doc("the resting rotation, taken at the start")
        .HF_FIELD(MovementVector)
        .Doc("the current tilt: pitch and roll, degrees");
}

void MovementEffects::OnStart() {
    Player = gameObject().GetComponentInParent<PlayerController>();
    InstallRotation = transform().localRotation;
}

void MovementEffects::OnFrame() {
    const PlayerController* player = Player.get();
    if (!player || !player->enabled) return;  // holds its last tilt while the controller is off
    // With RotationAmount 0.2, a forward value of 5 pitches by 1 degree and a strafe of 5 rolls by
    // -1. CanMovementFX gates only the part added from the capsule's vertical velocity.
    float pitch = player->vertical * RotationAmount;
    if (CanMovementFX)
        if (const CharacterCapsule* capsule = PlayerController::characterController.get())
            pitch += capsule->velocity().y * MovementAmount;
    const float roll = RotationAmount * -player->horizontal;
    MovementVector = {pitch, 0, roll};
    const Quat target = EulerToQuat(QuatToEuler(InstallRotation) + MovementVector);
    // Capped at 1 so that a long frame lands on the target instead of passing it; at 6 per second
    // a 0.02 s frame covers 0.12 of the way.
    const float t = std::clamp(engine().time().deltaTime * RotationSmooth, 0.0f, 1.0f);
    Quat from = transform().localRotation;
    Quat to = glm::dot(from, target) < 0 ? -target : target;  // blend the short way round
    transform().localRotation = glm::normalize(from * (1 - t) + to * t);
}
