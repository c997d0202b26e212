// Footstep and voice sounds of a character.
#include "Scripts/Audio/AiFoot.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(AiFoot, Component)

void AiFoot::Describe(TypeBuilder<AiFoot>& t) {
    t.HF_FIELD(Sound).HF_FIELD(FootSound).HF_FIELD(CharacterSound).HF_OP(Foot).HF_OP(Character);
}

void AiFoot::Foot() {
    playFromStart(FootSound);
}

void AiFoot::Character() {
    playFromStart(CharacterSound);
}

void AiFoot::playFromStart(const std::string& clipName) {
    AudioSource* source = Sound.get();
    if (!source) return;
    source->SetClip(clipName);
    source->Play();
}
