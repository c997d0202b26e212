// Footstep and voice sounds of a character.
#include "Scripts/Audio/AiFoot.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

using namespace hf;

// Foot and Character differ only in the clip name they pass to playFromStart, which loads it into
// the shared source and plays it.
HF_DEFINE_COMPONENT(AiFoot, Component)

void AiFoot::Describe(TypeBuilder<AiFoot>& t) {
    t.HF_FIELD(Sound)
        .Doc("the source both sounds play on")
        .HF_FIELD(FootSound)
        .Doc("clip name of a footstep")
        .HF_FIELD(CharacterSound)
        .Doc("clip name of the character's voice")
        .HF_OP(Foot)
        .Doc("plays a footstep, cutting off what played")
        .HF_OP(Character)
        .Doc("plays the voice, cutting off what played");
}

void AiFoot::Foot() {
    playFromStart(FootSound);
}

void AiFoot::Character() {
    playFromStart(CharacterSound);
}

void AiFoot::playFromStart(const std::string& clipName) {
    AudioSource* source = Sound.get();
    // Without a source the request is dropped without a log message.
    if (!source) return;
    // The clip is set before every Play because the source may still hold the other sound's clip.
    source->SetClip(clipName);
    source->Play();
}
