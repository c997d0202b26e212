// The countdown.
#include "Scripts/Method Invokers/InvokerTimer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(InvokerTimer, Component)

void InvokerTimer::Describe(TypeBuilder<InvokerTimer>& t) {
    t.HF_FIELD(OnTimerFinish)
        .Doc("fired when a countdown rings")
        .HF_FIELD(MaxTime)
        .Doc("seconds a countdown lasts")
        .HF_FIELD(anim)
        .Doc("the timer's animator, with a bool IsOn during a countdown")
        .HF_FIELD(TikTokAudio)
        .Doc("the ticking sound")
        .Needs("the countdown is silent")
        .HF_FIELD(RingAudio)
        .Doc("the ring at the end")
        .Needs("the countdown ends silently")
        .HF_OP(StartTimer)
        .Doc("starts a countdown");
}

void InvokerTimer::OnStart() {
    takeAnimator();
}

// A hook may start the timer before its first frame, so the animator is also taken then.
void InvokerTimer::takeAnimator() {
    if (animTaken_) return;
    animTaken_ = true;
    anim = gameObject().GetComponent<Animator>();
    if (!anim)
        if (!ReportedAtLoad("anim"))
            Log::Content("InvokerTimer on \"" + gameObject().path() +
                         "\" has no Animator on its object: \"speed\" and \"IsOn\" are not shown");
}

void InvokerTimer::StartTimer() {
    takeAnimator();
    // No sequence runs on an inactive object: a start made while the timer is inactive counts
    // down from its first frame once it is active again.
    if (!gameObject().activeInHierarchy()) {
        cut_.push_back(MaxTime);
        return;
    }
    startCountdowns({MaxTime});
}

void InvokerTimer::OnFrame() {
    // Frames run only while the object is active: the first one after a deactivation carries on
    // the countdowns it cut (or the starts it missed), each for the time it had left.
    if (cut_.empty()) return;
    std::vector<float> left;
    left.swap(cut_);
    startCountdowns(left);
}

void InvokerTimer::startCountdowns(const std::vector<float>& seconds) {
    const std::string who = "InvokerTimer on \"" + gameObject().path() + "\"";
    if (AudioSource* tick = TikTokAudio.get()) {
        tick->Play();
    } else if (!reportedTick_) {
        reportedTick_ = true;
        if (!ReportedAtLoad("TikTokAudio"))
            Log::Content(who + " has no TikTokAudio: the countdown is silent");
    }
    Animator* a = anim.get();
    // 1 / MaxTime lets a one-second animation last the whole countdown; a length of 0 or less
    // has no such rate, so "speed" is left as it is and the countdown ends on the next frame.
    if (MaxTime > 0) {
        if (a) a->SetFloat("speed", 1 / MaxTime);
    } else if (!reportedTime_) {
        reportedTime_ = true;
        if (!ReportedAtLoad("MaxTime"))
            Log::Content(who + " has a MaxTime of 0 or less: \"speed\" is left alone");
    }
    if (a) a->SetBool("IsOn", true);
    for (const float s : seconds) StartSequence("Countdown", Countdown(s));
}

Sequence InvokerTimer::Countdown(float seconds) {
    // Deactivating the timer's object ends this wait. The countdown is kept, with what it had
    // left, for the timer's next frame, and the ticking, which may come from a source elsewhere
    // that goes on playing, stops until then. A scene that is going away, or a removed timer,
    // keeps nothing.
    struct KeepIfCut {
        InvokerTimer& timer;
        double due;
        bool waited = false;
        ~KeepIfCut() {
            if (waited) return;
            const GameObject& o = timer.gameObject();
            if (o.activeInHierarchy() || o.removed()) return;
            timer.cut_.push_back(
                static_cast<float>(std::max(0.0, due - timer.engine().sequences().now())));
            if (AudioSource* tick = timer.TikTokAudio.get()) tick->Stop();
        }
    } guard{*this, engine().sequences().now() + static_cast<double>(seconds)};
    co_await Seconds(seconds);
    guard.waited = true;
    if (AudioSource* tick = TikTokAudio.get()) tick->Stop();
    if (AudioSource* ring = RingAudio.get()) {
        ring->Play();
    } else if (!reportedRing_) {
        reportedRing_ = true;
        if (!ReportedAtLoad("RingAudio"))
            Log::Content("InvokerTimer on \"" + gameObject().path() +
                         "\" has no RingAudio: the countdown ends silently");
    }
    if (Animator* a = anim.get()) a->SetBool("IsOn", false);
    OnTimerFinish.Invoke();
}

void InvokerTimer::Check(CheckReport& report) const {
    if (MaxTime <= 0)
        report.Add(*this, "MaxTime",
                   "0 or less: the countdown ends on the next frame and \"speed\" is left alone");
    if (!gameObject().GetComponent<Animator>())
        report.Add(*this, "anim",
                   "no Animator on this object: \"speed\" and \"IsOn\" are not shown");
}
