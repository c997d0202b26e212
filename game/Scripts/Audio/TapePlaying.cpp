// The tape deck's animation.
#include "Scripts/Audio/TapePlaying.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using namespace hf;

// Drives the deck's animation by asking the sound source for its state each frame, so whatever
// starts or stops a tape need not notify the deck. Both references are required for an update.
HF_DEFINE_COMPONENT(TapePlaying, Component)

void TapePlaying::Describe(TypeBuilder<TapePlaying>& t) {
    t.HF_FIELD(TapeAnimator)
        .Doc("the tape player's animator, playing while the tape sounds")
        .Needs("the deck does not animate")
        .HF_FIELD(TapeSound)
        .Doc("the source whose playing turns the tape")
        .Needs("the deck does not animate");
}

void TapePlaying::OnFrame() {
    Animator* deck = TapeAnimator.get();
    const AudioSource* sound = TapeSound.get();
    if (!deck || !sound) {
        // The deck holds whatever it showed last.
        if (!reported_) {
            reported_ = true;
            // Names one gap only: with both references missing, deck is null and the name is
            // TapeAnimator. The flag silences reports, not updates, which resume once both
            // references resolve.
            if (!ReportedAtLoad(deck ? "TapeSound" : "TapeAnimator"))
                Log::Content("TapePlaying on \"" + gameObject().path() + "\" has no " +
                             (deck ? "TapeSound" : "TapeAnimator") + ": the deck does not animate");
        }
        return;
    }
    deck->SetBool("IsTaping", sound->isPlaying());
}
