// A character's footstep and voice, played on one sound source when the scene asks (events on
// the character's animations or event hooks).
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {
class AudioSource;
}

class AiFoot : public hf::Component {
    HF_COMPONENT(AiFoot)
public:
    static void Describe(hf::TypeBuilder<AiFoot>& t);

    hf::Ref<hf::AudioSource> Sound;
    std::string FootSound;
    std::string CharacterSound;

    // Each cuts off whatever the source was playing, the other one included.
    void Foot();
    void Character();

private:
    void playFromStart(const std::string& clipName);
};
