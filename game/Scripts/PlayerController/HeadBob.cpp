// The camera bob.
#include "Scripts/PlayerController/HeadBob.h"

#include <cmath>

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/TouchSettings.h"
#include "engine/physics/CharacterCapsule.h"

using namespace hf;

HF_DEFINE_COMPONENT(HeadBob, Component)

void HeadBob::Describe(TypeBuilder<HeadBob>& t) {
    t.HF_FIELD(Enabled)
        .Doc("whether the camera bobs; off leaves the camera alone")
        .HF_FIELD(BobFrequency, {0, 10})
        .Doc("bobs per metre walked")
        .HF_FIELD(BobHeight, {0, 1})
        .Doc("vertical reach of the bob, metres")
        .HF_FIELD(BobSway, {0, 1})
        .Doc("sideways reach of the bob, metres")
        .HF_FIELD(RestSpeed, {0, 10})
        .Doc("below this ground speed the camera comes to rest")
        .HF_FIELD(ReturnSmooth, {0, 100})
        .Doc("how fast the camera eases back to rest, per second")
        .HF_FIELD(Phase)
        .Doc("where along the bob cycle the camera is, radians");
}

void HeadBob::OnStart() {
    if (engine().hasStore())
        strength_ = TouchSettings::Load(&engine().store()).headBobPercent / 100.0f;
}

void HeadBob::OnFrame() {
    if (!Enabled) return;
    const float dt = engine().time().deltaTime;
    const CharacterCapsule* capsule = PlayerController::characterController.get();
    float speed = 0;
    if (capsule && capsule->isGrounded()) {
        const Vec3 v = capsule->velocity();
        speed = std::sqrt(v.x * v.x + v.z * v.z);
    }
    Vec3 target{0, 0, 0};
    if (speed < RestSpeed) {
        Phase = 0;
    } else {
        // The phase follows the distance walked, so running bobs faster than walking.
        Phase = std::fmod(Phase + speed * dt * BobFrequency * 2 * glm::pi<float>(),
                          4 * glm::pi<float>());
        target = Vec3(std::sin(Phase * 0.5f) * BobSway, std::abs(std::sin(Phase)) * BobHeight, 0) *
                 strength_;
    }
    // Only the change of the bob's own offset moves the camera; a shake or anything else that
    // moved it this frame stays as it is.
    const Vec3 offset = Blend(applied_, target, ReturnSmooth * dt);
    transform().localPosition += offset - applied_;
    applied_ = offset;
}
