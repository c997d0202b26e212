// Footsteps: a random step sound at the walking, running or crouching cadence.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hf {
class AudioSource;
}

class StepManager : public hf::Component {
    HF_COMPONENT(StepManager)
public:
    static void Describe(hf::TypeBuilder<StepManager>& t);

    std::vector<std::string> Steps;  // clip names
    hf::Ref<hf::AudioSource> audioSource;
    float stepSpeed = 0;  // recomputed in every moving frame
    float stepTimer = 0;  // counts only moving frames, so it survives stops and jumps

    void OnStart() override;
    void OnFrame() override;
};
