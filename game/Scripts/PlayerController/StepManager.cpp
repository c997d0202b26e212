// Footsteps.
#include "Scripts/PlayerController/StepManager.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(StepManager, Component)

void StepManager::Describe(TypeBuilder<StepManager>& t) {
    t.HF_FIELD(Steps)
        .Doc("footstep clip names, drawn for each step")
        .HF_FIELD(audioSource)
        .Doc("the source that plays the footsteps")
        .HF_FIELD(stepSpeed)
        .Doc("seconds between steps at the current pace")
        .HF_FIELD(stepTimer)
        .Doc("seconds of moving since the last step");
}

void StepManager::OnStart() {
    audioSource = gameObject().GetComponent<AudioSource>();
}

void StepManager::OnFrame() {
    if (!PlayerController::isMoving || PlayerController::isJumping) return;
    stepSpeed = PlayerController::isRunning ? 0.35f : PlayerController::isCroughing ? 0.9f : 0.7f;
    stepTimer += engine().time().deltaTime;
    // The sum of frame times falls a hair short of round numbers (fifty-four 1/60 s frames add
    // up to just under 0.9 s): a step due by game time must not slip to the next frame.
    if (stepTimer + kTimerSlack < stepSpeed) return;
    AudioSource* source = audioSource.get();
    if (Steps.empty() || !source) return;  // nothing to play: the timer waits, full
    source->SetClip(Steps[engine().random().Range(0, static_cast<int>(Steps.size()))]);
    stepTimer = 0;
    source->Play();
}
