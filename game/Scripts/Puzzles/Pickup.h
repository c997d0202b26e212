// A carried item: Pick (bound in the scene) takes it into the hand with its body kinematic and
// its collider off; the interact key, or PickOut from a hook, puts it down at the drop point and
// tosses it toward the toss point with an impulse of 4. DestroyKey removes it for good (a key
// that has been used). Nothing is saved.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {
class Animator;
class Collider;
class RigidBody;
}  // namespace hf

class Pickup : public hf::Component {
    HF_COMPONENT(Pickup)
public:
    static void Describe(hf::TypeBuilder<Pickup>& t);

    // The toss: an impulse of this size toward the toss point.
    static constexpr float kTossImpulse = 4;

    // Fired each time the item is put down.
    hf::EventHook PickOutInvoker;
    // The item is carried.
    bool IsPicked = false;
    // The player's hands, with the states "ExitHand" and "Player_Left_Idle".
    hf::Ref<hf::Animator> PlayerAnimator;
    // The hold point: a carried item is its child.
    hf::Ref<hf::GameObject> Hand;
    // The point a put-down item is tossed toward.
    hf::Ref<hf::GameObject> PickOutTransform;
    // The point where a put-down item is placed.
    hf::Ref<hf::GameObject> PickOutTpTransform;

    void OnFrame() override;
    // The body and collider on its own object.
    void Check(hf::CheckReport& report) const override;

    void Pick();
    void PickOut();
    void DestroyKey();

private:
    hf::RigidBody* body();
    hf::Collider* collider();
    // Each missing piece is reported once.
    bool reportedBody_ = false;
    bool reportedCollider_ = false;
    bool reportedHand_ = false;
};
