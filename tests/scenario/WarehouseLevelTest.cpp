// The warehouse played as a player who quits and comes back: a first visit on a fresh store that
// uses every piece of the level, then a resumed game on the same store file that finds all of it
// replayed. Each visit is a run of the real hushfall runner in a process of its own, as a player
// starts the game twice, and the tests read the trace and the dump each run leaves. The guard's
// strike, which the walkthrough avoids, is checked on the level loaded in this process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Scripts/AI/AIController.h"
#include "Scripts/AI/Health.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "helpers/NavCache.h"
#include "helpers/RunHushfall.h"
#include "register.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// What one visit left behind.
struct Visit {
    std::vector<json> lines;
    json dump;

    // Lines of `event` whose `key` equals `value` (every line of the event without a key).
    std::vector<json> All(const std::string& event, const std::string& key = "",
                          const json& value = {}) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (l["event"] == event && (key.empty() || (l.contains(key) && l[key] == value)))
                out.push_back(l);
        return out;
    }
    std::vector<int> Frames(const std::string& event, const std::string& key,
                            const json& value) const {
        std::vector<int> out;
        for (const json& l : All(event, key, value)) out.push_back(l["frame"]);
        return out;
    }
    // Frames in which the hook `hook` of `object` fired.
    std::vector<int> HookFrames(const std::string& object, const std::string& hook) const {
        std::vector<int> out;
        for (const json& l : All("hook", "object", object))
            if (l["hook"] == hook) out.push_back(l["frame"]);
        return out;
    }
    // Where in the trace the first line that `match` accepts stands; -1 when none does.
    template <class F>
    int Index(F match) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (match(lines[i])) return static_cast<int>(i);
        return -1;
    }
    int HookIndex(const std::string& object, const std::string& hook) const {
        return Index([&](const json& l) {
            return l["event"] == "hook" && l["object"] == object && l["hook"] == hook;
        });
    }
    int StoreIndex(const std::string& key) const {
        return Index([&](const json& l) { return l["event"] == "store_write" && l["key"] == key; });
    }
    // The frame of the last E press at or before `frame`.
    int PressBefore(int frame) const {
        int found = -1;
        for (const json& l : All("input", "key", "E"))
            if (l["frame"] <= frame) found = l["frame"];
        return found;
    }
    // The values `object`'s widget showed in `field`, in order.
    std::vector<json> WidgetValues(const std::string& object, const std::string& field) const {
        std::vector<json> out;
        for (const json& l : All("widget", "object", object))
            if (l["field"] == field) out.push_back(l["value"]);
        return out;
    }
    const json* Object(const std::string& path) const {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    json Field(const std::string& path, const std::string& type, const std::string& field) const {
        if (const json* o = Object(path))
            for (const json& c : (*o)["components"])
                if (c["type"] == type) return c["fields"][field];
        return {};
    }
};

using hf::test::ReadFile;

// The two visits, run once per test process: both runs share one store file in a folder of
// their own, with HOME and the XDG folders pointed there too, so nothing touches the player's
// store or navigation cache.
class Warehouse : public ::testing::Test {
protected:
    static inline std::optional<Visit> first, resumed;
    static inline std::string failure;
    static inline fs::path dir;

    static void SetUpTestSuite() {
        std::string name = (fs::temp_directory_path() / "hf-warehouse-XXXXXX").string();
        if (!mkdtemp(name.data())) {
            failure = "cannot make a folder for the runs";
            return;
        }
        dir = name;
        first = Play("Warehouse-walk.json", 5000, "first");
        if (first) resumed = Play("Warehouse-resume.json", 640, "resumed");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void SetUp() override { ASSERT_TRUE(first && resumed) << failure; }

    static std::optional<Visit> Play(const std::string& input, int frames, const std::string& tag) {
        const std::string trace = (dir / (tag + ".jsonl")).string();
        const std::string dump = (dir / (tag + ".json")).string();
        std::vector<std::string> args{"--headless",
                                      "--scene",
                                      "Warehouse",
                                      "--seed",
                                      "1",
                                      "--frames",
                                      std::to_string(frames),
                                      "--input",
                                      std::string(HUSHFALL_CONTENT_DIR) + "/input/" + input,
                                      "--store",
                                      (dir / "settings.db").string(),
                                      "--trace",
                                      trace,
                                      "--dump",
                                      dump};
        const int status = Run(args);
        if (status != 0) {
            failure = input + ": the runner ended with " + std::to_string(status) + ": " +
                      ReadFile(dir / "stderr.txt");
            return std::nullopt;
        }
        Visit v;
        std::istringstream in(ReadFile(trace));
        for (std::string line; std::getline(in, line);) v.lines.push_back(json::parse(line));
        v.dump = json::parse(ReadFile(dump));
        return v;
    }

    // Runs the binary with no shell in between; its exit status, or -1.
    static int Run(const std::vector<std::string>& args) {
        return hf::test::RunHushfall(dir, args).exitCode;
    }
};

// ---- The first visit ----

TEST_F(Warehouse, EachInvokerFiresItsHookOnlyAfterItsOwnDelay) {
    struct Case {
        const char* object;
        const char* hook;
        int frames;  // from the E press to the hook, at 60 frames a second
    };
    const Case cases[] = {
        {"LightSwitch", "OnButtonPressed_ON", 60},  // DelayToInvoke 1 (whole seconds)
        {"Button_Door", "OnButtonPressed", 60},     // DelayToInvoke 1.0
        {"SafeButton", "OnButtonPressed", 30},      // DelayToInvoke 0.5
        {"Tape_Office", "OnButtonPressed", 1},      // no delay: the next frame
        {"Tape_Storeroom", "OnButtonPressed", 1},
        {"RedKey", "OnButtonPressed", 1},
        {"Safe/CoinBag", "OnButtonPressed", 1},
        {"TapePlayer/TapeDeckButton", "OnButtonPressed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const std::vector<int> fired = first->HookFrames(c.object, c.hook);
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0] - first->PressBefore(fired[0]), c.frames);
    }
    // The buy button is pressed twice: a refusal, and a sale once the coins cover the price.
    const std::vector<int> buys =
        first->HookFrames("Vendor_Storeroom/VendorBuyButton", "OnButtonPressed");
    ASSERT_EQ(buys.size(), 2u);
    for (int f : buys) EXPECT_EQ(f - first->PressBefore(f), 1);
    // The switch announces its scene state a second after the level starts, without any input.
    EXPECT_EQ(first->HookFrames("LightSwitch", "OnButtonPressed_OFF"), std::vector<int>{61});
    EXPECT_EQ(first->Frames("sound_play", "object", "LightSwitch").front(), 1);
}

TEST_F(Warehouse, EachFlagIsStoredOnceAtItsMoment) {
    struct Case {
        const char* key;
        const char* object;
        const char* hook;
        bool beforeHook;  // only a look trigger stores its flag before its hook runs
    };
    const Case cases[] = {
        {"Button_Door", "Button_Door", "OnButtonPressed", false},
        {"StoreroomArea", "StoreroomArea", "OnEnterTriggerArea", false},
        {"FaceInWindow", "FaceInWindow", "OnPlayerLookEnter", true},
        {"RedKey", "RedKey", "OnButtonPressed", false},
        {"CabinetLock", "CabinetLock", "OnEnterTriggerArea", false},
        {"SafeButton", "SafeButton", "OnButtonPressed", false},
        {"CoinBag", "Safe/CoinBag", "OnButtonPressed", false},
        {"TapeDeckButton", "TapePlayer/TapeDeckButton", "OnButtonPressed", false},
        // A refused sale still counts as a use of the buy button.
        {"VendorBuyButton", "Vendor_Storeroom/VendorBuyButton", "OnButtonPressed", false},
        // The vendor remembers only the sale, after handing the goods over.
        {"Vendor_Storeroom", "Vendor_Storeroom", "IfSucces", false},
        // A tape is stored by its hook's own SAVEINT, under the tape key.
        {"Tape_Office", "Tape_Office", "OnButtonPressed", false},
        {"Tape_Storeroom", "Tape_Storeroom", "OnButtonPressed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<json> writes = first->All("store_write", "key", c.key);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0]["value"], 1);
        EXPECT_EQ(writes[0]["frame"], first->HookFrames(c.object, c.hook).front());
        const int hook = first->HookIndex(c.object, c.hook);
        const int stored = first->StoreIndex(c.key);
        if (c.beforeHook)
            EXPECT_LT(stored, hook);
        else
            EXPECT_GT(stored, hook);
    }
}

TEST_F(Warehouse, TheSafesTimeLockTicksForSixSecondsThenOpensTheSafe) {
    const std::vector<int> started = first->HookFrames("SafeButton", "OnButtonPressed");
    ASSERT_EQ(started.size(), 1u);
    const int start = started[0];
    EXPECT_EQ(first->Frames("sound_play", "object", "SafeTimer/Tick"), std::vector<int>{start});
    const std::vector<json> speed = first->All("anim_param", "name", "speed");
    ASSERT_EQ(speed.size(), 1u);
    EXPECT_EQ(speed[0]["frame"], start);
    EXPECT_NEAR(speed[0]["value"].get<double>(), 1.0 / 6, 1e-6);
    // MaxTime 6: 360 frames.
    const int ring = start + 360;
    EXPECT_EQ(first->HookFrames("SafeTimer", "OnTimerFinish"), std::vector<int>{ring});
    EXPECT_EQ(first->Frames("sound_stop", "object", "SafeTimer/Tick"), std::vector<int>{ring});
    EXPECT_EQ(first->Frames("sound_play", "object", "SafeTimer/Ring"), std::vector<int>{ring});
    std::vector<std::pair<int, bool>> isOn;
    for (const json& l : first->All("anim_param", "name", "IsOn"))
        isOn.emplace_back(l["frame"], l["value"]);
    EXPECT_EQ(isOn, (std::vector<std::pair<int, bool>>{{start, true}, {ring, false}}));
    EXPECT_EQ(first->Frames("object_activated", "object", "Safe/CoinBag"), std::vector<int>{ring});
}

TEST_F(Warehouse, TheMusicTurnsToTheChaseWhileTheGuardChasesAndBackWhenItGivesUp) {
    std::vector<std::string> states;
    for (const json& l : first->All("ai_state", "object", "Guard")) states.push_back(l["state"]);
    // Seen in the doorway, it chases, loses the player, searches and walks back to its rounds.
    EXPECT_EQ(states, (std::vector<std::string>{"Patroling", "DoingSomething", "Patroling", "Seen",
                                                "ChasingPlayer", "LookingLastPlayerPosition",
                                                "Patroling"}));
    const int chase = first->Frames("ai_state", "state", "ChasingPlayer").front();
    const int gaveUp = first->Frames("ai_state", "state", "Patroling").back();
    EXPECT_EQ(first->Frames("sound_play", "object", "Music/Hall"),
              (std::vector<int>{1, gaveUp + 12}));
    EXPECT_EQ(first->Frames("sound_stop", "object", "Music/Hall"), std::vector<int>{chase + 1});
    // The manager hears of the chase in the next frame's callbacks, and ends the chase track
    // 0.2 seconds (12 frames) after the guard stopped chasing.
    EXPECT_EQ(first->Frames("sound_play", "object", "Music/Chase"), std::vector<int>{chase + 1});
    EXPECT_EQ(first->Frames("sound_stop", "object", "Music/Chase"), std::vector<int>{gaveUp + 12});
    EXPECT_EQ(first->dump["classValues"]["PlayerController"]["playerState"], "IDK");
}

TEST_F(Warehouse, TheGuardIsStruckDownForCoinsThatTheSafeAndTheVendorChange) {
    const std::vector<json> hits = first->All("enemy_hit", "object", "Guard");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]["health"], 45);
    EXPECT_EQ(hits[1]["health"], 0);
    const int kill = hits[1]["frame"];
    const std::vector<json> reward = first->All("reward", "object", "Guard");
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_EQ(reward[0]["frame"], kill);
    EXPECT_EQ(reward[0]["balance"], 250);
    // The body goes 5 seconds after the kill.
    EXPECT_EQ(first->Frames("object_removed", "object", "Guard"), std::vector<int>{kill + 300});

    // 250 from the guard, 2000 from the safe, 1500 for the batteries.
    std::vector<int> stored;
    for (const json& l : first->All("store_write", "key", "Coins")) stored.push_back(l["value"]);
    EXPECT_EQ(stored, (std::vector<int>{0, 250, 2250, 750}));
    EXPECT_EQ(first->WidgetValues("HUD/Coins", "text"), (std::vector<json>{"250", "2250", "750"}));
    EXPECT_EQ(first->dump["classValues"]["CoinManager"]["Coinbalance"], 750);

    // The first try at the vendor, with 250, is refused: the screen and a refusal line.
    const int refused = first->HookFrames("Vendor_Storeroom/VendorBuyButton", "OnButtonPressed")[0];
    EXPECT_EQ(first->Frames("anim_play", "state", "NotEnoughCoins"), std::vector<int>{refused});
    const std::vector<json> lines = first->All("sound_play", "object", "Vendor_Storeroom/Voice");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["frame"], refused);
    EXPECT_EQ(lines[0]["clip"].get<std::string>().rfind("nocoins", 0), 0u);
    // The sale hands over the batteries, thanks, hides its button and wakes the tape deck.
    const int sold = first->HookFrames("Vendor_Storeroom", "IfSucces").front();
    EXPECT_EQ(lines[1]["frame"], sold);
    EXPECT_EQ(lines[1]["clip"].get<std::string>().rfind("thanks", 0), 0u);
    EXPECT_EQ(first->Frames("object_activated", "object", "Vendor_Storeroom/Batteries"),
              std::vector<int>{sold});
    EXPECT_EQ(first->Frames("object_deactivated", "object", "Vendor_Storeroom/VendorBuyButton"),
              std::vector<int>{sold});
}

TEST_F(Warehouse, TheKeyIsCarriedToTheCabinetAndUsedUpInItsLock) {
    const int picked = first->HookFrames("RedKey", "OnButtonPressed").front();
    const int down = first->HookFrames("RedKey", "PickOutInvoker").front();
    ASSERT_GT(down, picked);
    // Put down with the interact key: the hands end that frame in "ExitHand".
    EXPECT_EQ(first->PressBefore(down), down);
    std::vector<std::string> hands;
    for (const json& l : first->All("anim_play", "object", "Player/CameraHolder/Camera/Hands"))
        if (l["frame"] == down) hands.push_back(l["state"]);
    EXPECT_EQ(hands, (std::vector<std::string>{"Player_Left_Idle", "ExitHand"}));
    // The key lands in the lock on the next physics step, which opens the cabinet and uses it up.
    const int used = first->HookFrames("CabinetLock", "OnEnterTriggerArea").front();
    EXPECT_EQ(used, down + 1);
    bool keyEntered = false;
    for (const json& l : first->All("trigger_enter", "trigger", "CabinetLock"))
        keyEntered |= l["other"] == "RedKey" && l["frame"] == used;
    EXPECT_TRUE(keyEntered);
    EXPECT_EQ(first->Frames("object_removed", "object", "RedKey"), std::vector<int>{used});
    std::vector<int> opened;
    for (const json& l : first->All("anim_play", "object", "Cabinet/CabinetDoor"))
        if (l["state"] == "Open") opened.push_back(l["frame"]);
    EXPECT_EQ(opened, std::vector<int>{used});
    // The tape behind the cabinet door could only be taken once the door had opened.
    EXPECT_GT(first->HookFrames("Tape_Storeroom", "OnButtonPressed").front(), used);
}

TEST_F(Warehouse, TheFaceInTheWindowScreamsWhenLookedAtAndIsGoneWhenLookedAway) {
    const int seen = first->HookFrames("FaceInWindow", "OnPlayerLookEnter").front();
    const int away = first->HookFrames("FaceInWindow", "OnPlayerLookExit").front();
    EXPECT_EQ(first->Frames("sound_play", "object", "Storeroom/Scream"), std::vector<int>{seen});
    EXPECT_EQ(first->Frames("object_deactivated", "object", "FaceInWindow"),
              std::vector<int>{away});
    // The entrance scares once on the way in; its exit hook whispers on the way out.
    const int entered = first->HookFrames("StoreroomArea", "OnEnterTriggerArea").front();
    EXPECT_EQ(first->Frames("sound_play", "object", "Storeroom/Shelf"), std::vector<int>{entered});
    EXPECT_EQ(first->Frames("sound_play", "object", "Storeroom/Whisper"),
              first->HookFrames("StoreroomArea", "OnExitTriggerArea"));
}

TEST_F(Warehouse, TheRadioSpeaksEverySevenSecondsAndTheJukeboxPlaysTheTrackItDrew) {
    // Time 7: the first line 420 frames after the radio started in frame 1, then every 420.
    const std::vector<int> lines = first->Frames("sound_oneshot", "object", "Radio");
    std::vector<int> expected;
    for (int f = 421; f <= 5000; f += 420) expected.push_back(f);
    EXPECT_EQ(lines, expected);
    const std::vector<json> log = first->All("log", "level", "info");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["frame"], 1);
    const std::string prefix = "Random Number: ";
    const std::string message = log[0]["message"];
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
    const std::string drawn = message.substr(prefix.size());
    const std::vector<json> played = first->All("sound_play", "object", "Jukebox");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]["clip"], "song" + drawn);
    EXPECT_TRUE(first->All("log", "level", "warning").empty());
    EXPECT_TRUE(first->All("content").empty()) << first->All("content").front().dump();
}

TEST_F(Warehouse, TheTapePlayerPlaysBothCollectedTapesWithItsMenuOpen) {
    const int opened = first->HookFrames("TapePlayer/TapeDeckButton", "OnButtonPressed").front();
    EXPECT_EQ(first->Frames("object_activated", "object", "TapeMenu"), std::vector<int>{opened});
    const int closed = first->Frames("object_deactivated", "object", "TapeMenu").front();
    // Both tapes were collected before the menu first showed: both slots unlock as it starts.
    for (const char* slot : {"TapeMenu/Slot_Office", "TapeMenu/Slot_Storeroom"}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(first->WidgetValues(slot, "interactable"), std::vector<json>{true});
    }
    EXPECT_EQ(first->WidgetValues("TapeMenu/Slot_Office", "sprite"),
              std::vector<json>{"ui/tape_office"});
    std::vector<std::string> tapes;
    for (const json& l : first->All("sound_play", "object", "TapePlayer")) {
        EXPECT_GT(l["frame"], opened);
        EXPECT_LT(l["frame"], closed);
        tapes.push_back(l["clip"]);
    }
    EXPECT_EQ(tapes, (std::vector<std::string>{"tape_office", "tape_storeroom"}));
    // The menu frees and shows the pointer, and locks and hides it again when it closes.
    std::vector<std::tuple<int, std::string, bool>> pointer;
    for (const json& l : first->All("pointer"))
        if (l["frame"] >= opened) pointer.emplace_back(l["frame"], l["lock"], l["visible"]);
    EXPECT_EQ(pointer,
              (std::vector<std::tuple<int, std::string, bool>>{{opened, "None", false},
                                                               {opened, "None", true},
                                                               {closed, "Locked", true},
                                                               {closed, "Locked", false}}));
    // The deck spins while the speaker plays and stops in the frame after the tape ends.
    const int ended = first->Frames("sound_end", "object", "TapePlayer").front();
    std::vector<std::pair<int, bool>> taping;
    for (const json& l : first->All("anim_param", "name", "IsTaping"))
        taping.emplace_back(l["frame"], l["value"]);
    EXPECT_EQ(taping, (std::vector<std::pair<int, bool>>{
                          {first->Frames("sound_play", "clip", "tape_office").front(), true},
                          {ended + 1, false}}));
}

TEST_F(Warehouse, RunningAcrossTheStoreroomEmptiesTheStaminaBarIntoItsCooldown) {
    // The bar as each frame leaves it (a running frame drains it, then refills it).
    std::vector<std::pair<int, double>> bar;
    for (const json& l : first->All("widget", "object", "HUD/Stamina")) {
        if (l["field"] != "value") continue;
        if (!bar.empty() && bar.back().first == l["frame"]) bar.pop_back();
        bar.emplace_back(l["frame"], l["value"]);
    }
    std::size_t low = 0;
    while (low < bar.size() && bar[low].second > 1) ++low;
    ASSERT_LT(low, bar.size()) << "the bar never came down to 1";
    // From a frame that leaves it at 1 or less, the bar only refills for 5 seconds, though the
    // run key is still held.
    const int cooldown = bar[low].first;
    EXPECT_GT(first->All("input", "key", "LeftShift").back()["frame"], cooldown);
    for (std::size_t i = low + 1; i < bar.size() && bar[i].first < cooldown + 300; ++i)
        EXPECT_GT(bar[i].second, bar[i - 1].second) << "frame " << bar[i].first;
    EXPECT_EQ(bar.back().second, 10) << "full again by the end";
}

// ---- The resumed game ----

// Every key the first visit stored, and how the resumed game shows that it read it back.
TEST_F(Warehouse, TheResumedGameReplaysEveryKeyTheFirstVisitStored) {
    struct Replay {
        const char* object;  // whose hook replays the key
        const char* hook;
        int frame;
    };
    const std::map<std::string, Replay> hooks = {
        {"Button_Door", {"Button_Door", "OnSaveLoaded", 1}},
        {"StoreroomArea", {"StoreroomArea", "OnSaveLoaded", 1}},
        {"FaceInWindow", {"FaceInWindow", "OnSaveLoaded", 1}},
        {"RedKey", {"RedKey", "OnSaveLoaded", 1}},
        {"CabinetLock", {"CabinetLock", "OnSaveLoaded", 1}},
        {"SafeButton", {"SafeButton", "OnSaveLoaded", 1}},
        {"TapeDeckButton", {"TapePlayer/TapeDeckButton", "OnSaveLoaded", 1}},
        {"Vendor_Storeroom", {"Vendor_Storeroom", "SaveLoaded", 1}},
        // The bag wakes only when the safe's replay shows it, and then hides itself.
        {"CoinBag", {"Safe/CoinBag", "OnSaveLoaded", 2}},
    };
    const std::set<std::string> tapes = {"Tape_Office", "Tape_Storeroom"};
    std::set<std::string> keys;
    for (const auto& [key, value] : first->dump["store"].items()) keys.insert(key);
    std::set<std::string> known = {"Coins", "Power", "VendorBuyButton"};
    for (const auto& [key, replay] : hooks) known.insert(key);
    known.insert(tapes.begin(), tapes.end());
    EXPECT_EQ(keys, known) << "a key the level stores needs its replay checked here";

    for (const auto& [key, r] : hooks) {
        SCOPED_TRACE(key);
        EXPECT_EQ(resumed->HookFrames(r.object, r.hook), std::vector<int>{r.frame});
    }
    // Collected tapes are gone before their first frame.
    for (const std::string& tape : tapes)
        EXPECT_EQ(resumed->Frames("object_removed", "object", tape), std::vector<int>{1}) << tape;
    // The sold vendor hides its buy button before the button starts, so that one replays
    // through the vendor.
    EXPECT_EQ(resumed->Frames("object_deactivated", "object", "Vendor_Storeroom/VendorBuyButton"),
              std::vector<int>{1});
    EXPECT_TRUE(resumed->HookFrames("Vendor_Storeroom/VendorBuyButton", "OnSaveLoaded").empty());
    // The balance and the stick's power come back from the store.
    EXPECT_EQ(resumed->WidgetValues("HUD/Coins", "text"), std::vector<json>{"750"});
    EXPECT_EQ(resumed->All("widget", "object", "HUD/Coins").front()["frame"], 1);
    EXPECT_EQ(resumed->dump["classValues"]["CoinManager"]["Coinbalance"], 750);
    EXPECT_EQ(resumed->Field("Player/CameraHolder/Camera/Hands", "PlayerAttack", "PlayerPower"),
              45);
}

TEST_F(Warehouse, TheResumedGameFiresNothingAgainAndStoresNothing) {
    // The used door button is looked at and pressed, and the player walks through the entrance.
    EXPECT_FALSE(resumed->All("input", "key", "E").empty());
    EXPECT_TRUE(resumed->Frames("sound_play", "object", "Button_Door").empty());
    EXPECT_FALSE(resumed->All("trigger_enter", "trigger", "StoreroomArea").empty());
    for (const char* hook : {"OnButtonPressed", "OnEnterTriggerArea", "OnExitTriggerArea",
                             "OnPlayerLookEnter", "IfSucces"})
        EXPECT_TRUE(resumed->All("hook", "hook", hook).empty()) << hook;
    // The switch keeps no state: it announces its scene state again.
    EXPECT_EQ(resumed->HookFrames("LightSwitch", "OnButtonPressed_OFF"), std::vector<int>{61});
    EXPECT_TRUE(resumed->All("store_write").empty());
    EXPECT_EQ(resumed->dump["store"], first->dump["store"]);
    EXPECT_TRUE(resumed->All("content").empty()) << resumed->All("content").front().dump();
}

TEST_F(Warehouse, TheResumedGameStartsTheUsedInvokersDisabledAndTheLevelAsItWasLeft) {
    struct Case {
        const char* path;
        const char* type;
        bool disabled;
    };
    const Case cases[] = {
        {"Button_Door", "InvokerButton", true},
        {"StoreroomArea", "InvokerTrigger", true},
        {"FaceInWindow", "InvokerPlayerLook", true},
        {"CabinetLock", "InvokerTrigger", true},
        {"SafeButton", "InvokerButton", true},
        // The deck stays usable: its replay switches it back on, and the sale's replay too.
        {"TapePlayer/TapeDeckButton", "InvokerButton", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resumed->Field(c.path, c.type, "DisableInvoker"), c.disabled) << c.path;
    // The door stands open, the face is gone, the shelf lies fallen, the cabinet and safe are open.
    EXPECT_EQ(resumed->Field("Door", "BoxCollider", "enabled"), false);
    EXPECT_EQ(resumed->Field("Door", "Animator", "currentState"), "Open");
    EXPECT_EQ((*resumed->Object("FaceInWindow"))["active"], false);
    EXPECT_EQ(resumed->Field("Storeroom/Shelf", "Animator", "currentState"), "Fallen");
    EXPECT_EQ(resumed->Field("Cabinet/CabinetDoor", "Animator", "currentState"), "Open");
    EXPECT_EQ(resumed->Field("Safe/SafeDoor", "Animator", "currentState"), "Open");
    EXPECT_EQ((*resumed->Object("Safe/CoinBag"))["active"], false);
    EXPECT_EQ((*resumed->Object("Vendor_Storeroom/Batteries"))["active"], true);
    for (const char* gone : {"Tape_Office", "Tape_Storeroom", "RedKey"})
        EXPECT_EQ(resumed->Object(gone), nullptr) << gone;
}

// ---- The guard's strike ----

// The guard stops to strike at AttackRange: within it, its hands' trigger volume must reach the
// player standing in front, or it would stand there striking the air.
TEST(WarehouseGuard, StrikesThePlayerItStopsInFrontOf) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    PlayerController::UnPause();  // whatever an earlier case in this process left
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
    engine.trace().KeepInMemory(true);
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("Warehouse", &error)) << error;
    hf::Scene& scene = *engine.scene();
    // In the storeroom, in the guard's way as it sets out on its rounds, facing it.
    hf::GameObject* player = scene.FindByPath("Player");
    player->transform().localPosition = {0, 1, 31};
    player->transform().localRotation = hf::EulerToQuat({0, 180, 0});
    const AIController* guard = scene.FindByPath("Guard")->GetComponent<AIController>();
    const Health* health = scene.FindByPath("PlayerHealth")->GetComponent<Health>();
    int frames = 0;
    while (guard->states != AIStates::Attacking && frames < 900) {
        engine.Frame(1.0f / 60);
        ++frames;
    }
    ASSERT_EQ(guard->states, AIStates::Attacking) << "the guard never came to strike";
    engine.RunFrames(5, 1.0f / 60);
    EXPECT_EQ(health->currentHealth, 40) << "one strike of 10 off the player's 50";
    bool flashed = false;
    for (const json& l : engine.trace().lines())
        flashed |= l["event"] == "anim_play" && l["state"] == "Red_Screen_Do";
    EXPECT_TRUE(flashed);
}

}  // namespace
