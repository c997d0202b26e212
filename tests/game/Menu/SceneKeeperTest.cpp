// The saved-scene recorder: what a game scene's start writes for the menu's resume, the chase
// music it ends, and the freeze it lifts.
#include <gtest/gtest.h>

#include "Scripts/Menu/SceneKeeper.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "game/Menu/CheckpointLevel.h"

namespace {

using hf::test::CheckpointLevel;
using hf::test::MusicStandIn;
using hf::test::ProgressWorld;
using json = nlohmann::json;

TEST(SceneKeeper, AGameSceneStartEndsTheChaseMusicAndRecordsItselfForResuming) {
    ProgressWorld w;
    w.Write("Cellar", CheckpointLevel({}));
    w.Load("Cellar");
    w.Frames(1);
    EXPECT_EQ(w.Find<MusicStandIn>("Music")->stops, 1);
    EXPECT_EQ(w.store().GetString("SavedScene"), "Cellar");
    EXPECT_EQ(w.store().GetInt("CanResume"), 1);
    // The name goes in first, so a resume is never offered without one.
    std::vector<std::string> keys;
    for (const json& l : w.Lines("store_write")) keys.push_back(l["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"SavedScene", "CanResume"}));
    w.Frames(60);
    EXPECT_EQ(w.Find<MusicStandIn>("Music")->stops, 1) << "only at the start";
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
    struct Case {
        const char* what;
        json ambient;
        const char* said;
    };
    const Case cases[] = {
        {"no manager set", nullptr, "SceneKeeper on \"Keeper\" has no Ambient music manager"},
        {"a component without ActionStop",
         {{"object", "Floor"}, {"component", "BoxCollider"}},
         "Ambient points at BoxCollider on \"Floor\", which has no ActionStop operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressWorld w;
        json scene = CheckpointLevel({});
        for (json& o : scene["objects"])
            if (o["name"] == "Keeper") o["components"][0]["Ambient"] = c.ambient;
        w.Write("Cellar", scene);
        w.Load("Cellar");
        w.Frames(30);
        EXPECT_EQ(w.ContentAbout(c.said), 1);
        EXPECT_EQ(w.Find<MusicStandIn>("Music")->stops, 0);
        EXPECT_EQ(w.store().GetString("SavedScene"), "Cellar");
        EXPECT_EQ(w.store().GetInt("CanResume"), 1);
    }
}

}  // namespace
