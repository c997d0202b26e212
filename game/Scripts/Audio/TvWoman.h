// A vendor's voice: a random line for a sale that went through, another for one refused.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hf {
class AudioSource;
}

class TvWoman : public hf::Component {
    HF_COMPONENT(TvWoman)
public:
    static void Describe(hf::TypeBuilder<TvWoman>& t);

    hf::Ref<hf::AudioSource> audioSource;  // the voice
    std::vector<std::string> SuccesClips;  // lines for a sale
    std::vector<std::string> FailedClips;  // lines for a refusal

    // Each plays one line of its list, drawn at random, from its start, cutting off a line
    // still playing. An empty list stays silent.
    void SuccesBuy();
    void FailBuy();

private:
    void say(const std::vector<std::string>& lines);
    bool reportedSource_ = false;
};
