// A vendor's voice.
#include "Scripts/Audio/TvWoman.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using namespace hf;

// Gives a vendor two kinds of spoken answer through one source. SuccesBuy and FailBuy differ only
// in the list they hand to say, which draws a line and plays it, so they share the voice and its
// single report. ItemReciver calls FailBuy itself when it refuses a sale.
HF_DEFINE_COMPONENT(TvWoman, Component)

void TvWoman::Describe(TypeBuilder<TvWoman>& t) {
    t.HF_FIELD(audioSource)
        .Doc("the vendor's voice")
        .Needs("the vendor's lines are not heard")
        .HF_FIELD(SuccesClips)
        .Doc("lines for a sale, drawn at random")
        .HF_FIELD(FailedClips)
        .Doc("lines for a refusal, drawn at random")
        .HF_OP(SuccesBuy)
        .Doc("speaks a sale line")
        .HF_OP(FailBuy)
        .Doc("speaks a refusal line");
}

void TvWoman::SuccesBuy() {
    say(SuccesClips);
}

void TvWoman::FailBuy() {
    say(FailedClips);
}

void TvWoman::say(const std::vector<std::string>& lines) {
    // Leaves before the draw, as an empty list has no valid index; a missing source goes
    // unreported here.
    if (lines.empty()) return;
    // Used directly as an index, so with three lines it must be 0, 1 or 2.
    const int pick = engine().random().Range(0, static_cast<int>(lines.size()));
    AudioSource* source = audioSource.get();
    if (!source) {
        if (!reportedSource_) {
            reportedSource_ = true;
            if (!ReportedAtLoad("audioSource"))
                Log::Content("TvWoman on \"" + gameObject().path() +
                             "\" has no audioSource: the vendor's lines are not heard");
        }
        return;
    }
    source->SetClip(lines[pick]);
    source->Play();
}
