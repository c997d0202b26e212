// The saved-scene recorder: what a game scene's start writes for the menu's resume, the chase
// music it ends, and the freeze it lifts.
#include <gtest/gtest.h>

#include "Scripts/Audio/AmbientMusicManager.h"
#include "Scripts/Menu/SceneKeeper.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/audio/AudioSource.h"
#include "game/Menu/CheckpointLevel.h"

namespace {

using hf::test::CheckpointLevel;
using hf::test::ProgressWorld;
using json = nlohmann::json;

// What plays of the level's two tracks: "Hall", "Chase", both joined by "+", or "".
std::string Playing(const ProgressWorld& w) {
    std::string out;
    for (const char* s : {"Hall", "Chase"})
        if (w.Find<hf::AudioSource>(s)->isPlaying())
            out += (out.empty() ? "" : "+") + std::string(s);
    return out;
}

TEST(SceneKeeper, AGameSceneStartRecordsItselfForResumingAndKeepsTheAmbientMusic) {
    PlayerController::playerState = PlayerStates::IDK;
    ProgressWorld w;
    w.Write("Cellar", CheckpointLevel({}));
    w.Load("Cellar");
    w.Frames(1);
    EXPECT_EQ(w.store().GetString("SavedScene"), "Cellar");
    EXPECT_EQ(w.store().GetInt("CanResume"), 1);
    // The name goes in first, so a resume is never offered without one.
    std::vector<std::string> keys;
    for (const json& l : w.Lines("store_write")) keys.push_back(l["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"SavedScene", "CanResume"}));
    w.Frames(60);
    EXPECT_EQ(Playing(w), "Hall");
    EXPECT_EQ(w.Lines("sound_play", "object", "Hall").size(), 1u) << "started once, not again";
    EXPECT_TRUE(w.Lines("sound_play", "object", "Chase").empty());
}

// A keeper that starts while chase music plays (its object activated as the player enters that
// part of the level) ends the chase track and brings the interrupted ambient track back from
// its beginning; a chase that still goes on keeps its music.
TEST(SceneKeeper, AKeeperStartingDuringChaseMusicEndsItUnlessThePlayerIsStillChased) {
    struct Case {
        const char* what;
        PlayerStates player;
        const char* playing;
    };
    const Case cases[] = {
        {"the chase is over", PlayerStates::IDK, "Hall"},
        {"still chased", PlayerStates::GettingChased, "Chase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerController::playerState = PlayerStates::IDK;
        ProgressWorld w;
        w.Write("Cellar", CheckpointLevel({.checkpoints = {}, .keeperActive = false}));
        w.Load("Cellar");
        w.Frames(30);
        auto* music = w.Find<AmbientMusicManager>("Music");
        music->ActionStart(w.Find<hf::AudioSource>("Chase"));  // what a watched enemy's chase does
        ASSERT_EQ(Playing(w), "Chase");
        PlayerController::playerState = c.player;
        w.Object("Keeper")->SetActive(true);
        w.Frames(1);
        EXPECT_EQ(Playing(w), c.playing);
        EXPECT_EQ(w.store().GetString("SavedScene"), "Cellar");
        EXPECT_EQ(w.store().GetInt("CanResume"), 1);
        if (c.player == PlayerStates::IDK) {
            EXPECT_FLOAT_EQ(w.Find<hf::AudioSource>("Hall")->time(), 0) << "from its beginning";
        }
        PlayerController::playerState = PlayerStates::IDK;
    }
}

TEST(SceneKeeper, ReleasesAPlayerThatThePreviousSceneLeftFrozen) {
    ProgressWorld w;
    w.Write("Cellar", CheckpointLevel({}));
    w.Load("Cellar");
    w.Frames(1);
    PlayerController::Pause();  // the previous scene was left during a cutscene
    w.Load("Cellar");
    EXPECT_TRUE(PlayerController::isPause);
    w.Frames(1);
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(PlayerController::canMove && PlayerController::canJump);
    EXPECT_EQ(PlayerController::gravity, 20);
}

TEST(SceneKeeper, WithoutAMusicManagerItStillRecordsAndSaysSoOnce) {
    ProgressWorld w;
    json scene = CheckpointLevel({});
    for (json& o : scene["objects"])
        if (o["name"] == "Keeper") o["components"][0]["Ambient"] = nullptr;
    w.Write("Cellar", scene);
    w.Load("Cellar");
    w.Frames(30);
    EXPECT_EQ(w.ContentAbout("\"Keeper\", component SceneKeeper, field \"Ambient\": left empty"), 1);
    EXPECT_EQ(w.store().GetString("SavedScene"), "Cellar");
    EXPECT_EQ(w.store().GetInt("CanResume"), 1);
}

// Ambient is named by its object, or by object and component; anything that is not a music
// manager stops the load with a message naming the field.
TEST(SceneKeeper, TheAmbientFieldMustNameAMusicManager) {
    struct Case {
        const char* what;
        json ambient;
        const char* error;  // empty: the level loads
    };
    const Case cases[] = {
        {"the manager's object", "Music", ""},
        {"object and component", {{"object", "Music"}, {"component", "AmbientMusicManager"}}, ""},
        {"an object without one", "Floor", "object \"Floor\" has no AmbientMusicManager"},
        {"another kind of component",
         {{"object", "Floor"}, {"component", "BoxCollider"}},
         "component BoxCollider is not a AmbientMusicManager"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressWorld w;
        json scene = CheckpointLevel({});
        for (json& o : scene["objects"])
            if (o["name"] == "Keeper") o["components"][0]["Ambient"] = c.ambient;
        w.Write("Cellar", scene);
        std::string error;
        const bool loaded = w.engine->LoadSceneNow("Cellar", &error);
        EXPECT_EQ(loaded, !*c.error) << error;
        if (!*c.error) continue;
        EXPECT_NE(error.find("object \"Keeper\", component SceneKeeper, field \"Ambient\""),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
