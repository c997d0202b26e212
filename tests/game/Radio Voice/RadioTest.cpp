// The talking radio and the random track: the numbers they draw from the engine's random
// source, when the radio's lines play and what both write to the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "Scripts/Radio Voice/RadioVoiceLine.h"
#include "Scripts/Radio Voice/TESSST.h"
#include "engine/audio/AudioSource.h"
#include "game/Audio/Stage.h"

namespace {

using hf::test::Stage;
using json = nlohmann::json;
using Lines = std::vector<std::string>;

// A radio with ten lines of `length` seconds, "Line1" to "Line10", every `time` seconds.
json Radio(int time, float length = 1) {
    // The clips are stretches of silence, so a test chooses how long a line lasts without needing
    // sound files.
    json clips = json::array();
    json radio = {{"type", "RadioVoiceLine"}, {"Time", time}, {"audioSource", "Radio"}};
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "Line" + std::to_string(i);
        clips.push_back({{"name", name}, {"silence", length}});
        radio["Voice" + std::to_string(i)] = name;
    }
    // Tests edit this JSON by position: objects[1] is the radio's object and its components[1] the
    // RadioVoiceLine. Keep that order when adding to it. The source gets a clip of its own so a
    // test can see that speaking leaves it unchanged.
    return {{"objects",
             {{{"name", "Sounds"}, {"components", {{{"type", "AudioClips"}, {"clips", clips}}}}},
              {{"name", "Radio"},
               {"components", {{{"type", "AudioSource"}, {"clip", "Line1"}}, radio}}}}}};
}

// The seed fixes the draws, so a test can repeat them with an hf::Random of the same seed.
struct RadioStage : Stage {
    explicit RadioStage(json level, std::uint64_t seed = 1) : Stage("", seed) {
        Load("Level", std::move(level));
    }
    RadioVoiceLine* radio() { return Get<RadioVoiceLine>("Radio"); }
    hf::AudioSource* speaker() { return Get<hf::AudioSource>("Radio"); }
    // Collects the one-shots since the stage began, so the size only grows and a rise means a new
    // line was spoken.
    std::vector<json> lines() { return Events("sound_oneshot", "object", "Radio"); }
};

TEST(RadioVoiceLine, SpeaksEveryTimeSecondsTheLineItDrewBeforeTheWait) {
    RadioStage stage(Radio(20));
    stage.Frames(1);
    // Drawn as the radio starts, in the first frame: the number shows the line that comes next.
    std::vector<int> drawn{stage.radio()->random};
    for (int line = 0; line < 3; ++line) {
        // Runs frame by frame until one more line is heard. By then `random` already holds the
        // draw for the following line, so three lines leave four numbers in `drawn`.
        const std::size_t heard = stage.lines().size();
        while (stage.lines().size() == heard) stage.Frames(1);
        drawn.push_back(stage.radio()->random);
    }
    const std::vector<json> heard = stage.lines();
    // Must hold before the loop below indexes heard[0] to heard[2].
    ASSERT_EQ(heard.size(), 3u);
    // 20, 40 and 60 seconds after the radio started in frame 1.
    const int frames[] = {1201, 2401, 3601};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i]["frame"], frames[i]);
        // drawn[i] was read before line i played, which is what proves the draw comes ahead of the
        // wait.
        EXPECT_EQ(heard[i]["clip"], "Line" + std::to_string(drawn[i]));
    }
    // The draws are the engine's, in order, one per line.
    hf::Random same(1);
    // The upper bound is exclusive, so Range(1, 11) gives 1 to 10. The comparison also fails if
    // the radio draws an extra number or skips one.
    for (int d : drawn) EXPECT_EQ(d, same.Range(1, 11));
    EXPECT_EQ(stage.speaker()->clip, "Line1") << "the source's own clip is left alone";
    EXPECT_FALSE(stage.speaker()->isPlaying());
}

TEST(RadioVoiceLine, DrawsEveryLineFromOneToTenAndNothingElse) {
    RadioStage stage(Radio(1, 0.5f));
    std::map<int, int> counts;
    stage.Frames(1);
    // Each round reads one draw and then runs 60 frames, the one second after which that line
    // plays. So 400 rounds give 400 lines, and with that many draws a number that never turns up
    // points to a wrong range.
    for (int i = 0; i < 400; ++i) {
        const int r = stage.radio()->random;
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 10);
        ++counts[r];
        stage.Frames(60);
    }
    EXPECT_EQ(counts.size(), 10u);
    EXPECT_EQ(stage.lines().size(), 400u);
}

TEST(RadioVoiceLine, ALineLongerThanTheSpacingOverlapsTheNext) {
    // Lines start at 2, 4, 6 and 8 seconds and last 5. At 8 seconds the first has been over since
    // second 7, while those from 4, 6 and 8 still play, so the count stays at 3.
    RadioStage stage(Radio(2, 5));
    stage.Frames(1 + 120);
    EXPECT_EQ(stage.speaker()->oneShotsPlaying(), 1);
    stage.Frames(120);
    EXPECT_EQ(stage.speaker()->oneShotsPlaying(), 2);
    stage.Frames(120);
    EXPECT_EQ(stage.speaker()->oneShotsPlaying(), 3);
    stage.Frames(120);
    EXPECT_EQ(stage.speaker()->oneShotsPlaying(), 3) << "the first has ended after 5 seconds";
}

TEST(RadioVoiceLine, AnEmptySlotIsASilentTurnReportedOnceAndTheCycleGoesOn) {
    json level = Radio(1);
    // A reference, so the loop below changes `level` itself before it is handed to the stage.
    json& radio = level["objects"][1]["components"][1];
    for (int i = 6; i <= 10; ++i) radio["Voice" + std::to_string(i)] = "";
    RadioStage stage(level, 5);
    stage.Frames(1);
    std::set<int> silent;
    int spoken = 0;
    for (int i = 0; i < 60; ++i) {
        // Read before the frames that play it: 1 to 5 will be heard, 6 to 10 fall on an emptied
        // slot.
        const int r = stage.radio()->random;
        if (r <= 5)
            ++spoken;
        else
            silent.insert(r);
        stage.Frames(60);
    }
    // Guards the test itself: the seed has to produce both spoken and silent turns, or the checks
    // that follow would prove nothing.
    ASSERT_GT(spoken, 0);
    ASSERT_FALSE(silent.empty());
    EXPECT_EQ(stage.lines().size(), static_cast<std::size_t>(spoken));
    // Every empty slot is said once, when the level loads, whether or not it is drawn.
    const Lines reported = stage.Reported();
    for (int n = 6; n <= 10; ++n)
        EXPECT_EQ(std::count(reported.begin(), reported.end(),
                             "Level.json: object \"Radio\", component RadioVoiceLine, field \"Voice" +
                                 std::to_string(n) +
                                 "\": left empty: one turn in ten, drawn at random, is silent"),
                  1)
            << "Voice" << n;
    // Five empty slots and five reports in total, so the silent turns during play added none.
    EXPECT_EQ(reported.size(), 5u);
}

TEST(RadioVoiceLine, TheCycleEndsWithTheRadiosObjectAndDoesNotStartAgain) {
    RadioStage stage(Radio(20));
    // The extra frame is the one in which the radio starts; its first line falls 1200 frames
    // later.
    stage.Frames(1 + 1200);
    ASSERT_EQ(stage.lines().size(), 1u);
    stage.Find("Radio")->SetActive(false);
    stage.Frames(600);
    stage.Find("Radio")->SetActive(true);
    // Sixty seconds, room for three more lines at 20 second spacing if switching the object back
    // on restarted the cycle.
    stage.Frames(3600);
    EXPECT_EQ(stage.lines().size(), 1u);
}

TEST(RadioVoiceLine, WithoutASpeakerItStillDrawsAndReportsOnce) {
    json level = Radio(1);
    // Removes the field altogether instead of setting it to an empty name; the report calls it
    // left empty just the same.
    level["objects"][1]["components"][1].erase("audioSource");
    RadioStage stage(level);
    stage.Frames(1);
    std::set<int> draws;
    for (int i = 0; i < 30; ++i) {
        draws.insert(stage.radio()->random);
        stage.Frames(60);
    }
    // More than one distinct number shows the radio went on drawing after the first turn, although
    // nothing can be heard.
    EXPECT_GT(draws.size(), 1u);
    EXPECT_EQ(stage.Reported(),
              Lines{"Level.json: object \"Radio\", component RadioVoiceLine, field \"audioSource\": "
                    "left empty: the radio stays silent"});
}

// A speaker and the random-track component with `tracks` (names of 1-second clips).
json Jukebox(const json& tracks) {
    // The same names serve as the clip table and as musicClips, so each track resolves. An empty
    // list gives a component with nothing to play.
    json clips = json::array();
    for (const auto& t : tracks) clips.push_back({{"name", t}, {"silence", 1}});
    return {{"objects",
             {{{"name", "Sounds"}, {"components", {{{"type", "AudioClips"}, {"clips", clips}}}}},
              {{"name", "Jukebox"},
               {"components",
                {{{"type", "AudioSource"}},
                 {{"type", "TESSST"}, {"audioSource", "Jukebox"}, {"musicClips", tracks}}}}}}}};
}

TEST(TESSST, PlaysTheDrawnTrackAndLogsItsNumberOrWarnsWhenThereIsNone) {
    struct Case {
        const char* what;
        json tracks;
        std::uint64_t seed;
    };
    const Case cases[] = {
        {"one track", json::array({"Only"}), 1},
        {"three tracks", json::array({"A", "B", "C"}), 1},
        {"three tracks, another seed", json::array({"A", "B", "C"}), 4},
        {"no tracks", json::array(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage("", c.seed);
        stage.Load("Level", Jukebox(c.tracks));
        stage.Frames(1);
        const int count = static_cast<int>(c.tracks.size());
        // Repeats the component's draw from the same seed. With no tracks the range is Range(1,
        // 1), which yields 1, a number beyond the empty list, hence the warning.
        const int n = hf::Random(c.seed).Range(1, count + 1);
        auto* speaker = stage.Get<hf::AudioSource>("Jukebox");
        // Level and message pairs in the order they are written: the number is logged before the
        // range is checked, so the info line comes even when the warning follows.
        std::vector<std::pair<std::string, std::string>> expected = {
            {"info", "Random Number: " + std::to_string(n)}};
        if (count == 0) {
            EXPECT_EQ(n, 1);
            expected.push_back({"warning", "Number out of range for music clips."});
            EXPECT_FALSE(speaker->isPlaying());
        } else {
            EXPECT_TRUE(speaker->isPlaying());
            // Track numbers start at 1 and the list at 0, so a draw of 3 means tracks[2].
            EXPECT_EQ(speaker->clip, c.tracks[n - 1]);
        }
        EXPECT_EQ(stage.logs, expected);
        // What reached the log must also stand in the trace, with the same levels, texts and
        // order.
        const auto traced = stage.Events("log");
        ASSERT_EQ(traced.size(), expected.size());
        for (std::size_t i = 0; i < traced.size(); ++i) {
            EXPECT_EQ(traced[i]["level"], expected[i].first);
            EXPECT_EQ(traced[i]["message"], expected[i].second);
        }
    }
}

TEST(TESSST, WithoutASpeakerTheDrawnNumberIsStillLoggedAndTheGapReported) {
    json level = Jukebox(json::array({"A", "B"}));
    level["objects"][1]["components"][1].erase("audioSource");
    Stage stage;
    stage.Load("Level", level);
    stage.Frames(1);
    // Two tracks make the range 1 to 2. The stage is built without a seed, so this relies on its
    // default being 1.
    const int n = hf::Random(1).Range(1, 3);
    EXPECT_EQ(stage.LogsAt("info"), Lines{"Random Number: " + std::to_string(n)});
    EXPECT_EQ(stage.Reported(), Lines{"Level.json: object \"Jukebox\", component TESSST, field "
                                      "\"audioSource\": left empty: the drawn track is not played"});
}

}  // namespace
