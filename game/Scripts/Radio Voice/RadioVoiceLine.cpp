// A radio that speaks.
#include "Scripts/Radio Voice/RadioVoiceLine.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(RadioVoiceLine, Component)

void RadioVoiceLine::Describe(TypeBuilder<RadioVoiceLine>& t) {
    t.HF_FIELD(Time)
        .Doc("seconds between lines")
        .HF_FIELD(audioSource)
        .Doc("the radio's speaker")
        .Needs("the radio stays silent")
        .HF_FIELD(Voice1)
        .Doc("clip name of the first line")
        .HF_FIELD(Voice2)
        .Doc("clip name of the second line")
        .HF_FIELD(Voice3)
        .Doc("clip name of the third line")
        .HF_FIELD(Voice4)
        .Doc("clip name of the fourth line")
        .HF_FIELD(Voice5)
        .Doc("clip name of the fifth line")
        .HF_FIELD(Voice6)
        .Doc("clip name of the sixth line")
        .HF_FIELD(Voice7)
        .Doc("clip name of the seventh line")
        .HF_FIELD(Voice8)
        .Doc("clip name of the eighth line")
        .HF_FIELD(Voice9)
        .Doc("clip name of the ninth line")
        .HF_FIELD(Voice10)
        .Doc("clip name of the tenth line")
        .HF_FIELD(random)
        .Doc("the number of the line drawn last");
}

void RadioVoiceLine::OnStart() {
    StartSequence("TimeReset", TimeReset());
}

Sequence RadioVoiceLine::TimeReset() {
    // Each round draws the next line before it waits, so `random` always shows the line that
    // comes next. The spacing runs from start to start, whatever a line's length. The cycle
    // ends only with the radio's object (deactivated or removed), and never starts again.
    for (;;) {
        random = engine().random().Range(1, kLines + 1);
        co_await Seconds(static_cast<float>(Time));
        play(random);
    }
}

const std::string& RadioVoiceLine::line(int number) const {
    const std::string* lines[kLines] = {&Voice1, &Voice2, &Voice3, &Voice4, &Voice5,
                                        &Voice6, &Voice7, &Voice8, &Voice9, &Voice10};
    return *lines[number - 1];
}

void RadioVoiceLine::play(int number) {
    const std::string where = "RadioVoiceLine on \"" + gameObject().path() + "\"";
    AudioSource* source = audioSource.get();
    if (!source) {
        if (!reportedSource_) {
            reportedSource_ = true;
            if (!ReportedAtLoad("audioSource"))
                Log::Content(where + " has no audioSource: the radio stays silent");
        }
        return;
    }
    // The draw may be changed by hand in the scene or the dump; only 1 to 10 name a line.
    if (number < 1 || number > kLines) return;
    const std::string& clip = line(number);
    if (clip.empty()) {
        // An empty slot is a silent turn; the cycle goes on.
        if (!reportedLine_[number - 1]) {
            reportedLine_[number - 1] = true;
            // A radio with no line at all was reported at load on its first slot.
            if (!ReportedAtLoad("Voice" + std::to_string(number)) && !ReportedAtLoad("Voice1"))
                Log::Content(where + " has no clip in Voice" + std::to_string(number) +
                             ": that turn is silent");
        }
        return;
    }
    source->PlayOneShot(clip);
}

void RadioVoiceLine::Check(CheckReport& report) const {
    std::vector<int> empty;
    for (int n = 1; n <= kLines; ++n)
        if (line(n).empty()) empty.push_back(n);
    if (static_cast<int>(empty.size()) == kLines) {
        report.Add(*this, "Voice1", "no Voice1 to Voice10 holds a clip: the radio never speaks");
        return;
    }
    for (int n : empty)
        report.Add(*this, "Voice" + std::to_string(n),
                   "left empty: one turn in ten, drawn at random, is silent");
}
