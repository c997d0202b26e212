// Footsteps.
#include "Scripts/PlayerController/StepManager.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Queries.h"

using namespace hf;

// Turns the player's movement into sound. Each frame first looks for a jump or a landing, then
// fills a timer while the player moves and is not jumping, and plays a random clip once the timer
// reaches the interval for the current pace. The pace comes from PlayerController's static flags.
// The ground is looked up before the clip set is chosen, because stepSet reads the stored surface.
HF_DEFINE_COMPONENT(StepManager, Component)

void StepManager::Describe(TypeBuilder<StepManager>& t) {
    t.HF_FIELD(Steps)
        .Doc("walking step clip names on concrete, drawn for each step; also any empty set's")
        .HF_FIELD(WoodSteps)
        .Doc("walking step clip names on wood")
        .HF_FIELD(GrassSteps)
        .Doc("walking step clip names on grass")
        .HF_FIELD(RunSteps)
        .Doc("running step clip names on concrete; empty runs on the walking steps")
        .HF_FIELD(WoodRunSteps)
        .Doc("running step clip names on wood; empty runs on the walking steps on wood")
        .HF_FIELD(GrassRunSteps)
        .Doc("running step clip names on grass; empty runs on the walking steps on grass")
        .HF_FIELD(CrouchVolume, {0, 1})
        .Doc("loudness of the steps while crouching, against walking's")
        .HF_FIELD(JumpSound)
        .Doc("clip name played as the player jumps; empty for none")
        .HF_FIELD(LandSound)
        .Doc("clip name played as the player lands from a jump or a fall; empty for none")
        .HF_FIELD(audioSource)
        .Doc("the source that plays the footsteps")
        .HF_FIELD(stepSpeed)
        .Doc("seconds between steps at the current pace")
        .HF_FIELD(stepTimer)
        .Doc("seconds of moving since the last step")
        .HF_FIELD(surface)
        .Doc("the ground under the player at the last step");
}

void StepManager::OnStart() {
    audioSource = gameObject().GetComponent<AudioSource>();
    // Kept once, so crouching scales this value and not an already scaled one: the volume does not
    // shrink from step to step.
    if (AudioSource* source = audioSource.get()) volume_ = source->volume;
    controller_ = gameObject().GetComponentInParent<PlayerController>();
}

void StepManager::OnFrame() {
    // Ahead of the early return, so air time and landings are tracked while the player jumps or
    // stands still.
    jumpAndLand(engine().time().deltaTime);
    if (!PlayerController::isMoving || PlayerController::isJumping) return;
    // Running wins over crouching. The timer carries over a change of pace: 0.5 s gathered while
    // walking is already past 0.35, so breaking into a run steps at once.
    stepSpeed = PlayerController::isRunning ? 0.35f : PlayerController::isCroughing ? 0.9f : 0.7f;
    stepTimer += engine().time().deltaTime;
    // The sum of frame times falls a hair short of round numbers (fifty-four 1/60 s frames add
    // up to just under 0.9 s): a step due by game time must not slip to the next frame.
    if (stepTimer + kTimerSlack < stepSpeed) return;
    AudioSource* source = audioSource.get();
    if (!source) return;
    surface = groundSurface();
    const std::vector<std::string>& set = stepSet();
    if (set.empty()) return;  // nothing to play: the timer waits, full
    source->SetClip(set[engine().random().Range(0, static_cast<int>(set.size()))]);
    source->volume = PlayerController::isCroughing && !PlayerController::isRunning
                         ? volume_ * CrouchVolume
                         : volume_;
    // Back to zero rather than down by stepSpeed: a long frame gives one step, not a burst.
    stepTimer = 0;
    source->Play();
}

const std::vector<std::string>& StepManager::stepSet() const {
    const std::vector<std::string>* walk = &Steps;
    const std::vector<std::string>* run = &RunSteps;
    if (surface == Surface::Wood) {
        walk = &WoodSteps;
        run = &WoodRunSteps;
    } else if (surface == Surface::Grass) {
        walk = &GrassSteps;
        run = &GrassRunSteps;
    }
    // With WoodSteps and WoodRunSteps both empty, running on wood plays Steps, not RunSteps.
    if (walk->empty()) walk = &Steps;
    if (PlayerController::isRunning && !run->empty()) return *run;
    return *walk;
}

// The collider straight below the player's capsule (or below this object when there is no
// capsule); open air and triggers count as concrete.
Surface StepManager::groundSurface() const {
    Vec3 from = transform().position() + Vec3(0, 0.25f, 0);
    float reach = 0.25f + kGroundReach;
    if (const CharacterCapsule* capsule = PlayerController::characterController.get()) {
        from = capsule->transform().position();
        // Half the height leads from the capsule's centre to its bottom: a height of 2 gives a ray
        // of 1.3.
        reach = capsule->height / 2 + kGroundReach;
    }
    RaycastHit hit;
    if (!Physics::Raycast(from, {0, -1, 0}, reach, hit, Layers::kDefaultRaycastMask,
                          TriggerInteraction::Ignore))
        return Surface::Concrete;
    return hit.collider ? hit.collider->surface : Surface::Concrete;
}

void StepManager::jumpAndLand(float dt) {
    AudioSource* source = audioSource.get();
    const CharacterCapsule* capsule = PlayerController::characterController.get();
    if (!source || !capsule) return;
    const bool jumping = controller_ && controller_->JumpOnce;
    // Only the change from false to true sounds, so a flag that stays set for several frames gives
    // one jump sound.
    if (jumping && !wasJumping_ && !JumpSound.empty()) source->PlayOneShot(JumpSound);
    wasJumping_ = jumping;
    if (!capsule->isGrounded()) {
        airTime_ += dt;
        return;
    }
    // The first grounded frame still holds the whole air time: 0.2 s is silent, 0.5 s thuds.
    // Clearing it afterwards keeps later grounded frames quiet.
    if (airTime_ >= kLandAfter && !LandSound.empty()) source->PlayOneShot(LandSound);
    airTime_ = 0;
}
