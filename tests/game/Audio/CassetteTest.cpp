// Cassette tapes: a tape collected in a level is remembered under its key, gone from the level
// at the next start and unlocked in the tape menu; the menu freezes the player and frees the
// pointer; a slot plays its tape on the deck, whose animation follows the sound.
#include <gtest/gtest.h>

#include "Scripts/Audio/Casset.h"
#include "Scripts/Audio/CassetPlayer.h"
#include "Scripts/Audio/CheckMusicAvailable.h"
#include "Scripts/Audio/TapePlaying.h"
#include "Scripts/PlayerController/Gun/PlayerAttack.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Widgets.h"
#include "game/Audio/Stage.h"

namespace {

using hf::test::Stage;
using json = nlohmann::json;
using Lines = std::vector<std::string>;

// A room with the player, one tape on the floor (a press on it collects it), the deck with its
// speaker and animation, and the tape menu (hidden) with two slots, locked as the scene sets
// them up: not pressable, showing the question mark.
const char* kRoom = R"({"objects": [
  { "name": "Sounds", "components": [ { "type": "AudioClips", "clips": [
      { "name": "Song1", "silence": 3 }, { "name": "Song2", "silence": 3 },
      { "name": "Short", "silence": 0.5 } ] } ] },
  { "name": "Floor", "position": [0, -0.5, 0],
    "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
  { "name": "Player", "tag": "Player", "layer": "Player", "position": [0, 1, 0],
    "components": [ { "type": "CharacterCapsule" }, { "type": "PlayerController" } ] },
  { "name": "Tape1", "layer": "Key", "position": [2, 0.1, 2],
    "components": [
      { "type": "BoxCollider", "size": [0.2, 0.05, 0.1] },
      { "type": "Casset", "MusicName": "Tape1" },
      { "type": "Button", "OnClick": [
          { "target": "Tape1", "component": "Casset", "call": "SAVEINT", "arg": "Tape1" },
          { "target": "Tape1", "call": "SetActive", "arg": false } ] } ],
    "children": [ { "name": "Glow" } ] },
  { "name": "Deck", "components": [
      { "type": "AudioSource" },
      { "type": "Animator", "states": [ { "name": "Still", "loop": true } ],
        "parameters": [ { "name": "IsTaping", "type": "bool" } ] },
      { "type": "TapePlaying", "TapeAnimator": "Deck", "TapeSound": "Deck" },
      { "type": "CassetPlayer", "Speaker": "Deck", "MenuCanvas": "Menu" },
      { "type": "Button", "OnClick": [
          { "target": "Deck", "component": "CassetPlayer", "call": "PauseAndShowMouse" } ] } ] },
  { "name": "Menu", "active": false, "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Slot1", "components": [
          { "type": "Button", "interactable": false, "OnClick": [
              { "target": "Deck", "component": "CassetPlayer", "call": "Play", "arg": "Song1" } ] },
          { "type": "Image", "sprite": "ui/question" },
          { "type": "CheckMusicAvailable", "StoreKeyName": "Tape1", "MusicImage": "ui/tape1",
            "QuestionMarkImage": "ui/question" } ] },
      { "name": "Slot2", "components": [
          { "type": "Button", "interactable": false, "OnClick": [
              { "target": "Deck", "component": "CassetPlayer", "call": "Play", "arg": "Song2" } ] },
          { "type": "Image", "sprite": "ui/question" },
          { "type": "CheckMusicAvailable", "StoreKeyName": "Tape2", "MusicImage": "ui/tape2",
            "QuestionMarkImage": "ui/question" } ] },
      { "name": "Close", "components": [
          { "type": "Button", "OnClick": [
              { "target": "Deck", "component": "CassetPlayer", "call": "UnPauseAndHideMenu" } ] } ] }
  ] }
]})";

// The stage for most cases here: it loads the room and runs one frame, so the objects' start code
// has already run when a test body begins. A store value set after construction is therefore too
// late for the tape's own check, but still early enough for the menu slots, which are inactive
// until the menu is first shown.
struct Room : Stage {
    explicit Room(json room = json::parse(kRoom)) {
        PlayerController::UnPause();  // whatever an earlier case in this process left
        // The scene is registered under a name so that a test can call Reload("Room") later and
        // start the same description again with the store kept.
        scenes["Room"] = std::move(room);
        Reload("Room");
        Frames(1);
    }
    // Goes through the button's OnClick hooks as the scene binds them, not straight to a
    // component. A button that is not interactable ignores the click, which the locked-slot test
    // relies on. Children are reached by path, as in "Menu/Slot1".
    void Press(const std::string& path) { Get<hf::Button>(path)->Click(); }
    // The menu's slots start in the first frame the menu is shown.
    void OpenMenu() {
        Press("Deck");
        Frames(1);
    }
    // Needs no frame afterwards: the hook hides the menu and restores the player within the click.
    void CloseMenu() { Press("Menu/Close"); }
    // Reads the two signs of a slot's state, the button and the picture, and records a failure if
    // they disagree. The picture is compared with the question mark that both slots start with, so
    // a slot using another locked picture would fail here.
    bool unlocked(const char* slot) {
        const std::string path = std::string("Menu/") + slot;
        const bool pressable = Get<hf::Button>(path)->interactable;
        const std::string& sprite = Get<hf::Image>(path)->sprite;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns bool.
        EXPECT_EQ(pressable, sprite != "ui/question") << "half unlocked: " << slot;
        return pressable;
    }
    // The deck's one AudioSource is both the Speaker of CassetPlayer and the TapeSound of
    // TapePlaying, so a tape started through the first is what drives the IsTaping parameter of
    // the second.
    hf::AudioSource* speaker() { return Get<hf::AudioSource>("Deck"); }
    bool taping() { return Get<hf::Animator>("Deck")->GetBool("IsTaping"); }
};

TEST(CassetteTape, OnlyAKeyOfExactlyOneRemovesTheTapeAtTheStartAndUnlocksItsSlot) {
    struct Case {
        const char* what;
        // False leaves the key out of the store altogether, which differs from a stored 0; value
        // is then not used.
        bool stored;
        int value;
        bool collected;
    };
    const Case cases[] = {
        {"never collected", false, 0, false},
        {"collected", true, 1, true},
        {"a stored 2", true, 2, false},
        {"a stored 0", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A bare Stage and not a Room, since Room loads the scene in its constructor and the key
        // has to be in the store before the tape starts.
        Stage stage;  // the store as an earlier run left it, then the room starts
        if (c.stored) stage.store().SetInt("Tape1", c.value);
        stage.scenes["Room"] = json::parse(kRoom);
        stage.Reload("Room");
        stage.Frames(1);
        EXPECT_EQ(stage.Find("Tape1") == nullptr, c.collected);
        EXPECT_EQ(stage.Find("Tape1/Glow") == nullptr, c.collected) << "with everything on it";
        EXPECT_EQ(stage.Events("object_removed", "object", "Tape1").size(), c.collected ? 1u : 0u);
        if (c.collected) {
            // The tape goes in the very first frame, so a player never gets a frame in which to
            // collect it twice.
            EXPECT_EQ(stage.FramesOf("object_removed", "object", "Tape1"), std::vector<int>{1});
        }
        stage.Get<hf::Button>("Deck")->Click();
        stage.Frames(1);
        EXPECT_EQ(stage.Get<hf::Button>("Menu/Slot1")->interactable, c.collected);
        EXPECT_EQ(stage.Get<hf::Image>("Menu/Slot1")->sprite,
                  c.collected ? "ui/tape1" : "ui/question");
        // Slot2 looks for "Tape2", which none of the cases stores, so it must stay locked even
        // when Slot1 opens.
        EXPECT_FALSE(stage.Get<hf::Button>("Menu/Slot2")->interactable);
    }
}

TEST(CassetteTape, CollectingOnlyStoresTheKeyAndTheNextStartOfTheSceneRemovesTheTape) {
    Room room;
    // Runs the tape's two hooks in order: SAVEINT stores 1 under "Tape1", then SetActive(false)
    // hides the object.
    room.Press("Tape1");
    EXPECT_EQ(room.store().GetInt("Tape1"), 1);
    ASSERT_NE(room.Find("Tape1"), nullptr) << "hidden by the hook, still in the scene";
    EXPECT_FALSE(room.Find("Tape1")->activeSelf());
    // The menu had not been shown yet: its slots start now and find the key.
    room.OpenMenu();
    EXPECT_TRUE(room.unlocked("Slot1"));
    EXPECT_FALSE(room.unlocked("Slot2"));

    // The reload rebuilds the objects but keeps the store, so the tape would be back, active, if
    // the stored 1 did not remove it at its start.
    room.Reload("Room");
    room.Frames(1);
    EXPECT_EQ(room.Find("Tape1"), nullptr);
    room.OpenMenu();
    EXPECT_TRUE(room.unlocked("Slot1"));
}

TEST(CassetteTape, ASlotLooksAtItsKeyOnceWhenTheMenuFirstShows) {
    Room room;
    room.OpenMenu();
    ASSERT_FALSE(room.unlocked("Slot1"));
    room.CloseMenu();
    // Slot1 has already started and read the missing key, so this write comes too late for it.
    room.store().SetInt("Tape1", 1);  // collected while the menu exists
    room.OpenMenu();
    // Ten more frames with the menu open show that the slot does not poll the store either.
    room.Frames(10);
    EXPECT_FALSE(room.unlocked("Slot1")) << "locked until the scene starts again";
    room.Press("Menu/Slot1");
    EXPECT_FALSE(room.speaker()->isPlaying()) << "a locked slot cannot be pressed";
    room.CloseMenu();
    room.Reload("Room");
    room.Frames(1);
    room.OpenMenu();
    EXPECT_TRUE(room.unlocked("Slot1"));
}

TEST(CassetteTape, TheMenuFreezesThePlayerAndFreesThePointerUntilItCloses) {
    Room room;
    ASSERT_EQ(room.engine.input().lockMode(), hf::CursorLockMode::Locked);
    auto* capsule = room.Get<hf::CharacterCapsule>("Player");
    room.OpenMenu();
    EXPECT_TRUE(room.Find("Menu")->activeSelf());
    // These flags are static and shared by the whole process, so they outlive a scene; that is why
    // Room clears the pause before it loads.
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_FALSE(PlayerController::canMove);
    EXPECT_FALSE(PlayerAttack::CanAttack);
    EXPECT_FALSE(capsule->enabled);
    EXPECT_EQ(room.engine.input().lockMode(), hf::CursorLockMode::None);
    EXPECT_TRUE(room.engine.input().cursorVisible());
    EXPECT_EQ(room.engine.time().timeScale, 1) << "game time runs on behind the menu";

    room.Frames(5);
    room.CloseMenu();
    EXPECT_FALSE(room.Find("Menu")->activeSelf());
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(PlayerController::canMove);
    EXPECT_TRUE(capsule->enabled);
    EXPECT_EQ(PlayerController::gravity, 20);
    EXPECT_EQ(room.engine.input().lockMode(), hf::CursorLockMode::Locked);
    EXPECT_FALSE(room.engine.input().cursorVisible());
    // Locked and hidden by the player controller, freed and shown by the menu, then locked and
    // hidden again; each change is a line of its own.
    std::vector<std::pair<std::string, bool>> pointer;
    for (const json& l : room.Events("pointer")) pointer.emplace_back(l["lock"], l["visible"]);
    // Each entry is the lock mode and visibility after one change, so the list also fixes the
    // order within a step: the lock changes first, the visibility second. Opening the menu, for
    // example, goes from Locked and hidden to None and still hidden, then to None and visible.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Locked", true}, {"Locked", false}, {"None", false},
        {"None", true},   {"Locked", true},  {"Locked", false}};
    EXPECT_EQ(pointer, expected);
}

TEST(CassetteTape, ASlotPlaysItsTapeFromTheStartReplacingTheOneThatPlays) {
    Room room;
    // Both keys go in before the menu first shows; afterwards the slots would stay locked and the
    // presses would do nothing.
    room.store().SetInt("Tape1", 1);
    room.store().SetInt("Tape2", 1);
    room.OpenMenu();
    room.Press("Menu/Slot1");
    // Sixty frames are about one second of a three-second clip, so Song1 is still playing when the
    // next press replaces it.
    room.Frames(60);
    EXPECT_EQ(room.speaker()->clip, "Song1");
    EXPECT_GT(room.speaker()->time(), 0.9f);
    room.Press("Menu/Slot2");
    // Checked without running a frame: the clip, the playing state and the time all change within
    // the click.
    EXPECT_EQ(room.speaker()->clip, "Song2");
    EXPECT_TRUE(room.speaker()->isPlaying());
    EXPECT_EQ(room.speaker()->time(), 0);
    room.Frames(30);
    room.Press("Menu/Slot2");
    EXPECT_EQ(room.speaker()->time(), 0) << "the same tape again starts over";
    // Three presses leave a single stop line in the trace, so starting over does not always log a
    // stop.
    EXPECT_EQ(room.FramesOf("sound_stop", "object", "Deck").size(), 1u);
}

TEST(CassetteTape, TheDeckAnimatesWhileItsSoundPlaysAndStopsWhenATapeEndsByItself) {
    Room room;
    EXPECT_FALSE(room.taping());
    // Called directly because no slot offers this clip. It lasts 0.5 seconds, which is 30 frames
    // at 60 a second.
    room.Get<CassetPlayer>("Deck")->Play("Short");
    const int started = static_cast<int>(room.frame());
    room.Frames(1);
    EXPECT_TRUE(room.taping());
    // With the frame above this makes 41, enough to pass both the end of the sound at started + 30
    // and the deck's reaction one frame later.
    room.Frames(40);
    const std::vector<int> ended = room.FramesOf("sound_end", "object", "Deck");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], started + 30);
    // The deck reads the sound in its frame, before the sound clocks run in the same frame.
    const auto taping = room.Events("anim_param", "name", "IsTaping");
    // Two lines over 41 frames: the parameter is logged when it turns on and when it turns off,
    // not in the frames between. With the sound started in frame 1, that is frame 2 and frame 32.
    ASSERT_EQ(taping.size(), 2u);
    EXPECT_EQ(taping[0]["frame"], started + 1);
    EXPECT_EQ(taping[0]["value"], true);
    EXPECT_EQ(taping[1]["frame"], ended[0] + 1);
    EXPECT_EQ(taping[1]["value"], false);
}

TEST(CassetteTape, MissingPiecesAreReportedOnceAndLeaveTheRestWorking) {
    struct Case {
        const char* what;
        const char* object;  // a root object of the room
        // An index into the object's components array in kRoom, counted from 0: on the deck, 2 is
        // TapePlaying and 3 is CassetPlayer; on the tape, 1 is Casset. Inserting a component ahead
        // of these shifts the numbers.
        int component;       // its component that loses the field
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        {"a player without its speaker", "Deck", 3, "Speaker",
         "Room.json: object \"Deck\", component CassetPlayer, field \"Speaker\": left empty: "
         "tapes are not played"},
        {"a player without its menu", "Deck", 3, "MenuCanvas",
         "Room.json: object \"Deck\", component CassetPlayer, field \"MenuCanvas\": left empty: "
         "the tape menu cannot be shown"},
        {"a deck without its sound", "Deck", 2, "TapeSound",
         "Room.json: object \"Deck\", component TapePlaying, field \"TapeSound\": left empty: the "
         "deck does not animate"},
        {"a deck without its animator", "Deck", 2, "TapeAnimator",
         "Room.json: object \"Deck\", component TapePlaying, field \"TapeAnimator\": left empty: "
         "the deck does not animate"},
        {"a tape without its key", "Tape1", 1, "MusicName",
         "Room.json: object \"Tape1\", component Casset, field \"MusicName\": left empty: the tape "
         "stays in the level every time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json room = json::parse(kRoom);
        // Walks the root objects only, so a case cannot name something nested, such as a menu
        // slot.
        for (json& o : room["objects"])
            if (o["name"] == c.object) o["components"][c.component].erase(c.field);
        Room stage(room);
        // Everything a visit does, twice.
        auto* player = stage.Get<CassetPlayer>("Deck");
        // The second round is what proves "once": a component that reported at each use would add
        // a second line.
        for (int i = 0; i < 2; ++i) {
            player->PauseAndShowMouse();
            // The pause must work in all the cases, including the one where there is no menu to
            // show.
            EXPECT_TRUE(PlayerController::isPause);
            stage.Frames(2);
            player->Play("Song1");
            stage.Frames(2);
            player->UnPauseAndHideMenu();
            EXPECT_FALSE(PlayerController::isPause);
            stage.Frames(2);
        }
        // Compares the whole list, so a missing message, a repeated one and an unrelated one all
        // fail.
        EXPECT_EQ(stage.Reported(), Lines{c.message});
    }
}

TEST(CassetteTape, ASlotWithoutItsButtonOrPictureUnlocksWhatItHas) {
    json room = json::parse(kRoom);
    // Object 5 is the menu and its child 0 is Slot1. The reference matters: the erasures below
    // must change the room that is loaded.
    json& slot = room["objects"][5]["children"][0]["components"];
    // The higher index goes first; erasing the button at 0 would move the picture down to 0 and
    // CheckMusicAvailable to 1.
    slot.erase(1);  // the picture
    slot.erase(0);  // the button
    Room stage(room);
    // Still in time although the room is already running, because the hidden menu's slots have not
    // started.
    stage.store().SetInt("Tape1", 1);
    stage.OpenMenu();
    auto* check = stage.Get<CheckMusicAvailable>("Menu/Slot1");
    // A further call by hand after the slot's start must not repeat either report.
    check->Available();
    EXPECT_EQ(stage.Reported(),
              (Lines{"Room.json: object \"Menu/Slot1\", component CheckMusicAvailable: no Button "
                     "on this object: the slot cannot be pressed",
                     "Room.json: object \"Menu/Slot1\", component CheckMusicAvailable: no Image on "
                     "this object: the slot keeps its look"}));
}

TEST(CassetteTape, SaveintWithoutAKeyStoresNothingAndIsReportedOnce) {
    Room room;
    auto* tape = room.Get<Casset>("Tape1");
    tape->SAVEINT("");
    tape->SAVEINT("");
    // Snapshot is reached through the concrete store type, and the cast is unchecked, so the
    // stage's store has to be a SettingsStore. An empty snapshot also rules out an entry stored
    // under the empty key.
    EXPECT_TRUE(static_cast<hf::SettingsStore&>(room.store()).Snapshot().empty());
    EXPECT_EQ(room.Reported(), Lines{"Casset on \"Tape1\": SAVEINT was bound without a tape key; "
                                     "nothing is stored"});
}

}  // namespace
