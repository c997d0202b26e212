// Plays one track of a list, drawn at random when its scene starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hf {
class AudioSource;
}

class TESSST : public hf::Component {
    HF_COMPONENT(TESSST)
public:
    static void Describe(hf::TypeBuilder<TESSST>& t);

    hf::Ref<hf::AudioSource> audioSource;
    std::vector<std::string> musicClips;  // numbered from 1

    void OnStart() override;
};
