// The main menu: what its start applies and stores, the quality buttons and the volume slider,
// the fades that end in a scene load on an exact frame, scenes that are not there or fail to
// load, the new game's erase, the panels, quitting and the community pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "Scripts/Menu/CanResume.h"
#include "Scripts/Menu/Menu_Player.h"
#include "engine/anim/Animator.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Widgets.h"
#include "game/Menu/ProgressWorld.h"

namespace {

using hf::test::ProgressWorld;
using json = nlohmann::json;

// What the menu says when the scene a button leads to cannot be loaded.
constexpr const char* kNewGameFailed = "The game could not be started.";
constexpr const char* kResumeFailed = "The saved game could not be loaded.";
constexpr const char* kCreditsFailed = "The credits could not be played.";

// Builds a menu scene as JSON, loads it by name into an engine of the test's own and drives
// Menu_Player through button clicks, slider moves and direct calls. Click and Button produce the
// bindings that MenuScene assembles; Menu writes that scene together with the scenes it can lead
// to, lets a callback seed the store, loads the scene and runs one frame. Seeding has to precede
// that frame, because the start reads the stored settings in it. The tests then read the outcome
// from the store, the trace, the engine's volume and the name of the current scene.
json Click(const char* call) {
    return {{{"target", "Menu"}, {"component", "Menu_Player"}, {"call", call}}};
}

// A press goes through the scene's own OnClick binding, so a test that clicks also proves that the
// method can be called by name.
json Button(const char* name, const char* call, bool active = true) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "Button"}, {"OnClick", Click(call)}}}}};
}

// The menu as a designer sets it up: Menu_Player on an object that stays active, the fade, the
// main panel with its buttons and the options panel with the volume slider bound to SoundEdit.
json MenuScene(bool volumeBound = true, bool references = true, const char* gameScene = "Level1") {
    json menu = {{"type", "Menu_Player"}};
    if (references) {
        menu["GameScene"] = gameScene;
        menu["PlayerM"] = "Canvas/Main";
        menu["PlayerO"] = "Canvas/Options";
        menu["Volume"] = "Canvas/Options/Volume";
        menu["Fade"] = "Fade";
        menu["LoadMessage"] = "Canvas/LoadMessage";
    }
    json slider = {{"type", "Slider"}};
    if (volumeBound) slider["OnValueChanged"] = Click("SoundEdit");
    json fade = {{"type", "Animator"}};
    fade["parameters"] = json::array({{{"name", "Mod"}, {"type", "int"}}});

    json main = {{"name", "Main"}};
    main["children"] = {Button("NewGame", "startGame"),   Button("Resume", "ResumeGame", false),
                        Button("Credits", "Credit"),      Button("Exit", "ExitGame"),
                        Button("Options", "GoToOption"),  Button("Telegram", "Telegram"),
                        Button("Instagram", "Instagram"), Button("Discord", "Discord")};
    json volume = {{"name", "Volume"}};
    volume["components"] = json::array({slider});
    json options = {{"name", "Options"}, {"active", false}};
    options["children"] = {volume, Button("Low", "Low"), Button("Normal", "noraml"),
                           Button("High", "Hight"), Button("Back", "GoToMenu")};
    json message = {{"name", "LoadMessage"}};
    message["components"] = json::array({{{"type", "Text"}}});
    json canvas = {{"name", "Canvas"}};
    canvas["components"] = json::array({{{"type", "Canvas"}}});
    canvas["children"] = {main, options, message};

    json objects = json::array();
    objects.push_back({{"name", "Menu"}, {"components", json::array({menu})}});
    objects.push_back({{"name", "Fade"}, {"components", json::array({fade})}});
    objects.push_back(canvas);
    return {{"objects", objects}};
}

struct Menu : ProgressWorld {
    explicit Menu(std::function<void(hf::Store&)> stored = {}, json scene = MenuScene()) {
        Write("Menu", scene);
        Write("Level1", {{"objects", json::array()}});
        Write("Cellar", {{"objects", json::array()}});
        Write("Attic", {{"objects", json::array()}});
        if (stored) stored(store());
        Load("Menu");
        Frames(1);
    }
    Menu_Player* menu() const { return Find<Menu_Player>("Menu"); }
    hf::Slider* volume() const { return Find<hf::Slider>("Canvas/Options/Volume"); }
    const std::string& message() const { return Find<hf::Text>("Canvas/LoadMessage")->text; }
    int mod() const { return Find<hf::Animator>("Fade")->GetInt("Mod"); }
    int quality() const { return hf::RenderSettings::Of(*engine).qualityLevel; }
    void Press(const std::string& path) const { Find<hf::Button>("Canvas/" + path)->Click(); }
    // The keys written once the menu ran, in order (the test's own writes come before).
    std::vector<std::string> KeysWritten() const {
        std::vector<std::string> keys;
        for (const json& l : Lines("store_write"))
            if (l["frame"] > 0) keys.push_back(l["key"]);
        return keys;
    }
};

TEST(Menu_Player, TheStartAppliesTheStoredSettingsAndVolumeAndTheFirstRunSetsFullVolume) {
    using Keys = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(hf::Store&)> stored;
        bool volumeBound;
        int quality;
        float volume;        // the slider
        float masterVolume;  // the engine; it was 0.25 before the menu started
        Keys written;
    };
    const auto returning = [](int quality, float volume) {
        return [=](hf::Store& s) {
            s.SetInt("Quality", quality);
            s.SetFloat("AudioListener", volume);
            s.SetInt("First Time", 1);
        };
    };
    const Case cases[] = {
        {"a fresh installation", {}, true, 2, 1, 1, Keys{"Quality", "AudioListener", "First Time"}},
        {"a returning player on Low", returning(1, 0.4f), true, 0, 0.4f, 0.4f, Keys{}},
        {"a returning player on Normal", returning(2, 0.7f), true, 1, 0.7f, 0.7f, Keys{}},
        // The slider already shows 0, so setting it fires no change: the start applies it.
        {"a returning player muted on High", returning(3, 0), true, 2, 0, 0, Keys{}},
        {"a returning player muted, slider not bound", returning(3, 0), false, 2, 0, 0, Keys{}},
        {"a slider not bound to SoundEdit still leaves the stored volume applied",
         {},
         false,
         2,
         1,
         1,
         Keys{"Quality", "AudioListener", "First Time"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m(
            [&](hf::Store& s) {
                hf::Engine::Current().SetMasterVolume(0.25f);
                if (c.stored) c.stored(s);
            },
            MenuScene(c.volumeBound));
        EXPECT_EQ(m.quality(), c.quality);
        EXPECT_FLOAT_EQ(m.volume()->value, c.volume);
        EXPECT_FLOAT_EQ(m.engine->masterVolume(), c.masterVolume);
        EXPECT_EQ(m.KeysWritten(), c.written);
        EXPECT_EQ(m.store().GetInt("First Time"), 1);
        EXPECT_EQ(m.mod(), 0);
    }
}

TEST(Menu_Player, QualityButtonsSetTheLevelAndStoreItPlusOne) {
    struct Case {
        const char* button;
        int level;
    };
    for (const Case& c : {Case{"Low", 0}, Case{"Normal", 1}, Case{"High", 2}}) {
        SCOPED_TRACE(c.button);
        // A stored 2 starts the menu at level 1, so Low and High each have to move it.
        Menu m([](hf::Store& s) { s.SetInt("Quality", 2); });
        m.Press("Main/Options");
        m.Press("Options/" + std::string(c.button));
        EXPECT_EQ(m.quality(), c.level);
        // Stored values run from 1 to 3 and so never equal the 0 that GetInt gives for an absent
        // key, for which the start picks level 2.
        EXPECT_EQ(m.store().GetInt("Quality"), c.level + 1);
    }
}

TEST(Menu_Player, MovingTheVolumeSliderSetsTheMasterVolumeAndStoresIt) {
    Menu m;
    // The first run left the slider at 1, so 0.3 is a real change and fires OnValueChanged;
    // setting the value it already holds would not.
    m.volume()->SetValue(0.3f);
    EXPECT_FLOAT_EQ(m.engine->masterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(m.store().GetFloat("AudioListener"), 0.3f);
}

// Each fade sets "Mod" to 1 at the press, between two frames P and P + 1, and loads its scene at
// the end of frame P + 120: 2 s of game time at 60 frames a second, each frame a hair over
// 1/60 s. Frames at time scale 0 add nothing to the wait.
TEST(Menu_Player, EveryFadeLoadsItsSceneTwoSecondsOfGameTimeAfterThePress) {
    // `duringWait` runs 60 frames after the press, about halfway through the wait, and
    // `heldFrames` are then spent at time scale 0.
    struct Case {
        const char* what;
        const char* button;
        const char* loads;
        int heldFrames;
        std::function<void(Menu&)> duringWait;
    };
    const Case cases[] = {
        {"new game", "Main/NewGame", "Level1", 0, {}},
        {"credits", "Main/Credits", "Credits", 0, {}},
        {"resume reads the saved scene when the fade is over", "Main/Resume", "Attic", 0,
         [](Menu& m) { m.store().SetString("SavedScene", "Attic"); }},
        {"time scale 0 holds the wait", "Main/NewGame", "Level1", 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m([](hf::Store& s) {
            s.SetString("SavedScene", "Cellar");
            s.SetInt("CanResume", 1);
        });
        m.Object("Canvas/Main/Resume")->SetActive(true);  // as CanResume shows it
        m.Frames(5);
        // One frame from the constructor and five here make this 6, so an unheld fade loads in
        // frame 126. With 30 held frames it is 6 + 60 + 30 + 60 = 156.
        const std::uint64_t pressed = m.frame();
        m.Press(c.button);
        EXPECT_EQ(m.mod(), 1);
        m.Frames(60);
        if (c.duringWait) c.duringWait(m);
        if (c.heldFrames) {
            m.engine->SetTimeScale(0);
            m.Frames(c.heldFrames);
            m.engine->SetTimeScale(1);
        }
        // Gives the engine's frame number, not a count from here, so the frames already run are
        // included. It is 0 if the menu never leaves, which fails the comparison.
        const std::uint64_t loaded = m.FramesUntilSceneLeaves("Menu");
        EXPECT_EQ(loaded, pressed + 120 + c.heldFrames);
        EXPECT_EQ(m.scene().name(), c.loads);
    }
}

// Progress is every key but the player's settings: the quality, the volume with its first-run
// mark, the chosen resolution and the input layer's own keys. It stays whole through the 2 s
// fade and is erased as the first scene loads, at the end of frame P + 120, before any of that
// scene's objects is created or started: the level starts on a fresh store, as its own
// CanResume shows.
TEST(Menu_Player, ANewGameErasesTheProgressAsItsFirstSceneLoadsAndKeepsThePlayersSettings) {
    Menu m([](hf::Store& s) {
        s.SetInt("Quality", 1);
        s.SetFloat("AudioListener", 0.2f);
        s.SetInt("First Time", 1);
        s.SetInt("ResolutionWidth", 1920);
        s.SetInt("ResolutionHeight", 1080);
        s.SetInt("touch.saved", 1);
        s.SetInt("touch.leftHanded", 1);
        s.SetFloat("touch.opacity", 0.7f);
        s.SetFloat("window.dpScale", 2);
        s.SetString("SavedScene", "Cellar");
        s.SetInt("CanResume", 1);
        s.SetInt("Posision", 3);
        s.SetInt("Coins", 4000);
        s.SetInt("Power", 60);
        s.SetInt("Health", 90);
        s.SetInt("Button_Door1", 1);
        s.SetInt("Tape1", 1);
        s.SetInt("touchy", 1);  // a scene object's flag, not a key of the input layer
    });
    m.Write("Level1",
            {{"objects",
              {{{"name", "Resume"}, {"active", false}},
               {{"name", "Resumer"},
                {"components", {{{"type", "CanResume"}, {"ResumeButton", "Resume"}}}}}}}});
    EXPECT_FLOAT_EQ(m.engine->masterVolume(), 0.2f);
    const json stored = m.engine->Dump()["store"];
    const std::uint64_t pressed = m.frame();
    m.menu()->startGame();
    EXPECT_EQ(m.menu()->QualityKeeper, 1);
    m.Frames(119);
    EXPECT_EQ(m.engine->Dump()["store"], stored) << "the fade erases nothing";
    m.Frames(1);
    ASSERT_EQ(m.scene().name(), "Level1");
    const auto erased = m.Lines("store_erase_all");
    ASSERT_EQ(erased.size(), 1u);
    EXPECT_EQ(erased[0]["frame"], pressed + 120);
    for (const char* key :
         {"CanResume", "Posision", "Coins", "Power", "Health", "Button_Door1", "Tape1", "touchy"})
        EXPECT_EQ(m.store().GetInt(key), 0) << key;
    EXPECT_EQ(m.store().GetString("SavedScene"), "");
    const auto kept = [&] {
        EXPECT_EQ(m.store().GetInt("Quality"), 1);
        EXPECT_FLOAT_EQ(m.store().GetFloat("AudioListener"), 0.2f);
        EXPECT_EQ(m.store().GetInt("First Time"), 1);
        EXPECT_EQ(m.store().GetInt("ResolutionWidth"), 1920);
        EXPECT_EQ(m.store().GetInt("ResolutionHeight"), 1080);
        EXPECT_EQ(m.store().GetInt("touch.saved"), 1);
        EXPECT_EQ(m.store().GetInt("touch.leftHanded"), 1);
        EXPECT_FLOAT_EQ(m.store().GetFloat("touch.opacity"), 0.7f);
        EXPECT_FLOAT_EQ(m.store().GetFloat("window.dpScale"), 2);
    };
    kept();
    EXPECT_TRUE(m.KeysWritten().empty()) << "nothing is written back after the erase";
    m.Frames(1);
    EXPECT_EQ(m.Find<CanResume>("Resumer")->Skibidi, 0) << "the level starts on the fresh store";
    EXPECT_FALSE(m.Object("Resume")->activeSelf());

    m.Load("Menu");
    m.Frames(1);
    EXPECT_EQ(m.quality(), 0) << "the quality chosen before survives";
    EXPECT_FLOAT_EQ(m.volume()->value, 0.2f);
    EXPECT_FLOAT_EQ(m.engine->masterVolume(), 0.2f) << "and so does the volume";
    kept();
}

TEST(Menu_Player, BackToMenuLoadsTheGameSceneAndErasesNothing) {
    Menu m([](hf::Store& s) { s.SetInt("Coins", 300); });
    // No button in this scene is bound to BackToMenu, hence the direct call.
    m.menu()->BackToMenu();
    EXPECT_EQ(m.mod(), 1);
    ASSERT_NE(m.FramesUntilSceneLeaves("Menu"), 0u);
    EXPECT_EQ(m.scene().name(), "Level1");
    EXPECT_EQ(m.store().GetInt("Coins"), 300);
    EXPECT_TRUE(m.Lines("store_erase_all").empty());
}

// A saved scene name goes through the loader's own check for plain names, the one every scene
// load passes: anything else is refused and the menu stays.
TEST(Menu_Player, AResumeTargetThatIsNotAPlainSceneNameIsRefused) {
    for (const char* saved : {"", "../Menu", "Levels/Cellar", ".hidden"}) {
        SCOPED_TRACE(saved);
        Menu m([&](hf::Store& s) { s.SetString("SavedScene", saved); });
        m.menu()->ResumeGame();
        EXPECT_EQ(m.mod(), 0) << "never faded";
        m.Frames(200);
        EXPECT_EQ(m.scene().name(), "Menu");
        EXPECT_EQ(m.message(), kResumeFailed);
        ASSERT_EQ(m.errors.size(), 1u);
        EXPECT_NE(m.errors[0].find("not a valid scene name"), std::string::npos) << m.errors[0];
    }
}

// A stale saved scene, a misspelt first scene or a missing credits scene: the button says so on
// the menu, which neither fades nor erases anything.
TEST(Menu_Player, AButtonWhoseSceneIsNotThereSaysSoAndNeitherFadesNorErases) {
    struct Case {
        const char* what;
        const char* gameScene;
        const char* button;
        const char* message;
        const char* content;  // the content line, for a scene named in the menu's own fields
        const char* error;    // else the error line
    };
    const Case cases[] = {
        {"a new game with a misspelt first scene", "Levle1", "Main/NewGame", kNewGameFailed,
         "component Menu_Player, field \"GameScene\"", nullptr},
        {"a resume of a scene no longer shipped", "Level1", "Main/Resume", kResumeFailed, nullptr,
         "Gone.json: no such scene file"},
        {"the credits missing", "Level1", "Main/Credits", kCreditsFailed, nullptr,
         "Credits.json: no such scene file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m(
            [](hf::Store& s) {
                s.SetString("SavedScene", "Gone");
                s.SetInt("CanResume", 1);
                s.SetInt("Coins", 300);
            },
            MenuScene(true, true, c.gameScene));
        std::filesystem::remove(m.base / "scenes" / "Credits.json");
        m.Object("Canvas/Main/Resume")->SetActive(true);  // as CanResume shows it
        m.Press(c.button);
        EXPECT_EQ(m.mod(), 0);
        EXPECT_EQ(m.message(), c.message);
        m.Frames(200);
        EXPECT_EQ(m.scene().name(), "Menu");
        EXPECT_EQ(m.mod(), 0);
        EXPECT_EQ(m.store().GetInt("Coins"), 300);
        EXPECT_EQ(m.store().GetString("SavedScene"), "Gone");
        EXPECT_TRUE(m.Lines("store_erase_all").empty());
        // Said once: the load's check names the misspelt field, and the press adds nothing.
        if (c.content) EXPECT_EQ(m.ContentAbout(c.content), 1);
        if (c.error) {
            ASSERT_EQ(m.errors.size(), 1u);
            EXPECT_NE(m.errors[0].find(c.error), std::string::npos) << m.errors[0];
        }
    }
}

// A scene that is there but does not load (a broken file, or one gone during the fade): the
// frame after the failed load the menu fades back in and says so, with every stored key as it
// was; a new game that failed erases nothing.
TEST(Menu_Player, ALoadThatFailsAfterTheFadeFadesTheMenuBackInAndSaysSo) {
    struct Case {
        const char* what;
        const char* button;
        const char* message;
        std::function<void(Menu&)> spoil;  // right after the press, before the load
    };
    const auto brokenFile = [](const char* scene, const char* text) {
        return [=](Menu& m) {
            std::ofstream(m.base / "scenes" / (std::string(scene) + ".json")) << text;
        };
    };
    const Case cases[] = {
        {"a saved scene whose file is broken", "Main/Resume", kResumeFailed,
         [](Menu& m) {
             m.Write("Cellar", {{"objects", 5}});
         }},
        {"a saved scene renamed during the fade", "Main/Resume", kResumeFailed,
         [](Menu& m) { m.store().SetString("SavedScene", "Gone"); }},
        {"credits removed during the fade", "Main/Credits", kCreditsFailed,
         [](Menu& m) { std::filesystem::remove(m.base / "scenes" / "Credits.json"); }},
        {"a new game whose first scene is not JSON", "Main/NewGame", kNewGameFailed,
         brokenFile("Level1", "{ \"objects\": [")},
        {"a new game whose first scene does not load", "Main/NewGame", kNewGameFailed,
         brokenFile("Level1", "{ \"objects\": 5 }")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m([](hf::Store& s) {
            s.SetString("SavedScene", "Cellar");
            s.SetInt("CanResume", 1);
            s.SetInt("Coins", 300);
            s.SetInt("Posision", 2);
            s.SetInt("Button_Door1", 1);
        });
        m.Object("Canvas/Main/Resume")->SetActive(true);
        const std::uint64_t pressed = m.frame();
        m.Press(c.button);
        EXPECT_EQ(m.mod(), 1);
        c.spoil(m);
        const json stored = m.engine->Dump()["store"];
        m.Frames(120);  // the load is tried at the end of frame pressed + 120
        EXPECT_EQ(m.scene().name(), "Menu");
        EXPECT_EQ(m.mod(), 1);
        EXPECT_EQ(m.message(), "");
        ASSERT_EQ(m.errors.size(), 1u);
        m.Frames(1);
        EXPECT_EQ(m.frame(), pressed + 121);
        EXPECT_EQ(m.mod(), 0);
        EXPECT_EQ(m.message(), c.message);
        EXPECT_EQ(m.engine->Dump()["store"], stored) << "every stored key as it was";
        EXPECT_TRUE(m.Lines("store_erase_all").empty());
        // The menu works as before: a new game now goes ahead, clears the message and erases
        // the progress as its scene loads.
        m.Write("Level1", {{"objects", json::array()}});
        m.Press("Main/NewGame");
        EXPECT_EQ(m.message(), "");
        ASSERT_NE(m.FramesUntilSceneLeaves("Menu"), 0u);
        EXPECT_EQ(m.scene().name(), "Level1");
        EXPECT_EQ(m.Lines("store_erase_all").size(), 1u);
        EXPECT_EQ(m.store().GetInt("Coins"), 0);
    }
}

TEST(Menu_Player, TheOptionsButtonsSwitchThePanels) {
    Menu m;
    // Both panels are checked after each press, since showing one without hiding the other would
    // leave them overlapping.
    m.Press("Main/Options");
    EXPECT_TRUE(m.Object("Canvas/Options")->activeSelf());
    EXPECT_FALSE(m.Object("Canvas/Main")->activeSelf());
    m.Press("Options/Back");
    EXPECT_TRUE(m.Object("Canvas/Main")->activeSelf());
    EXPECT_FALSE(m.Object("Canvas/Options")->activeSelf());
}

// Stands in for the platform, which headless opens no browser: it keeps what it was asked.
class RecordingPlatform final : public hf::Platform {
public:
    // The engine owns the platform through a unique_ptr, so the results are kept outside it, where
    // the test can read them. Both pointers must be valid whenever Quit or OpenURL is called.
    std::vector<std::string>* opened;
    int* quits;
    RecordingPlatform(std::vector<std::string>* o, int* q) : opened(o), quits(q) {}
    void Quit() override { ++*quits; }
    void OpenURL(const std::string& url) override { opened->push_back(url); }
};

TEST(Menu_Player, TheCommunityButtonsOpenTheAddressesOfTheBuildAndExitQuits) {
    Menu m;
    std::vector<std::string> opened;
    int quits = 0;
    // Installed after the menu has started, so the buttons must reach the platform that is current
    // at the press.
    m.engine->setPlatform(std::make_unique<RecordingPlatform>(&opened, &quits));
    m.Press("Main/Telegram");
    m.Press("Main/Instagram");
    m.Press("Main/Discord");
    EXPECT_EQ(opened, (std::vector<std::string>{HUSHFALL_TELEGRAM_URL, HUSHFALL_INSTAGRAM_URL,
                                                HUSHFALL_DISCORD_URL}));
    // rfind with position 0 can match only at the beginning, which makes this a prefix test.
    for (const std::string& url : opened) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_EQ(quits, 0);
    m.Press("Main/Exit");
    EXPECT_EQ(quits, 1);
    // The recorder's Quit only counts, so this flag has to be set by the engine itself.
    EXPECT_TRUE(m.engine->quitRequested());
}

TEST(Menu_Player, WithoutItsReferencesEveryButtonStillWorksOrDoesNothing) {
    Menu m({}, MenuScene(true, false));
    for (const char* field : {"GameScene", "PlayerM", "PlayerO", "Volume", "Fade", "LoadMessage"})
        EXPECT_EQ(m.ContentAbout(std::string("\"Menu\", component Menu_Player, field \"") + field +
                                 "\": left empty"),
                  1)
            << field;
    EXPECT_EQ(m.quality(), 2);
    EXPECT_EQ(m.store().GetInt("First Time"), 1);
    Menu_Player& menu = *m.menu();
    menu.GoToOption();
    menu.GoToMenu();
    menu.Low();
    menu.SoundEdit();
    menu.startGame();
    m.Frames(200);
    EXPECT_EQ(m.scene().name(), "Menu") << "no game scene named: nothing to load";
    EXPECT_EQ(m.ContentAbout("Menu_Player"), 6) << "said once each, at the load";
}

}  // namespace
