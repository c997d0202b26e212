// The tape deck's animation: its bool "IsTaping" follows whether the tape's sound plays, every
// frame, so the deck stops by itself when a tape ends.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Animator;
class AudioSource;
}  // namespace hf

class TapePlaying : public hf::Component {
    HF_COMPONENT(TapePlaying)
public:
    static void Describe(hf::TypeBuilder<TapePlaying>& t);

    hf::Ref<hf::Animator> TapeAnimator;
    hf::Ref<hf::AudioSource> TapeSound;

    void OnFrame() override;

private:
    bool reported_ = false;
};
