// A countdown: StartTimer plays the ticking sound and runs the animator at 1 / MaxTime with
// "IsOn" set; MaxTime seconds later the ticking stops, the ring plays, "IsOn" clears and
// OnTimerFinish fires. A second start during a countdown runs a second countdown beside the
// first, each ending on its own. Deactivating the timer's object holds a countdown still: its
// ticking stops, and it carries on for the time it had left once the object is active again.
// Nothing is saved.
#pragma once

#include <vector>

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
    void OnFrame() override;
    // Its countdown's length and the animator on its own object.
    void Check(hf::CheckReport& report) const override;

    void StartTimer();

private:
    hf::Ref<hf::Animator> anim;
    bool animTaken_ = false;
    bool reportedTime_ = false;
    bool reportedTick_ = false;
    bool reportedRing_ = false;

    // Seconds left of each countdown that deactivating the object cut, or that was started
    // while the object was inactive: carried on in the timer's next frame.
    std::vector<float> cut_;

    void takeAnimator();
    // The ticking, the animator's rate and "IsOn", then one countdown of each length.
    void startCountdowns(const std::vector<float>& seconds);
    hf::Sequence Countdown(float seconds);
};
