// The countdown: its animator rate, ticking and ring, two countdowns that overlap, and timers
// that miss their animator or sounds.
#include <gtest/gtest.h>

#include "Scripts/Method Invokers/InvokerTimer.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "helpers/DesignedLevel.h"

namespace {

using hf::test::DesignedLevel;
using json = nlohmann::json;

// "Timer1" with its animator, and its tick and ring sources on two children.
json Timer(float maxTime, bool withParts = true) {
    // The finish hook pings the Counter's Probe, so in these tests level.Pings() is the number of
    // countdowns that have ended.
    json timer = {
        {"type", "InvokerTimer"},
        {"MaxTime", maxTime},
        {"OnTimerFinish", {{{"target", "Counter"}, {"component", "Probe"}, {"call", "Ping"}}}}};
    json o = {{"name", "Timer1"}, {"components", json::array()}};
    // The two paths name the children added below, so the paths and the child names have to change
    // together. Without parts the timer has neither an animator nor the two audio fields.
    if (withParts) {
        timer["TikTokAudio"] = "Timer1/Tick";
        timer["RingAudio"] = "Timer1/Ring";
        o["components"].push_back(
            {{"type", "Animator"},
             {"states", {{{"name", "Clock"}, {"loop", true}}}},
             {"parameters",
              {{{"name", "speed"}, {"type", "float"}}, {{"name", "IsOn"}, {"type", "bool"}}}}});
        o["children"] = {
            {{"name", "Tick"},
             {"components", {{{"type", "AudioSource"}, {"clip", "tick"}, {"loop", true}}}}},
            {{"name", "Ring"}, {"components", {{{"type", "AudioSource"}, {"clip", "ring"}}}}}};
    }
    // The timer goes in last, after the optional Animator; a test below reaches it with
    // components.back() to redirect its ticking.
    o["components"].push_back(timer);
    return o;
}

// The timer's sounds, parameters and hook in one frame, in the order they happened.
std::vector<std::string> FrameStory(DesignedLevel& level, std::uint64_t frame) {
    return level.Story([frame](const json& l) -> std::string {
        // Story leaves empty strings out, so lines of other frames vanish and the rest keep their
        // logged order.
        if (l["frame"] != frame) return "";
        const std::string e = l["event"];
        if (e == "sound_play" || e == "sound_stop") return e + ":" + l["object"].get<std::string>();
        // The rate is checked as a float on its own.
        if (e == "anim_param" && l["type"] == "float") return l["name"].get<std::string>();
        // dump() writes a bool as true or false, which gives entries such as "IsOn=true".
        if (e == "anim_param") return l["name"].get<std::string>() + "=" + l["value"].dump();
        if (e == "hook") return "hook:" + l["hook"].get<std::string>();
        return "";
    });
}

// The level runs 60 frames to the second, so 5 seconds are 300 frames, and the animator's rate is
// 1/5 = 0.2.
TEST(InvokerTimer, ACountdownOfFiveSecondsRunsItsAnimatorAtAFifthAndRingsOnTheDot) {
    DesignedLevel level;
    level.Load(json::array({Timer(5)}));
    level.Frames(10);
    auto* timer = level.Get<InvokerTimer>("Timer1");
    auto* anim = level.Get<hf::Animator>("Timer1");
    timer->StartTimer();
    // No frame has run since StartTimer, so the sound and parameter lines it logged carry this
    // same frame number.
    const auto started = level.frame();
    EXPECT_EQ(FrameStory(level, started),
              (std::vector<std::string>{"sound_play:Timer1/Tick", "speed", "IsOn=true"}));
    EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 0.2f);

    // Stopping one frame short and then running a single frame pins the end to frame 300 exactly:
    // 299 must still be counting, with no ping yet.
    level.Frames(299);
    EXPECT_TRUE(anim->GetBool("IsOn"));
    EXPECT_EQ(level.Pings(), 0);
    level.Frames(1);
    EXPECT_EQ(FrameStory(level, started + 300),
              (std::vector<std::string>{"sound_stop:Timer1/Tick", "sound_play:Timer1/Ring",
                                        "IsOn=false", "hook:OnTimerFinish"}));
    EXPECT_EQ(level.Pings(), 1);
}

// Starting again neither restarts nor replaces the first countdown. The second begins 60 frames
// later and ends at 60 + 300 = 360, with its own ring and hook.
TEST(InvokerTimer, TwoStartsASecondApartRingAtFiveAndSixAndTheTickingStopsAtFive) {
    DesignedLevel level;
    level.Load(json::array({Timer(5)}));
    level.Frames(10);
    auto* timer = level.Get<InvokerTimer>("Timer1");
    timer->StartTimer();
    const auto started = level.frame();
    level.Frames(60);
    timer->StartTimer();
    // This reaches frame 460 after the first start, well past 360, so an extra finish or a second
    // stop of the ticking would show up in the counts.
    level.Frames(400);

    EXPECT_EQ(level.HookFrames("Timer1", "OnTimerFinish"),
              (std::vector<int>{int(started) + 300, int(started) + 360}));
    const auto stops = level.Lines("sound_stop", "object", "Timer1/Tick");
    // This has to be an ASSERT, since stops[0] below must not be read from an empty list.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["frame"], started + 300);
    EXPECT_EQ(level.Lines("sound_play", "object", "Timer1/Ring").size(), 2u);
    EXPECT_EQ(level.Pings(), 2);
}

TEST(InvokerTimer, DeactivatedWhileCountingItHoldsStillAndRingsWithTheTimeItHadLeft) {
    // The ticking comes from a source beside the timer, which deactivating the timer leaves on.
    json timer = Timer(5);
    // back() is the InvokerTimer because Timer() adds it last. A child source would fall silent
    // with its parent anyway and prove nothing about the timer stopping it.
    timer["components"].back()["TikTokAudio"] = "Clock";
    const json clock = {
        {"name", "Clock"},
        {"components", {{{"type", "AudioSource"}, {"clip", "tick"}, {"loop", true}}}}};
    DesignedLevel level;
    level.Load(json::array({timer, clock}));
    level.Frames(10);
    auto* countdown = level.Get<InvokerTimer>("Timer1");
    auto* tick = level.Get<hf::AudioSource>("Clock");
    countdown->StartTimer();
    const int started = static_cast<int>(level.frame());
    level.Frames(60);
    // No frame runs before the next check, so the ticking has to stop within the deactivation
    // itself.
    level.Find("Timer1")->SetActive(false);
    EXPECT_FALSE(tick->isPlaying()) << "the ticking stops with the countdown";
    level.Frames(120);
    EXPECT_FALSE(tick->isPlaying());
    // Started while the timer is hidden: this countdown waits for it as well.
    countdown->StartTimer();
    EXPECT_FALSE(tick->isPlaying());
    level.Find("Timer1")->SetActive(true);
    // 60 frames counting and 120 hidden make 180, so this is frame 181 after the first start. The
    // ends follow at 181 + 240 = 421 and 181 + 300 = 481, both within the 400 frames run below.
    level.Frames(1);
    EXPECT_TRUE(tick->isPlaying()) << "ticking again from the timer's first frame back";
    EXPECT_TRUE(level.Get<hf::Animator>("Timer1")->GetBool("IsOn"));
    level.Frames(400);
    // 4 of the 5 seconds were left at frame 70; the second countdown has all 5. Both carry on
    // from frame 181, the timer's first frame back.
    EXPECT_EQ(level.HookFrames("Timer1", "OnTimerFinish"),
              (std::vector<int>{started + 181 + 240, started + 181 + 300}));
    EXPECT_EQ(level.Pings(), 2);
    EXPECT_FALSE(tick->isPlaying());
    EXPECT_FALSE(level.Get<hf::Animator>("Timer1")->GetBool("IsOn"));
}

TEST(InvokerTimer, MissingPartsAreReportedOnceAndTheCountdownStillEnds) {
    {
        SCOPED_TRACE("no animator and no sounds");
        DesignedLevel level;
        level.Load(json::array({Timer(1, false)}));
        level.Frames(2);
        auto* timer = level.Get<InvokerTimer>("Timer1");
        // Two starts in one frame give two countdowns that both end 60 frames later, hence two
        // pings, while each message about an absent part still appears once.
        timer->StartTimer();
        timer->StartTimer();
        level.Frames(60);
        EXPECT_EQ(level.Pings(), 2);
        EXPECT_EQ(level.ContentLinesAbout("\"Timer1\", component InvokerTimer, field \"anim\": no Animator"), 1);
        EXPECT_EQ(level.ContentLinesAbout("\"Timer1\", component InvokerTimer, field \"TikTokAudio\": left empty"), 1);
        EXPECT_EQ(level.ContentLinesAbout("\"Timer1\", component InvokerTimer, field \"RingAudio\": left empty"), 1);
    }
    {
        SCOPED_TRACE("a countdown of 0 seconds has no animator rate and ends on the next frame");
        DesignedLevel level;
        // A rate of 1/0 has no finite value, so speed is expected to read 0 although this timer
        // does have its animator.
        level.Load(json::array({Timer(0)}));
        level.Frames(2);
        level.Get<InvokerTimer>("Timer1")->StartTimer();
        EXPECT_EQ(level.Get<hf::Animator>("Timer1")->GetFloat("speed"), 0);
        level.Frames(1);
        EXPECT_EQ(level.Pings(), 1);
        EXPECT_EQ(level.ContentLinesAbout("\"Timer1\", component InvokerTimer, field \"MaxTime\": 0 or less"), 1);
    }
}

}  // namespace
