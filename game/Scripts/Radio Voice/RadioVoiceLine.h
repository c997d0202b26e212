// A radio in the level that speaks: every `Time` seconds it plays one of its ten lines, drawn
// at random, for as long as its object stays active. Lines are layered on the speaker, so a
// long line overlaps the next one.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {
class AudioSource;
}

class RadioVoiceLine : public hf::Component {
    HF_COMPONENT(RadioVoiceLine)
public:
    static void Describe(hf::TypeBuilder<RadioVoiceLine>& t);

    static constexpr int kLines = 10;

    int Time = 20;  // seconds from one line's start to the next
    hf::Ref<hf::AudioSource> audioSource;
    std::string Voice1, Voice2, Voice3, Voice4, Voice5, Voice6, Voice7, Voice8, Voice9, Voice10;
    int random = 0;  // the number of the line that plays next, 1 to 10

    void OnStart() override;
    // Its lines: an empty slot is a silent turn.
    void Check(hf::CheckReport& report) const override;

private:
    hf::Sequence TimeReset();
    const std::string& line(int number) const;
    void play(int number);
    bool reportedSource_ = false;
    bool reportedLine_[kLines] = {};
};
