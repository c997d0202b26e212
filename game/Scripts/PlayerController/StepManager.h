// Footsteps: a random step sound at the walking, running or crouching cadence, from the set of
// the ground under the player (concrete, wood, grass), and the thud of a jump and a landing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace hf {
class AudioSource;
}

class PlayerController;

class StepManager : public hf::Component {
    HF_COMPONENT(StepManager)
public:
    static void Describe(hf::TypeBuilder<StepManager>& t);

    // Walking steps per surface; Steps is concrete's and stands in for any set left empty.
    std::vector<std::string> Steps;  // clip names
    std::vector<std::string> WoodSteps;
    std::vector<std::string> GrassSteps;
    // Running steps per surface; an empty set runs on the walking steps of that surface.
    std::vector<std::string> RunSteps;
    std::vector<std::string> WoodRunSteps;
    std::vector<std::string> GrassRunSteps;
    // The walking steps play this much softer while crouching.
    float CrouchVolume = 0.5f;
    std::string JumpSound;  // played as the player jumps; "" for none
    std::string LandSound;  // played as the player lands from a fall or a jump; "" for none
    hf::Ref<hf::AudioSource> audioSource;
    float stepSpeed = 0;  // recomputed in every moving frame
    float stepTimer = 0;  // counts only moving frames, so it survives stops and jumps
    hf::Surface surface = hf::Surface::Concrete;  // under the feet at the last step

    // Airborne shorter than this (a step down a stair) lands without a sound.
    static constexpr float kLandAfter = 0.3f;
    // How far below the capsule's bottom the ground is looked for.
    static constexpr float kGroundReach = 0.3f;

    void OnStart() override;
    void OnFrame() override;

private:
    const std::vector<std::string>& stepSet() const;
    hf::Surface groundSurface() const;
    void jumpAndLand(float dt);

    PlayerController* controller_ = nullptr;
    float volume_ = 1;  // the source's own volume, which crouching scales
    bool wasJumping_ = false;
    float airTime_ = 0;
};
