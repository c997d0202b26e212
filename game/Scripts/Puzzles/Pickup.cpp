// The carried item.
#include "Scripts/Puzzles/Pickup.h"

#include <glm/geometric.hpp>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

using namespace hf;

HF_DEFINE_COMPONENT(Pickup, Component)

void Pickup::Describe(TypeBuilder<Pickup>& t) {
    t.HF_FIELD(PickOutInvoker)
        .Doc("fired each time the item is put down")
        .HF_FIELD(IsPicked)
        .Doc("the item is carried")
        .HF_FIELD(PlayerAnimator)
        .Doc("the player's hands")
        .HF_FIELD(Hand)
        .Doc("the hold point; a carried item becomes its child")
        .Needs("a picked item stays where it lies")
        .HF_FIELD(PickOutTransform)
        .Doc("the point a put-down item is tossed toward")
        .HF_FIELD(PickOutTpTransform)
        .Doc("the point where a put-down item is placed")
        .HF_OP(Pick)
        .Doc("takes the item into the hand")
        .HF_OP(PickOut)
        .Doc("puts the item down at the drop point")
        .HF_OP(DestroyKey)
        .Doc("removes the carried item for good");
}

// The item's body and collider sit on its own object. Without them it still travels to the
// hand and back; it just is not switched in and out of physics.
RigidBody* Pickup::body() {
    RigidBody* b = gameObject().GetComponent<RigidBody>();
    if (!b && !reportedBody_) {
        reportedBody_ = true;
        if (!ReportedAtLoad(""))
            Log::Content("Pickup on \"" + gameObject().path() +
                         "\" has no RigidBody on its object: it is carried and put down without "
                         "physics and never tossed");
    }
    return b;
}

Collider* Pickup::collider() {
    Collider* c = gameObject().GetComponent<Collider>();
    if (!c && !reportedCollider_) {
        reportedCollider_ = true;
        if (!ReportedAtLoad(""))
            Log::Content("Pickup on \"" + gameObject().path() +
                         "\" has no collider on its object: nothing is switched off while carried");
    }
    return c;
}

void Pickup::OnFrame() {
    if (!IsPicked || !engine().input().GetKeyDown(KeyCode::E)) return;
    PickOut();
    // After PickOut's "Player_Left_Idle": the hands end this frame in "ExitHand".
    if (Animator* hands = PlayerAnimator.get()) hands->Play("ExitHand");
}

void Pickup::Pick() {
    IsPicked = true;
    if (RigidBody* b = body()) b->SetKinematic(true);
    if (GameObject* hand = Hand.get()) {
        gameObject().SetParent(hand);
        transform().setPosition(hand->transform().position());
        transform().setRotation(hand->transform().rotation());
    } else if (!reportedHand_) {
        reportedHand_ = true;
        if (!ReportedAtLoad("Hand"))
            Log::Content("Pickup on \"" + gameObject().path() +
                         "\" has no Hand: a picked item stays where it lies");
    }
    if (Collider* c = collider()) c->SetEnabled(false);
}

void Pickup::PickOut() {
    IsPicked = false;
    gameObject().SetParent(nullptr);
    // Without a drop point the item is let go where the hand held it.
    if (const GameObject* drop = PickOutTpTransform.get())
        transform().setPosition(drop->transform().position());
    if (Animator* hands = PlayerAnimator.get()) hands->Play("Player_Left_Idle");
    if (RigidBody* b = body()) {
        // Physics gives a carried (kinematic) body the hand's motion as its velocity: a carried
        // item leaves the hand at rest, so the toss alone decides its flight.
        if (b->isKinematic) b->setVelocity({0, 0, 0});
        b->SetKinematic(false);
        // Toward the toss point; a toss point on top of the item (or none) gives no push, and
        // the item simply falls.
        Vec3 direction{0, 0, 0};
        if (const GameObject* toss = PickOutTransform.get()) {
            const Vec3 to = toss->transform().position() - b->position();
            const float length = glm::length(to);
            if (length > 1e-5f) direction = to / length;
        }
        b->AddImpulse(direction * kTossImpulse);
    }
    if (Collider* c = collider()) c->SetEnabled(true);
    PickOutInvoker.Invoke();
}

void Pickup::DestroyKey() {
    scene().Remove(gameObject());
}

void Pickup::Check(CheckReport& report) const {
    if (!gameObject().GetComponent<RigidBody>())
        report.Add(*this, "",
                   "no RigidBody on this object: it is carried and put down without physics and "
                   "never tossed");
    if (!gameObject().GetComponent<Collider>())
        report.Add(*this, "", "no collider on this object: nothing is switched off while carried");
}
