// The shipped game from the main menu to the credits, played by the hushfall executable from
// the walkthroughs in content/input on one store file shared across runs: what a player sees
// happen, read step by step from each run's trace and dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/SettingsStore.h"
#include "helpers/RunHushfall.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string kInput = std::string(HUSHFALL_CONTENT_DIR) + "/input/";

// One installation: a folder of its own holding the store, the navigation cache and the
// runs' traces and dumps.
class Installation : public hf::test::TempDir {
public:
    Installation() : TempDir("hf-flow") {}
    const fs::path& dir() const { return path(); }
};

using hf::test::ReadFile;

// What one run left behind.
struct Played {
    int exitCode = -1;
    std::vector<json> lines;  // the trace
    json dump;

    // The lines of `event` whose `key` holds `value` (every line of the event without a key).
    std::vector<json> Lines(const std::string& event, const std::string& key = "",
                            const json& value = {}) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (l["event"] == event && (key.empty() || (l.contains(key) && l[key] == value)))
                out.push_back(l);
        return out;
    }
    // Where the first such line is in the trace, or -1.
    long Index(const std::string& event, const std::string& key = "",
               const json& value = {}) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i]["event"] == event &&
                (key.empty() || (lines[i].contains(key) && lines[i][key] == value)))
                return static_cast<long>(i);
        return -1;
    }
    // The frame of the first such line, or -1.
    long First(const std::string& event, const std::string& key = "",
               const json& value = {}) const {
        const auto found = Lines(event, key, value);
        return found.empty() ? -1 : found.front()["frame"].get<long>();
    }
    // The frames of every such line.
    std::vector<long> Frames(const std::string& event, const std::string& key = "",
                             const json& value = {}) const {
        std::vector<long> out;
        for (const json& l : Lines(event, key, value)) out.push_back(l["frame"].get<long>());
        return out;
    }
    // The keys written in `frame`, in order.
    std::vector<std::string> WritesIn(long frame) const {
        std::vector<std::string> out;
        for (const json& l : Lines("store_write"))
            if (l["frame"] == frame) out.push_back(l["key"]);
        return out;
    }
    // The first store_write of `key` at or after `from`; null when there is none.
    json WriteOf(const std::string& key, long from = 0) const {
        for (const json& l : Lines("store_write", "key", key))
            if (l["frame"].get<long>() >= from) return l;
        return nullptr;
    }
    // The first line of `event` on `object` at or after frame `from`, or -1.
    long FirstOn(const std::string& event, const std::string& object, long from) const {
        for (const json& l : Lines(event, "object", object))
            if (l["frame"].get<long>() >= from) return l["frame"].get<long>();
        return -1;
    }
    // The store as the dump shows it: key to value.
    json Store() const {
        json out = json::object();
        for (const auto& [key, entry] : dump["store"].items()) out[key] = entry["value"];
        return out;
    }
};

// The shipped content with the Cabin example installed as the menu's game scene: the menu's
// whole flow (new game, death, resume, the exit and the credits) played over a small level whose
// every frame these tests pin. Returns the content folder.
std::string CabinAsTheGame(const Installation& at) {
    const fs::path content = at.dir() / "content";
    if (fs::exists(content)) return content.string();
    fs::copy(HUSHFALL_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::copy_file(content / "examples" / "Cabin.json", content / "scenes" / "Cabin.json");
    json menu = json::parse(ReadFile(content / "scenes" / "Menu.json"));
    for (json& o : menu["objects"]) {
        if (!o.contains("components")) continue;
        for (json& c : o["components"])
            if (c["type"] == "Menu_Player") c["GameScene"] = "Cabin";
    }
    std::ofstream(content / "scenes" / "Menu.json") << menu.dump(1);
    return content.string();
}

// Runs the executable headless from the menu, as a player's installation would, with no shell in
// between. HOME and the XDG folders point into the installation, so no run touches the real
// store or reads a navigation mesh that another run cached.
// `inputFile` names a walkthrough of content/input, or is a path of its own.
Played Play(const Installation& at, const std::string& name, int frames,
            const std::string& inputFile = "", const std::string& content = "") {
    std::vector<std::string> args{"--headless",
                                  "--scene",
                                  "Menu",
                                  "--frames",
                                  std::to_string(frames),
                                  "--store",
                                  at.File("settings.db"),
                                  "--trace",
                                  at.File(name + ".jsonl"),
                                  "--dump",
                                  at.File(name + ".json")};
    if (!content.empty()) {
        args.push_back("--content");
        args.push_back(content);
    }
    if (!inputFile.empty()) {
        args.push_back("--input");
        args.push_back(inputFile.front() == '/' ? inputFile : kInput + inputFile);
    }
    const hf::test::RunResult run = hf::test::RunHushfall(at.dir(), args);
    Played r;
    r.exitCode = run.exitCode;
    EXPECT_EQ(r.exitCode, 0) << run.err;
    std::istringstream trace(ReadFile(at.File(name + ".jsonl")));
    for (std::string line; std::getline(trace, line);) r.lines.push_back(json::parse(line));
    r.dump = json::parse(ReadFile(at.File(name + ".json")), nullptr, false);
    return r;
}

constexpr int kPlaythroughFrames = 2605;

// The scenes a run went through, in order.
std::vector<std::string> Scenes(const Played& r) {
    std::vector<std::string> out;
    for (const json& l : r.Lines("scene_loaded")) out.push_back(l["scene"]);
    return out;
}

// The frame in which each scene of a run was loaded, in order.
std::vector<long> SceneFrames(const Played& r) {
    return r.Frames("scene_loaded");
}

TEST(GameFlow, AFreshInstallationPlaysFromTheMenuThroughDeathAndResumeToTheCreditsAndBack) {
    Installation home;
    const Played r = Play(home, "playthrough", kPlaythroughFrames, "Menu-playthrough.json",
                          CabinAsTheGame(home));
    ASSERT_EQ(r.exitCode, 0);

    // One run carries the game through every scene change.
    ASSERT_EQ(Scenes(r), (std::vector<std::string>{"Menu", "Cabin", "GameOver", "Menu", "Cabin",
                                                   "Credits", "Menu"}));
    const std::vector<long> at = SceneFrames(r);
    const long cabin = at[1], gameOver = at[2], menu2 = at[3], resumed = at[4], credits = at[5],
               menu3 = at[6];
    EXPECT_TRUE(r.Lines("content").empty()) << r.Lines("content").front().dump();
    EXPECT_TRUE(r.Lines("log").empty()) << r.Lines("log").front().dump();

    // The menu of a fresh installation: first-run set-up, no resume button.
    EXPECT_EQ(r.WritesIn(1), (std::vector<std::string>{"Quality", "AudioListener", "First Time"}));
    EXPECT_EQ(r.WriteOf("Quality")["value"], 3) << "nothing stored: High";
    EXPECT_EQ(r.WriteOf("AudioListener")["value"], 1.0);
    EXPECT_EQ(r.FirstOn("object_activated", "Canvas/Main/Resume", 0), menu2 + 1)
        << "the resume button first shows in the menu after the death";

    // New game: the Cabin follows the 2 s fade, and the progress is erased as it loads, before
    // anything of it runs, the settings kept as they are.
    const long newGame = r.First("hook", "object", "Canvas/Main/NewGame");
    EXPECT_EQ(newGame, 60);
    EXPECT_EQ(cabin, newGame + 120);
    EXPECT_EQ(r.Frames("store_erase_all"), (std::vector<long>{cabin}));
    EXPECT_LT(r.Index("store_erase_all"), r.Index("scene_loaded", "scene", "Cabin"));
    EXPECT_TRUE(r.WritesIn(newGame).empty());
    EXPECT_TRUE(r.WritesIn(cabin).empty());

    // The Cabin records itself as it starts, and the start checkpoint places the player.
    EXPECT_EQ(r.WriteOf("SavedScene")["value"], "Cabin");
    EXPECT_EQ(r.WriteOf("SavedScene")["frame"], cabin + 1);
    EXPECT_EQ(r.WriteOf("CanResume")["frame"], cabin + 1);
    const auto placed = r.Lines("checkpoint");
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]["frame"], cabin + 1);
    EXPECT_EQ(placed[0]["number"], 0);

    // Walking up to the gate: the checkpoint is reached, the button pressed (its actions and its
    // flag half a second later), the coins found.
    const long reached = r.WriteOf("Posision")["frame"];
    EXPECT_EQ(r.WriteOf("Posision")["value"], 1);
    const long pressed = r.FirstOn("anim_play", "GateButton", cabin + 1);
    EXPECT_EQ(r.Lines("anim_play", "state", "Pressed").front()["frame"], pressed);
    EXPECT_GT(pressed, reached);
    EXPECT_EQ(r.First("hook", "hook", "OnButtonPressed"), pressed + 30);
    EXPECT_EQ(r.WriteOf("GateButton")["frame"], pressed + 30);
    EXPECT_EQ(r.WriteOf("GateButton")["value"], 1);
    EXPECT_GT(r.First("sky"), pressed) << "opening the gate brings the night on";
    const json coins = r.WriteOf("Coins", cabin + 2);
    EXPECT_EQ(coins["value"], 2000);
    EXPECT_GT(coins["frame"].get<long>(), pressed);
    EXPECT_EQ(r.WriteOf("CoinStash")["frame"], coins["frame"]);

    // The farmer sees the player in the barn, the chase music starts, and his third grab kills:
    // the death cutscene plays at once, "GameOver" follows 4 s later.
    const long seen = r.First("sight", "seen", true);
    EXPECT_GT(seen, coins["frame"].get<long>());
    const long chaseMusic = r.First("sound_play", "object", "Music/Chase");
    EXPECT_GT(chaseMusic, seen);
    const long death = r.First("player_death");
    EXPECT_GT(death, chaseMusic);
    // A strike takes a third of the player's health: the third, as the player backs away, kills.
    const std::vector<long> strikes = r.Frames("trigger_enter", "trigger", "Farmer/Hands");
    ASSERT_EQ(strikes.size(), 3u);
    EXPECT_EQ(strikes.back(), death);
    std::vector<json> health;
    for (const json& l : r.Lines("widget", "object", "HUD/Meter/Panel/Numbers"))
        if (l["frame"].get<long>() < death) health.push_back(l["value"]);
    EXPECT_EQ(health, (std::vector<json>{"50/50", "33/50", "16/50"}));
    EXPECT_EQ(r.Frames("timeline_play", "object", "DeathCutscene"), (std::vector<long>{death}));
    EXPECT_EQ(r.First("anim_param", "object", "HUD/Fade"), death + 120);
    EXPECT_EQ(gameOver, death + 240);
    EXPECT_EQ(r.Lines("player_death").size(), 1u);

    // GameOver returns to the menu by itself after its six seconds; the menu offers Resume.
    EXPECT_EQ(menu2, gameOver + 360);
    EXPECT_TRUE(r.Lines("hook", "object", "GameOver/Continue").empty());

    // Resume: the saved scene at the last checkpoint, the gate as the button left it, the coins.
    const long resume = r.First("hook", "object", "Canvas/Main/Resume");
    EXPECT_GT(resume, menu2);
    EXPECT_EQ(resumed, resume + 120);
    EXPECT_EQ(placed[1]["frame"], resumed + 1);
    EXPECT_EQ(placed[1]["number"], 1);
    EXPECT_EQ(placed[1]["object"], "Checkpoint1");
    const auto replayed = r.Lines("hook", "hook", "OnSaveLoaded");
    std::vector<std::string> replayedBy;
    for (const json& l : replayed) {
        EXPECT_EQ(l["frame"], resumed + 1);
        replayedBy.push_back(l["object"]);
    }
    // The checkpoint area's replay has nothing bound (it only switches the area off), and a hook
    // with nothing bound leaves no line; the area stays silent after the resume instead.
    EXPECT_EQ(replayedBy, (std::vector<std::string>{"GateButton", "CoinStash"}));
    for (const json& l : r.Lines("hook", "object", "Checkpoint1Area"))
        EXPECT_LT(l["frame"].get<long>(), resumed) << l.dump();
    EXPECT_EQ(r.FirstOn("anim_play", "Gate", resumed + 1), resumed + 1);
    EXPECT_EQ(r.Lines("anim_play", "state", "Pressed").size(), 1u) << "the button is not pressed";
    for (const json& l : r.Lines("widget", "object", "HUD/Coins"))
        if (l["frame"].get<long>() > resumed) {
            EXPECT_EQ(l["value"], "2000");
        }
    EXPECT_EQ(r.FirstOn("widget", "HUD/Coins", resumed), resumed + 1);
    EXPECT_EQ(r.Lines("store_write", "key", "Coins").size(), 2u) << "0, then 2000, and kept";

    // The pause menu on the way: time stops and comes back with its resume button.
    const auto scales = r.Lines("time_scale");
    ASSERT_GE(scales.size(), 2u);
    EXPECT_EQ(scales[0]["value"], 0.0);
    EXPECT_EQ(scales[1]["value"], 1.0);
    EXPECT_EQ(scales[1]["frame"], r.First("hook", "object", "PauseMenu/Resume"));
    EXPECT_GT(scales[0]["frame"].get<long>(), resumed);

    // The exit plays the credits. Held from frame H, a key runs them five times as fast from
    // H + 1: 61 frames at normal speed, then the remaining 20 − 61/60 s in 228 frames.
    EXPECT_EQ(r.First("call", "call", "EndGame"), credits);
    const long held = r.First("input", "key", "Space");
    EXPECT_EQ(held, credits + 61);
    ASSERT_EQ(scales.size(), 4u);
    EXPECT_EQ(scales[2]["value"], 5.0);
    EXPECT_EQ(scales[2]["frame"], held);
    EXPECT_EQ(r.First("timeline_stopped", "object", "Roll"), held + 228);
    EXPECT_EQ(menu3, held + 228);
    EXPECT_EQ(scales[3]["value"], 1.0) << "the menu starts at normal speed, the key still held";
    EXPECT_EQ(scales[3]["frame"], menu3);
    EXPECT_EQ(r.Frames("object_activated", "object", "Canvas/Main/Resume"),
              (std::vector<long>{menu2 + 1, menu3 + 1}));

    // What the installation keeps for the next run.
    const json kept = r.Store();
    EXPECT_EQ(kept["SavedScene"], "Cabin");
    EXPECT_EQ(kept["CanResume"], 1);
    EXPECT_EQ(kept["Posision"], 1);
    EXPECT_EQ(kept["GateButton"], 1);
    EXPECT_EQ(kept["Coins"], 2000);
    EXPECT_EQ(kept["Quality"], 3);
    EXPECT_EQ(r.dump["scene"], "Menu");
    EXPECT_EQ(r.dump["engine"]["touchControlsInUse"], false) << "the menu has no player to steer";
    EXPECT_EQ(r.dump["engine"]["fog"]["enabled"], false) << "the Cabin's night stays in the Cabin";
    EXPECT_EQ(r.dump["engine"]["skyExposure"], 1.0);
}

TEST(GameFlow, ANewGameKeepsThePlayersSettingsAndTheGamePlaysAtTheChosenVolume) {
    Installation home;
    const std::string content = CabinAsTheGame(home);
    Play(home, "playthrough", kPlaythroughFrames, "Menu-playthrough.json", content);

    // A played installation: no first-run set-up, and Resume on show from the start.
    const Played r = Play(home, "new-game", 360, "Menu-new-game.json", content);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.WriteOf("First Time").is_null());
    EXPECT_EQ(r.First("object_activated", "object", "Canvas/Main/Resume"), 1);
    EXPECT_EQ(r.WriteOf("Quality")["value"], 1) << "Low chosen in the options";
    EXPECT_EQ(r.WriteOf("AudioListener")["value"], 0.4f);

    const long newGame = r.First("hook", "object", "Canvas/Main/NewGame");
    ASSERT_EQ(Scenes(r), (std::vector<std::string>{"Menu", "Cabin"}));
    const long cabin = SceneFrames(r)[1];
    EXPECT_EQ(cabin, newGame + 120);
    // The progress is there through the fade and erased as the Cabin loads.
    EXPECT_EQ(r.Frames("store_erase_all"), (std::vector<long>{cabin}));
    EXPECT_LT(r.Index("store_erase_all"), r.Index("scene_loaded", "scene", "Cabin"));
    EXPECT_TRUE(r.WritesIn(newGame).empty());
    EXPECT_TRUE(r.WritesIn(cabin).empty());

    // The Cabin starts from its beginning: the start checkpoint, the gate shut, no coins.
    const auto placed = r.Lines("checkpoint");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]["number"], 0);
    EXPECT_TRUE(r.Lines("hook", "hook", "OnSaveLoaded").empty());
    EXPECT_EQ(r.WriteOf("Coins", cabin)["value"], 0);
    // The Cabin's player mutes the sound as it is created and brings in the chosen volume 2 s
    // later.
    const auto volume = r.Lines("master_volume");
    ASSERT_GE(volume.size(), 2u);
    EXPECT_EQ(volume[volume.size() - 2]["value"], 0.0);
    EXPECT_EQ(volume[volume.size() - 2]["frame"], cabin);
    EXPECT_EQ(volume.back()["value"], 0.4f);
    EXPECT_EQ(volume.back()["frame"], cabin + 120);
    // Everything the playthrough stored is gone but the settings; the Cabin wrote its own keys.
    EXPECT_EQ(r.Store(), (json{{"AudioListener", 0.4f},
                               {"CanResume", 1},
                               {"Coins", 0},
                               {"First Time", 1},
                               {"Power", 45},
                               {"Quality", 1},
                               {"SavedScene", "Cabin"}}));

    // The next menu start: Low applied and the chosen volume with it, no first-run set-up, and
    // Resume on show, since the Cabin was entered after the new game.
    const Played next = Play(home, "next", 30, "", content);
    ASSERT_EQ(next.exitCode, 0);
    const auto quality = next.Lines("quality");
    ASSERT_EQ(quality.size(), 1u);
    EXPECT_EQ(quality[0]["name"], "Low");
    EXPECT_EQ(quality[0]["frame"], 1);
    EXPECT_TRUE(next.WritesIn(1).empty());
    EXPECT_EQ(next.Lines("widget", "object", "Canvas/Options/Volume").back()["value"], 0.4f);
    EXPECT_EQ(next.Lines("master_volume").back()["value"], 0.4f);
    EXPECT_EQ(next.First("object_activated", "object", "Canvas/Main/Resume"), 1);
    EXPECT_TRUE(next.Lines("content").empty());
}

// An installation whose saved scene is no longer shipped: Continue says so on the menu instead
// of leaving it black, and the progress stays for a later version that has the scene again.
TEST(GameFlow, ContinuingToASavedSceneThatIsGoneSaysSoAndKeepsTheProgress) {
    Installation home;
    {
        hf::SettingsStore store(home.File("settings.db"));
        store.SetInt("Quality", 3);
        store.SetFloat("AudioListener", 1);
        store.SetInt("First Time", 1);
        store.SetString("SavedScene", "Cellar");
        store.SetInt("CanResume", 1);
        store.SetInt("Coins", 500);
    }
    std::ofstream(home.File("continue.json")) << json{{"events",
                                                       {{{"frame", 10},
                                                         {"target", "Canvas/Main/Resume"},
                                                         {"component", "Button"},
                                                         {"call", "Click"}}}}};
    const Played r = Play(home, "continue", 60, home.File("continue.json"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(Scenes(r), (std::vector<std::string>{"Menu"}));
    for (const json& l : r.Lines("anim_param", "object", "Fade"))
        EXPECT_EQ(l["value"], 0) << "never faded: " << l.dump();
    const auto said = r.Lines("widget", "object", "Canvas/LoadMessage");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0]["frame"], 10);
    EXPECT_EQ(said[0]["value"], "The saved game could not be loaded.");
    ASSERT_EQ(r.Lines("log").size(), 1u);
    EXPECT_NE(r.Lines("log")[0].dump().find("Cellar.json: no such scene file"), std::string::npos);
    EXPECT_TRUE(r.Lines("store_erase_all").empty());
    EXPECT_EQ(r.Store()["Coins"], 500);
    EXPECT_EQ(r.Store()["SavedScene"], "Cellar");
}

// The controls panel of the shipped menu: a player sets the touch controls' comfort settings,
// and a new game keeps them.
TEST(GameFlow, TheTouchControlsComfortSettingsAreSetInTheMenuAndOutliveANewGame) {
    Installation home;
    const auto at = [](int frame, const char* target, const char* component, const char* call,
                       json arg = nullptr) {
        json e = {{"frame", frame}, {"target", target}, {"component", component}, {"call", call}};
        if (!arg.is_null()) e["arg"] = arg;
        return e;
    };
    std::ofstream(home.File("controls.json"))
        << json{{"events",
                 {at(10, "Canvas/Main/Options", "Button", "Click"),
                  at(20, "Canvas/Options/Controls", "Button", "Click"),
                  at(30, "Canvas/Controls/LeftHanded", "Dropdown", "SetValue", 1),
                  at(40, "Canvas/Controls/CameraShake", "Slider", "SetValue", 25),
                  at(50, "Canvas/Controls/Back", "Button", "Click"),
                  at(60, "Canvas/Options/Back", "Button", "Click"),
                  at(70, "Canvas/Main/NewGame", "Button", "Click")}}};
    const Played r = Play(home, "controls", 200, home.File("controls.json"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.Lines("content").empty()) << r.Lines("content").front().dump();
    EXPECT_EQ(r.FirstOn("object_activated", "Canvas/Controls", 0), 20);
    EXPECT_EQ(r.WriteOf("touch.leftHanded")["frame"], 30);
    EXPECT_EQ(r.WriteOf("touch.cameraShake", 31)["frame"], 40);
    EXPECT_EQ(Scenes(r), (std::vector<std::string>{"Menu", "Farmstead"}));
    const json kept = r.Store();
    EXPECT_EQ(kept["touch.saved"], 1);
    EXPECT_EQ(kept["touch.leftHanded"], 1);
    EXPECT_EQ(kept["touch.cameraShake"], 25);
    EXPECT_EQ(kept["touch.headBob"], 100);
}

// The shipped game as a first-time player plays it, from a fresh installation: the Farmstead's
// every scripted moment, in the frame it comes, read from one run's trace. The walkthrough waits
// on what happens (a strike, a hit, a scene) and walks and looks for set frames, so with the
// engine's fixed frame time each moment lands in one frame.
TEST(GameFlow, TheFarmsteadPlaysThroughFromAFreshInstallationToTheCreditsAndBack) {
    Installation home;
    const Played r = Play(home, "farmstead", 6900, "Farmstead-playthrough.json");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.Lines("content").empty()) << r.Lines("content").front().dump();
    EXPECT_TRUE(r.Lines("log").empty()) << r.Lines("log").front().dump();
    ASSERT_EQ(Scenes(r), (std::vector<std::string>{"Menu", "Farmstead", "GameOver", "Menu",
                                                   "Farmstead", "Credits", "Menu"}));
    EXPECT_EQ(SceneFrames(r), (std::vector<long>{0, 180, 4284, 4644, 4825, 6555, 6843}));

    struct Moment {
        const char* what;
        const char* event;
        const char* key;
        json value;
        long frame;
    };
    const Moment moments[] = {
        {"new game", "hook", "object", "Canvas/Main/NewGame", 60},
        {"the start checkpoint places the player", "checkpoint", "number", 0, 181},
        {"the yard guard strikes", "trigger_enter", "trigger", "Guard1Post/Guard1/Hands", 536},
        {"the first stick hit", "enemy_hit", "health", 45, 549},
        {"the second kills, and pays", "reward", "coins", 250, 586},
        {"the lantern falls in the barn", "hook", "object", "BarnScare", 1102},
        {"the honesty box sells the bandages", "hook", "hook", "IfSucces", 1334},
        {"the radio speaks in the kitchen", "timeline_play", "object", "Radio", 1910},
        {"the cellar key is taken", "store_write", "key", "CellarKey", 1962},
        {"the key put down in the lock unlocks the button", "hook", "object", "CellarLock", 2502},
        {"the button swings the cellar door open", "anim_play", "state", "Open", 2601},
        {"the second checkpoint", "store_write", "value", 2, 2801},
        {"the barn's power", "hook", "hook", "OnButtonPressed_ON", 3046},
        {"six seconds later the gate button lights", "hook", "object", "PowerTimer", 3406},
        {"a look across the field brings the second guard", "hook", "object", "Scarecrow", 3506},
        {"it sees the player", "ai_state", "object", "Guard2", 3507},
        {"its third strike kills", "player_death", "object", "PlayerLife", 4044},
        {"Resume", "hook", "object", "Canvas/Main/Resume", 4705},
        {"the resumed game places the player in the cellar", "checkpoint", "number", 2, 4826},
        {"the gate button", "hook", "object", "GateButton", 6056},
        {"the exit", "hook", "object", "Exit", 6315},
        {"a finger held on the screen hurries the credits", "time_scale", "value", 5.0, 6615},
        {"the roll ends", "timeline_stopped", "object", "Roll", 6843},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(r.First(m.event, m.key, m.value), m.frame);
    }
    EXPECT_EQ(r.WriteOf("Posision")["value"], 1);
    EXPECT_EQ(r.WriteOf("Posision")["frame"], 1883) << "the first checkpoint, in the farmhouse";
    EXPECT_EQ(r.FirstOn("hook", "Checkpoint1Area", 0), 1883);

    // A fair fight: the guard's strikes take a third of the health each, two stick hits fell it.
    std::vector<json> health;
    for (const json& l : r.Lines("widget", "object", "HUD/Meter/Panel/Numbers"))
        health.push_back(l["value"]);
    EXPECT_EQ(health,
              (std::vector<json>{"50/50", "33/50", "50/50", "33/50", "16/50", "0/50", "50/50"}));
    EXPECT_EQ(r.Frames("hook", "hook", "OnHit"), (std::vector<long>{549, 586}))
        << "each landed hit flashes and sounds";
    EXPECT_EQ(r.FirstOn("anim_play", "HitFlash", 549), 549);
    std::vector<json> coins;
    for (const json& l : r.Lines("store_write", "key", "Coins")) coins.push_back(l["value"]);
    EXPECT_EQ(coins, (std::vector<json>{0, 250, 0})) << "earned by the kill, spent on the bandages";

    // The radio's three lines, each shown as it is spoken.
    std::vector<json> said;
    for (const json& l : r.Lines("widget", "object", "Subtitles/Line")) said.push_back(l["value"]);
    ASSERT_EQ(said.size(), 6u);
    EXPECT_EQ(said[0],
              "Is anyone there? This is Marta, from the next farm. If you can hear me, keep out "
              "of the light.");
    EXPECT_EQ(said[2],
              "The gate runs on the barn's power. The switch is in the cellar, and the cellar "
              "key is in the house.");
    EXPECT_EQ(said[4], "They hear you run. Walk when they are near, and crouch in the tall grass.");

    // The resumed game replays what was done: the unlocked, open cellar, the fallen lantern, the
    // sold bandages, and switches the checkpoints and the field back on; the guard that was
    // killed and the key that went into the lock stay gone.
    std::vector<std::string> replayed;
    for (const json& l : r.Lines("hook"))
        if ((l["hook"] == "OnSaveLoaded" || l["hook"] == "SaveLoaded") && l["frame"] == 4826)
            replayed.push_back(l["object"]);
    EXPECT_EQ(replayed, (std::vector<std::string>{"Checkpoint1Area", "Checkpoint2Area", "CellarKey",
                                                  "CellarButton", "CellarLock", "BarnScare",
                                                  "HonestyBox", "FieldArea"}));
    EXPECT_EQ(r.FirstOn("object_removed", "Guard1Post", 4825), 4826);
    EXPECT_EQ(r.First("anim_play", "state", "Opened"), 4826);
    EXPECT_EQ(r.FirstOn("hook", "GateButton", 4825), 6056) << "pressed once, in the resumed game";
    EXPECT_EQ(r.Lines("hook", "hook", "OnButtonPressed_ON").size(), 2u)
        << "a switch keeps nothing: the power is thrown again";

    // Nothing of the farm's night follows the player into the menu.
    EXPECT_EQ(r.dump["scene"], "Menu");
    EXPECT_EQ(r.dump["engine"]["fog"]["enabled"], false);
    EXPECT_EQ(r.dump["engine"]["skyExposure"], 1.0);
    EXPECT_EQ(r.dump["engine"]["touchControlsInUse"], false);
    EXPECT_EQ(r.Store()["SavedScene"], "Farmstead");
}

}  // namespace
