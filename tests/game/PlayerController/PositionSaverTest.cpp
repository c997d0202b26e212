// Checkpoints: which one places the player when a scene starts, the 0.2 s freeze around the
// move, what the start order with the SceneKeeper changes, and the number kept across scenes.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/PlayerController/PlayerController.h"
#include "Scripts/PlayerController/PositionSaver.h"
#include "engine/physics/CharacterCapsule.h"
#include "game/FlowLevel.h"
#include "game/Menu/CheckpointLevel.h"

namespace {

using hf::Vec3;
using hf::test::CheckpointLevel;
using hf::test::LevelSetup;
using hf::test::ProgressWorld;

Vec3 PlayerAt(const ProgressWorld& w) {
    return w.Object("Player")->transform().position();
}

void ExpectStandingAt(const ProgressWorld& w, Vec3 at) {
    const Vec3 p = PlayerAt(w);
    EXPECT_FLOAT_EQ(p.x, at.x);
    EXPECT_FLOAT_EQ(p.z, at.z);
    EXPECT_NEAR(p.y, at.y, 0.05f) << "on the floor, where the checkpoint stands";
}

TEST(PositionSaver, TheCheckpointWhoseNumberIsStoredPlacesThePlayer) {
    const LevelSetup level{{{"A", 0, {5, 1, 0}}, {"B", 2, {0, 1, 8}}, {"C", 2, {-6, 1, 3}}}};
    struct Case {
        const char* what;
        std::function<void(hf::Store&)> stored;
        Vec3 expect;
        int placings;
        const char* lastPlacedBy;
    };
    const Case cases[] = {
        {"nothing stored: checkpoint 0", {}, {5, 1, 0}, 1, "A"},
        {"two with the stored number: the one listed last decides",
         [](hf::Store& s) { s.SetInt("Posision", 2); },
         {-6, 1, 3},
         2},
        {"no checkpoint with the stored number: the player stays",
         [](hf::Store& s) { s.SetInt("Posision", 5); },
         {0, 1, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressWorld w;
        w.Write("Level1", CheckpointLevel(level));
        if (c.stored) c.stored(w.store());
        w.Load("Level1");
        w.Frames(60);
        ExpectStandingAt(w, c.expect);
        const auto placed = w.Lines("checkpoint");
        ASSERT_EQ(static_cast<int>(placed.size()), c.placings);
        if (c.lastPlacedBy) {
            EXPECT_EQ(placed.back()["object"], c.lastPlacedBy);
            EXPECT_EQ(placed.back()["number"], w.store().GetInt("Posision"));
            EXPECT_EQ(placed.back()["player"], "Player");
            EXPECT_EQ(placed.back()["frame"], 1);
        }
        EXPECT_EQ(w.Find<PositionSaver>("B")->LoadNum, w.store().GetInt("Posision"));
        EXPECT_FALSE(PlayerController::isPause);
        EXPECT_TRUE(w.Find<hf::CharacterCapsule>("Player")->enabled);
    }
}

// The engine starts components in the order of the scene file. A SceneKeeper listed before the
// checkpoint releases the player before the checkpoint freezes it, so the freeze lasts its full
// 0.2 s: 12 frames at 60 a second, released in the 13th. Listed after it, the SceneKeeper
// releases the player already placed, in the same first frame; the checkpoint's own release
// 0.2 s later changes nothing. Either way the player stands on the checkpoint.
TEST(PositionSaver, TheFreezeLastsTwelveFramesUnlessASceneKeeperListedAfterItReleasesAtOnce) {
    struct Case {
        const char* what;
        bool keeperFirst;
        int lastFrozenFrame;  // 0: never frozen after a frame
    };
    const Case cases[] = {
        {"SceneKeeper listed first", true, 12},
        {"SceneKeeper listed after the checkpoint", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressWorld w;
        w.Write("Level1", CheckpointLevel({{{"A", 0, {5, 1, 0}}}, true, c.keeperFirst}));
        w.Load("Level1");
        int lastFrozen = 0;
        for (int f = 1; f <= 30; ++f) {
            w.Frames(1);
            if (PlayerController::isPause) lastFrozen = f;
            EXPECT_EQ(w.Find<hf::CharacterCapsule>("Player")->enabled, !PlayerController::isPause);
        }
        EXPECT_EQ(lastFrozen, c.lastFrozenFrame);
        ExpectStandingAt(w, {5, 1, 0});
    }
}

// A resumed level that opens on a two-second cutscene (a timeline playing as the scene is
// created, with a cue at 0 that runs it): the checkpoint places the player in the first frame,
// and neither its release 0.2 s later nor the SceneKeeper's, in either order, frees the player
// before the cutscene ends in frame 120.
TEST(PositionSaver, ALevelThatOpensOnACutsceneKeepsThePlayerFrozenUntilTheCutsceneEnds) {
    using json = nlohmann::json;
    for (const bool keeperFirst : {true, false}) {
        SCOPED_TRACE(keeperFirst ? "SceneKeeper listed first" : "SceneKeeper listed after");
        ProgressWorld w;
        json level = CheckpointLevel({{{"A", 1, {5, 1, 0}}}, true, keeperFirst});
        json& objects = level["objects"];
        objects.push_back({{"name", "TouchUI"}});
        objects.push_back(
            {{"name", "Fade"},
             {"components",
              {{{"type", "Animator"}, {"parameters", {{{"name", "Fade"}, {"type", "bool"}}}}}}}});
        objects.push_back({{"name", "Intro"},
                           {"components",
                            {{{"type", "TimelinePlayer"}, {"duration", 2}},
                             {{"type", "Cutscene"},
                              {"TouchUI", "TouchUI"},
                              {"playableDirector", "Intro"},
                              {"CutsceneFade", "Fade"}}}}});
        objects.push_back(hf::test::OpenerJson());
        w.Write("Level1", level);
        w.store().SetInt("Posision", 1);
        w.Load("Level1");
        int lastFrozen = 0;
        for (int f = 1; f <= 150; ++f) {
            w.Frames(1);
            if (PlayerController::isPause) lastFrozen = f;
        }
        EXPECT_EQ(lastFrozen, 119);
        EXPECT_EQ(w.Lines("checkpoint").size(), 1u);
        ExpectStandingAt(w, {5, 1, 0});
        EXPECT_TRUE(w.Find<hf::CharacterCapsule>("Player")->enabled);
    }
}

TEST(PositionSaver, AReachedCheckpointIsWhereTheNextStartOfAnyScenePlacesThePlayer) {
    ProgressWorld w;
    w.Write("Level1", CheckpointLevel({{{"A", 0, {5, 1, 0}}, {"B", 2, {0, 1, 8}}}}));
    w.Write("Level2", CheckpointLevel({{{"D", 2, {-7, 1, -7}}}}));
    w.Load("Level1");
    w.Frames(30);
    ExpectStandingAt(w, {5, 1, 0});
    w.Find<PositionSaver>("B")->SavePosition();
    EXPECT_EQ(w.store().GetInt("Posision"), 2);

    w.Load("Level1");
    w.Frames(30);
    ExpectStandingAt(w, {0, 1, 8});

    w.Load("Level2");
    w.Frames(30);
    ExpectStandingAt(w, {-7, 1, -7});
    EXPECT_EQ(w.store().GetInt("Posision"), 2) << "another scene keeps the number";
}

TEST(PositionSaver, ACheckpointWithoutAPlayerDoesNothing) {
    ProgressWorld w;
    w.Write("Level1", CheckpointLevel({{{"A", 0, {5, 1, 0}, false}}, false}));
    w.Load("Level1");
    w.Frames(1);
    EXPECT_FALSE(PlayerController::isPause);
    w.Frames(30);
    ExpectStandingAt(w, {0, 1, 0});
    EXPECT_EQ(w.ContentAbout("\"A\", component PositionSaver, field \"Player\": left empty"), 1);
    w.Find<PositionSaver>("A")->SavePosition();
    EXPECT_EQ(w.store().GetInt("Posision"), 0) << "it still marks itself reached";
}

}  // namespace
