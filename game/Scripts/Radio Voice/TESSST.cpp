// A random track.
#include "Scripts/Radio Voice/TESSST.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using namespace hf;

// Draws one entry of a clip list at start, logs its number and plays it on the audio source. There
// is no per-frame work and no second draw, so a draw that cannot be played leaves this start
// silent.
HF_DEFINE_COMPONENT(TESSST, Component)

void TESSST::Describe(TypeBuilder<TESSST>& t) {
    t.HF_FIELD(audioSource)
        .Doc("the speaker the drawn track plays on")
        .Needs("the drawn track is not played")
        .HF_FIELD(musicClips)
        .Doc("the tracks to draw from, numbered from 1");
}

void TESSST::OnStart() {
    const int count = static_cast<int>(musicClips.size());
    // From 1 to the list's length, both included. An empty list still draws 1 (the range
    // then holds one number), which the check below turns away.
    const int n = engine().random().Range(1, count + 1);
    Log::Info("Random Number: " + std::to_string(n));
    if (n < 1 || n > count) {
        Log::Warning("Number out of range for music clips.");
        return;
    }
    AudioSource* source = audioSource.get();
    if (!source) {
        // Logged here only if the load check has not already reported the missing source.
        if (!ReportedAtLoad("audioSource"))
            Log::Content("TESSST on \"" + gameObject().path() +
                         "\" has no audioSource: the drawn track is not played");
        return;
    }
    // An empty entry keeps its place in the draw and is not skipped for another.
    if (musicClips[n - 1].empty()) {
        Log::Content("TESSST on \"" + gameObject().path() + "\" has no clip in track " +
                     std::to_string(n) + ": nothing plays");
        return;
    }
    // Tracks count from 1 and the vector from 0: draw 1 plays musicClips[0].
    source->SetClip(musicClips[n - 1]);
    source->Play();
}
