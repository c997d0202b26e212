// The level's music: the ambient track at the start, the chase track of the watched enemy that
// chases, the ambient colliders switched off meanwhile, and the interrupted track again from
// its beginning 0.2 seconds after the chase is over.
#include <gtest/gtest.h>

#include "Scripts/AI/AIController.h"
#include "Scripts/AI/FieldOfView.h"
#include "Scripts/AI/PatrolPoint.h"
#include "Scripts/Audio/AmbientMusicManager.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "game/Audio/Stage.h"
#include "helpers/NavCache.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::AudioSource;
using json = nlohmann::json;

// Two ambient tracks (the first with a trigger volume on its object, where the player stands;
// the second without a collider), three looping chase tracks and the three watched enemies.
// The enemies' brains are switched off, so each holds the state a test gives it: a stand-in
// for the real chase, which has a test of its own at the end of this file.
const char* kLevel = R"({"objects": [
  { "name": "Sounds", "components": [ { "type": "AudioClips", "clips": [
      { "name": "Hall", "silence": 30 }, { "name": "Cellar", "silence": 30 },
      { "name": "TvChase", "silence": 5 }, { "name": "RadioChase", "silence": 5 },
      { "name": "StalkerChase", "silence": 5 } ] } ] },
  { "name": "Floor", "position": [0, -0.5, 0],
    "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
  { "name": "Player", "tag": "Player", "layer": "Player", "position": [0, 1, 0],
    "components": [ { "type": "CharacterCapsule" }, { "type": "PlayerController" } ] },
  { "name": "Hall", "components": [
      { "type": "AudioSource", "clip": "Hall", "loop": true },
      { "type": "BoxCollider", "isTrigger": true, "size": [6, 6, 6] } ] },
  { "name": "Cellar", "position": [30, 0, 0],
    "components": [ { "type": "AudioSource", "clip": "Cellar", "loop": true } ] },
  { "name": "TvChase", "components": [ { "type": "AudioSource", "clip": "TvChase", "loop": true } ] },
  { "name": "RadioChase", "components": [ { "type": "AudioSource", "clip": "RadioChase", "loop": true } ] },
  { "name": "StalkerChase", "components": [ { "type": "AudioSource", "clip": "StalkerChase", "loop": true } ] },
  { "name": "Tv", "position": [10, 0, 10], "components": [ { "type": "AIController", "enabled": false } ] },
  { "name": "Radio", "position": [-10, 0, 10], "components": [ { "type": "AIController", "enabled": false } ] },
  { "name": "Stalker", "position": [10, 0, -10], "components": [ { "type": "AIController", "enabled": false } ] },
  { "name": "Music", "components": [
      { "type": "AmbientMusicManager",
        "Action_Tv": "TvChase", "Action_Radio": "RadioChase", "Action_Stalker": "StalkerChase",
        "audioSources": ["Hall", "Cellar"],
        "Ai_Tv": "Tv", "Ai_Radio": "Radio", "Ai_Stalker": "Stalker" } ] }
]})";

const char* const kSources[] = {"Hall", "Cellar", "TvChase", "RadioChase", "StalkerChase"};

struct MusicStage : hf::test::Stage {
    explicit MusicStage(json level = json::parse(kLevel)) {
        PlayerController::playerState = PlayerStates::IDK;
        Load("Level", std::move(level));
        Frames(1);
    }
    AmbientMusicManager* music() { return Get<AmbientMusicManager>("Music"); }
    AudioSource* source(const char* name) { return Get<AudioSource>(name); }
    AIController* enemy(const char* name) { return Get<AIController>(name); }
    hf::Collider* hallTrigger() { return Get<hf::Collider>("Hall"); }

    // What plays: the names of every playing source, in the order of kSources.
    std::string playing() {
        std::string out;
        for (const char* s : kSources)
            if (source(s)->isPlaying()) out += (out.empty() ? "" : "+") + std::string(s);
        return out;
    }
    // A chasing enemy writes the player state in every frame of its chase.
    void Chase(const char* who) {
        enemy(who)->states = AIStates::ChasingPlayer;
        PlayerController::playerState = PlayerStates::GettingChased;
    }
    // It ends its search (the state machine goes back to patrolling).
    void Lose(const char* who) {
        enemy(who)->states = AIStates::Patroling;
        PlayerController::playerState = PlayerStates::IDK;
    }
    std::size_t endTimers() { return engine.sequences().runningFor(*music(), "EndActionTimer"); }
};

TEST(AmbientMusic, TheFirstAmbientTrackPlaysAtTheStartAndAnEmptyListStaysSilentThroughAChase) {
    struct Case {
        const char* what;
        json list;
        const char* atStart;
        const char* inChase;
    };
    const Case cases[] = {
        {"two tracks", json::array({"Hall", "Cellar"}), "Hall", "TvChase"},
        {"the second first", json::array({"Cellar", "Hall"}), "Cellar", "TvChase"},
        {"no tracks", json::array(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json level = json::parse(kLevel);
        level["objects"][11]["components"][0]["audioSources"] = c.list;
        MusicStage stage(level);
        EXPECT_EQ(stage.playing(), c.atStart);
        stage.Chase("Tv");
        stage.Frames(3);
        EXPECT_EQ(stage.playing(), c.inChase);
        EXPECT_TRUE(stage.Reported().empty());
    }
}

TEST(AmbientMusic, OnlyTheChasingWatchedEnemysTrackStartsAndTheAmbientCollidersGoOff) {
    struct Case {
        const char* chaser;  // nullptr: an enemy the music does not watch chases
        const char* track;
    };
    const Case cases[] = {
        {"Tv", "TvChase"}, {"Radio", "RadioChase"}, {"Stalker", "StalkerChase"}, {nullptr, "Hall"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        MusicStage stage;
        stage.Frames(5);
        ASSERT_EQ(stage.Events("trigger_enter", "trigger", "Hall").size(), 1u);
        if (c.chaser)
            stage.Chase(c.chaser);
        else
            PlayerController::playerState = PlayerStates::GettingChased;
        const int chaseFrame = static_cast<int>(stage.frame()) + 1;
        stage.Frames(1);
        EXPECT_EQ(stage.playing(), c.track);
        EXPECT_EQ(stage.hallTrigger()->enabled, c.chaser == nullptr);
        if (!c.chaser) continue;
        EXPECT_EQ(stage.music()->currentAudioSource.get(), stage.source(c.track));
        EXPECT_EQ(stage.music()->LastAudio.get(), stage.source("Hall"));
        EXPECT_EQ(stage.FramesOf("sound_play", "object", c.track), std::vector<int>{chaseFrame});
        EXPECT_EQ(stage.FramesOf("sound_stop", "object", "Hall"), std::vector<int>{chaseFrame});
        // The switched-off volume lets go of the player standing in it at once.
        EXPECT_EQ(stage.FramesOf("trigger_leave", "trigger", "Hall"), std::vector<int>{chaseFrame});
        stage.Frames(60);
        EXPECT_EQ(stage.FramesOf("sound_play", "object", c.track).size(), 1u)
            << "a chase track that plays is not started again";
    }
}

TEST(AmbientMusic, TheInterruptedTrackStartsAgainFromItsBeginningPointTwoSecondsAfterTheChase) {
    MusicStage stage;
    stage.Frames(59);  // the hall track is a second in
    stage.Chase("Radio");
    stage.Frames(120);
    stage.Lose("Radio");
    const int over = static_cast<int>(stage.frame()) + 1;
    // A new end-of-chase sequence starts in every frame that finds the chase over while the
    // chase track plays; they run side by side.
    for (std::size_t f = 1; f <= 12; ++f) {
        stage.Frames(1);
        ASSERT_EQ(stage.endTimers(), f) << "frame " << f;
        ASSERT_EQ(stage.playing(), "RadioChase") << "frame " << f;
    }
    stage.Frames(1);
    EXPECT_EQ(stage.playing(), "Hall");
    EXPECT_EQ(stage.FramesOf("sound_play", "object", "Hall"), (std::vector<int>{1, over + 12}));
    EXPECT_LT(stage.source("Hall")->time(), 0.02f) << "from its beginning";
    EXPECT_TRUE(stage.hallTrigger()->enabled);
    // The later sequences find no chase track playing and leave the music alone.
    EXPECT_EQ(stage.endTimers(), 12u);
    stage.Frames(1);
    EXPECT_EQ(stage.FramesOf("trigger_enter", "trigger", "Hall").back(), over + 13)
        << "the volume finds the player again in the next physics step";
    stage.Frames(11);
    EXPECT_EQ(stage.endTimers(), 0u);
    EXPECT_EQ(stage.playing(), "Hall");
    EXPECT_EQ(stage.FramesOf("sound_play", "object", "Hall").size(), 2u);
}

TEST(AmbientMusic, AChaseThatResumesWithinPointTwoSecondsKeepsItsTrackWithoutABreak) {
    struct Case {
        int framesOver;
        bool ambientReturns;
    };
    // A sequence started in the first frame of the gap resumes 12 frames later, in the frame
    // a 12-frame gap has already ended.
    const Case cases[] = {{1, false}, {11, false}, {12, false}, {13, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.framesOver << " frames without a chase");
        MusicStage stage;
        stage.Chase("Stalker");
        stage.Frames(30);
        stage.Lose("Stalker");
        stage.Frames(c.framesOver);
        stage.Chase("Stalker");
        stage.Frames(60);
        EXPECT_EQ(stage.playing(), "StalkerChase");
        EXPECT_EQ(stage.FramesOf("sound_play", "object", "Hall").size(),
                  c.ambientReturns ? 2u : 1u);
        EXPECT_EQ(stage.FramesOf("sound_play", "object", "StalkerChase").size(),
                  c.ambientReturns ? 2u : 1u);
        EXPECT_EQ(stage.FramesOf("sound_stop", "object", "StalkerChase").size(),
                  c.ambientReturns ? 1u : 0u);
        if (!c.ambientReturns) {
            // Playing since the chase began; a sound counts from the frame after its start.
            EXPECT_NEAR(stage.source("StalkerChase")->time(), (30 + c.framesOver + 60 - 1) / 60.0f,
                        1e-4f);
        }
    }
}

TEST(AmbientMusic, AChaseTrackThatDoesNotLoopStillEndsTheChaseOnTheAmbientTrack) {
    json level = json::parse(kLevel);
    level["objects"][5]["components"][0]["loop"] = false;  // TvChase: 5 seconds, once
    MusicStage stage(level);
    stage.Chase("Tv");
    stage.Frames(330);
    // The track has played to its end while the chase goes on: nothing else starts meanwhile.
    ASSERT_EQ(stage.playing(), "");
    EXPECT_FALSE(stage.hallTrigger()->enabled);
    EXPECT_EQ(stage.FramesOf("sound_play", "object", "TvChase").size(), 1u);
    stage.Lose("Tv");
    const int over = static_cast<int>(stage.frame()) + 1;
    stage.Frames(12);
    EXPECT_EQ(stage.playing(), "");
    stage.Frames(1);
    EXPECT_EQ(stage.playing(), "Hall");
    EXPECT_EQ(stage.FramesOf("sound_play", "object", "Hall"), (std::vector<int>{1, over + 12}));
    EXPECT_EQ(stage.music()->currentAudioSource.get(), stage.source("Hall"));
    EXPECT_TRUE(stage.hallTrigger()->enabled);
    stage.Frames(60);
    EXPECT_EQ(stage.endTimers(), 0u) << "once the ambient track is back, the chase is over";
    EXPECT_EQ(stage.FramesOf("sound_play", "object", "Hall").size(), 2u);
}

TEST(AmbientMusic, ActionStopDoesNothingWhileChasedAndBeforeAnyChaseOnlyTurnsTheCollidersOn) {
    {
        MusicStage stage;
        stage.Chase("Tv");
        stage.Frames(1);
        stage.music()->ActionStop();
        stage.Frames(1);
        EXPECT_EQ(stage.playing(), "TvChase");
        EXPECT_FALSE(stage.hallTrigger()->enabled);
        EXPECT_EQ(stage.Events("trigger_enter", "trigger", "Hall").size(), 1u);
    }
    MusicStage fresh;
    fresh.hallTrigger()->SetEnabled(false);
    fresh.music()->ActionStop();
    EXPECT_TRUE(fresh.hallTrigger()->enabled);
    EXPECT_EQ(fresh.playing(), "Hall");
    EXPECT_EQ(fresh.music()->LastAudio.get(), nullptr);
    EXPECT_EQ(fresh.FramesOf("sound_play", "object", "Hall"), std::vector<int>{1});
}

TEST(AmbientMusic, ChangeMusicSwitchesOnlyToAnotherSourceAndOnlyOnceOneHasPlayed) {
    struct Case {
        const char* what;
        const char* ask;  // nullptr: no source
        const char* playing;
        int hallStarts;
    };
    const Case cases[] = {
        {"another track", "Cellar", "Cellar", 1},
        {"the track that plays", "Hall", "Hall", 1},
        {"nothing", nullptr, "Hall", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicStage stage;
        stage.Frames(30);
        stage.music()->ChangeMusic(c.ask ? stage.source(c.ask) : nullptr);
        stage.Frames(1);
        EXPECT_EQ(stage.playing(), c.playing);
        EXPECT_EQ(stage.music()->newAudioSource.get(), c.ask ? stage.source(c.ask) : nullptr);
        EXPECT_EQ(stage.FramesOf("sound_play", "object", "Hall").size(), c.hallStarts);
        if (std::string(c.playing) == "Hall") {
            EXPECT_GT(stage.source("Hall")->time(), 0.5f) << "neither restarted nor stopped";
        }
    }

    // Before any track has played (an empty ambient list), nothing starts.
    json level = json::parse(kLevel);
    level["objects"][11]["components"][0]["audioSources"] = json::array();
    MusicStage silent(level);
    silent.music()->ChangeMusic(silent.source("Cellar"));
    silent.Frames(1);
    EXPECT_EQ(silent.playing(), "");
    EXPECT_EQ(silent.music()->newAudioSource.get(), silent.source("Cellar"));
}

TEST(AmbientMusic, TwoWatchedEnemiesChasingAtOnceEndOnTheAmbientTrack) {
    MusicStage stage;
    stage.Chase("Tv");
    stage.Chase("Stalker");
    stage.Frames(1);
    // Both tests ran in the frame: the later one took over.
    EXPECT_EQ(stage.playing(), "StalkerChase");
    EXPECT_EQ(stage.FramesOf("sound_play", "object", "TvChase").size(), 1u);
    EXPECT_EQ(stage.music()->LastAudio.get(), stage.source("Hall"));
    stage.Frames(60);
    stage.Lose("Tv");
    stage.Lose("Stalker");
    stage.Frames(13);
    EXPECT_EQ(stage.playing(), "Hall");
    stage.Frames(120);
    EXPECT_EQ(stage.playing(), "Hall");
    EXPECT_TRUE(stage.hallTrigger()->enabled);
}

TEST(AmbientMusic, AWatchedEnemyWithoutItsTrackLeavesTheMusicAndCollidersAloneAndIsReportedOnce) {
    json level = json::parse(kLevel);
    level["objects"][11]["components"][0].erase("Action_Radio");
    MusicStage stage(level);
    stage.Chase("Radio");
    stage.Frames(30);
    EXPECT_EQ(stage.playing(), "Hall");
    EXPECT_TRUE(stage.hallTrigger()->enabled);
    EXPECT_EQ(stage.music()->LastAudio.get(), nullptr);
    stage.Lose("Radio");
    stage.Frames(30);
    stage.Chase("Radio");
    stage.Frames(30);
    EXPECT_EQ(stage.Reported(),
              std::vector<std::string>{"Level.json: object \"Music\", component AmbientMusicManager, "
                                       "field \"Action_Radio\": left empty while Ai_Radio is "
                                       "watched: its chase keeps the ambient music"});
    // The other watched enemies still get their tracks.
    stage.Chase("Tv");
    stage.Frames(1);
    EXPECT_EQ(stage.playing(), "TvChase");
}

// The real thing: a guard on a navigation mesh notices the player, chases, loses sight,
// searches and gives up; the music follows. The guard's eye is written by the test (the eye's
// own sensing has tests of its own), everything else runs for real.
TEST(AmbientMusic, FollowsARealGuardsChaseAndSearch) {
    hf::test::NavCache cache;
    hf::test::PlayerRig rig;
    game::RegisterAll(hf::Registry::Get());
    rig.scene.System<hf::NavWorld>().Rebuild();
    rig.engine.trace().KeepInMemory(true);
    PlayerController::playerState = PlayerStates::IDK;
    rig.AddPlayer({0, 1, 4});

    hf::GameObject* sounds = rig.scene.CreateObject("Sounds");
    sounds->AddComponent<hf::AudioClips>()->clips = {
        {"Hall", hf::AudioClipKind::Silence, "", 0, 30},
        {"Chase", hf::AudioClipKind::Silence, "", 0, 5}};
    rig.scene.Enter(*sounds);
    auto track = [&](const char* name, bool loop) {
        hf::GameObject* o = rig.scene.CreateObject(name);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = name;
        s->loop = loop;
        rig.scene.Enter(*o);
        return s;
    };
    AudioSource* hall = track("Hall", true);
    AudioSource* chase = track("Chase", true);

    hf::GameObject* spot = rig.scene.CreateObject("Spot");
    spot->tag = "P1";
    spot->transform().localPosition = {-12, 0, -12};
    spot->AddComponent<PatrolPoint>()->AnimationName = "Idle";
    rig.scene.Enter(*spot);
    hf::GameObject* guard = rig.scene.CreateObject("Guard");
    guard->tag = "Enemy";
    guard->AddComponent<hf::NavAgent>();
    auto* anim = guard->AddComponent<hf::Animator>();
    for (const char* s : {"Idle", "Seen", "Chase", "Attack"}) anim->states.push_back({s, 1, true});
    auto* ai = guard->AddComponent<AIController>();
    ai->PatrolPointsTag = "P1";
    ai->AttackRange = 1.5f;
    ai->SeenAnimationLenght = 0.5f;
    ai->ChaseSpeed = 2;  // slower than the walking player: never close enough to strike
    hf::GameObject* eyeObject = rig.scene.CreateObject("Eye", guard);
    auto* eye = eyeObject->AddComponent<FieldOfView>();
    eye->enabled = false;
    rig.scene.Enter(*guard);

    hf::GameObject* musicObject = rig.scene.CreateObject("Music");
    auto* music = musicObject->AddComponent<AmbientMusicManager>();
    music->audioSources = {hall};
    music->Action_Stalker = chase;
    music->Ai_Stalker = ai;
    rig.scene.Enter(*musicObject);
    rig.Frames(1);
    ASSERT_TRUE(hall->isPlaying());

    eye->Seen = true;
    ASSERT_GT(rig.Until([&] { return ai->states == AIStates::ChasingPlayer; }, 120), 0);
    // The chase begins when the guard's Seen pause ends, after the frame callbacks. In the
    // next frame the guard reports it, and the music, whose frame runs after the guard's (it
    // was created later), switches in that same frame.
    EXPECT_FALSE(chase->isPlaying());
    rig.Frames(1);
    EXPECT_TRUE(chase->isPlaying());
    EXPECT_FALSE(hall->isPlaying());

    eye->Seen = false;
    rig.input->SetAxis("Vertical", 1);
    ASSERT_GT(rig.Until([&] { return ai->states == AIStates::LookingLastPlayerPosition; }, 300), 0);
    rig.input->SetAxis("Vertical", 0);
    EXPECT_TRUE(chase->isPlaying()) << "the search still counts as a chase";
    ASSERT_GT(rig.Until([&] { return PlayerController::playerState == PlayerStates::IDK; }, 1200),
              0);
    const std::uint64_t gaveUp = rig.engine.time().frame;
    ASSERT_GT(rig.Until([&] { return hall->isPlaying(); }, 60), 0);
    EXPECT_EQ(rig.engine.time().frame, gaveUp + 12);
    EXPECT_FALSE(chase->isPlaying());
}

}  // namespace
