// A countdown: StartTimer plays the ticking sound and runs the animator at 1 / MaxTime with
// "IsOn" set; MaxTime seconds later the ticking stops, the ring plays, "IsOn" clears and
// OnTimerFinish fires. A second start during a countdown runs a second countdown beside the
// first, each ending on its own. Nothing is saved.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {
class Animator;
class AudioSource;
}  // namespace hf

class InvokerTimer : public hf::Component {
    HF_COMPONENT(InvokerTimer)
public:
    static void Describe(hf::TypeBuilder<InvokerTimer>& t);

    hf::EventHook OnTimerFinish;
    // Countdown length in seconds; greater than 0.
    float MaxTime = 1;
    hf::Ref<hf::AudioSource> TikTokAudio;
    hf::Ref<hf::AudioSource> RingAudio;

    void OnStart() override;
    // Its countdown's length and the animator on its own object.
    void Check(hf::CheckReport& report) const override;

    void StartTimer();

private:
    hf::Ref<hf::Animator> anim;
    bool animTaken_ = false;
    bool reportedTime_ = false;
    bool reportedTick_ = false;
    bool reportedRing_ = false;

    void takeAnimator();
    hf::Sequence Countdown(float seconds);
};
