// The main menu: what its start applies and stores, the quality buttons and the volume slider,
// the fades that end in a scene load on an exact frame, the new game's erase, the panels,
// quitting and the community pages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Scripts/Menu/Menu_Player.h"
#include "engine/anim/Animator.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Widgets.h"
#include "game/Menu/ProgressWorld.h"

namespace {

using hf::test::ProgressWorld;
using json = nlohmann::json;

json Click(const char* call) {
    return {{{"target", "Menu"}, {"component", "Menu_Player"}, {"call", call}}};
}

json Button(const char* name, const char* call, bool active = true) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "Button"}, {"OnClick", Click(call)}}}}};
}

// The menu as a designer sets it up: Menu_Player on an object that stays active, the fade, the
// main panel with its buttons and the options panel with the volume slider bound to SoundEdit.
json MenuScene(bool volumeBound = true, bool references = true) {
    json menu = {{"type", "Menu_Player"}};
    if (references) {
        menu["GameScene"] = "Level1";
        menu["PlayerM"] = "Canvas/Main";
        menu["PlayerO"] = "Canvas/Options";
        menu["Volume"] = "Canvas/Options/Volume";
        menu["Fade"] = "Fade";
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
    json canvas = {{"name", "Canvas"}};
    canvas["components"] = json::array({{{"type", "Canvas"}}});
    canvas["children"] = {main, options};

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

TEST(Menu_Player, TheStartAppliesTheStoredSettingsAndTheFirstRunSetsFullVolume) {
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
        // The slider does not move, so its change action is not heard: the engine keeps its.
        {"a returning player muted on High", returning(3, 0), true, 2, 0, 0.25f, Keys{}},
        {"a slider not bound to SoundEdit never reaches the engine",
         {},
         false,
         2,
         1,
         0.25f,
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
        Menu m([](hf::Store& s) { s.SetInt("Quality", 2); });
        m.Press("Main/Options");
        m.Press("Options/" + std::string(c.button));
        EXPECT_EQ(m.quality(), c.level);
        EXPECT_EQ(m.store().GetInt("Quality"), c.level + 1);
    }
}

TEST(Menu_Player, MovingTheVolumeSliderSetsTheMasterVolumeAndStoresIt) {
    Menu m;
    m.volume()->SetValue(0.3f);
    EXPECT_FLOAT_EQ(m.engine->masterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(m.store().GetFloat("AudioListener"), 0.3f);
}

// Each fade sets "Mod" to 1 at the press, between two frames P and P + 1, and loads its scene at
// the end of frame P + 120: 2 s of game time at 60 frames a second, each frame a hair over
// 1/60 s. Frames at time scale 0 add nothing to the wait.
TEST(Menu_Player, EveryFadeLoadsItsSceneTwoSecondsOfGameTimeAfterThePress) {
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
        const std::uint64_t loaded = m.FramesUntilSceneLeaves("Menu");
        EXPECT_EQ(loaded, pressed + 120 + c.heldFrames);
        EXPECT_EQ(m.scene().name(), c.loads);
    }
}

TEST(Menu_Player, ANewGameKeepsOnlyTheQualityAndTheNextMenuRunsTheFirstRunAgain) {
    Menu m([](hf::Store& s) {
        s.SetInt("Quality", 1);
        s.SetFloat("AudioListener", 0.2f);
        s.SetInt("First Time", 1);
        s.SetString("SavedScene", "Cellar");
        s.SetInt("CanResume", 1);
        s.SetInt("Posision", 3);
        s.SetInt("Coins", 4000);
        s.SetInt("Power", 60);
        s.SetInt("Health", 90);
        s.SetInt("Button_Door1", 1);
        s.SetInt("Tape1", 1);
    });
    EXPECT_FLOAT_EQ(m.engine->masterVolume(), 0.2f);
    m.menu()->startGame();
    EXPECT_EQ(m.menu()->QualityKeeper, 1);
    EXPECT_EQ(m.store().GetInt("Quality"), 1);
    for (const char* key : {"First Time", "CanResume", "Posision", "Coins", "Power", "Health",
                            "Button_Door1", "Tape1"})
        EXPECT_EQ(m.store().GetInt(key), 0) << key;
    EXPECT_FLOAT_EQ(m.store().GetFloat("AudioListener"), 0);
    EXPECT_EQ(m.store().GetString("SavedScene"), "");
    EXPECT_EQ(m.Lines("store_erase_all").size(), 1u);

    ASSERT_NE(m.FramesUntilSceneLeaves("Menu"), 0u);
    EXPECT_EQ(m.scene().name(), "Level1");
    m.Load("Menu");
    m.Frames(1);
    EXPECT_EQ(m.quality(), 0) << "the quality chosen before survives";
    EXPECT_FLOAT_EQ(m.volume()->value, 1);
    EXPECT_FLOAT_EQ(m.engine->masterVolume(), 1) << "whatever volume was chosen before";
    EXPECT_EQ(m.store().GetInt("First Time"), 1);
}

TEST(Menu_Player, BackToMenuLoadsTheGameSceneAndErasesNothing) {
    Menu m([](hf::Store& s) { s.SetInt("Coins", 300); });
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
        m.Frames(200);
        EXPECT_EQ(m.scene().name(), "Menu");
        ASSERT_EQ(m.errors.size(), 1u);
        EXPECT_NE(m.errors[0].find("not a valid scene name"), std::string::npos) << m.errors[0];
    }
}

TEST(Menu_Player, TheOptionsButtonsSwitchThePanels) {
    Menu m;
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
    m.engine->setPlatform(std::make_unique<RecordingPlatform>(&opened, &quits));
    m.Press("Main/Telegram");
    m.Press("Main/Instagram");
    m.Press("Main/Discord");
    EXPECT_EQ(opened, (std::vector<std::string>{HUSHFALL_TELEGRAM_URL, HUSHFALL_INSTAGRAM_URL,
                                                HUSHFALL_DISCORD_URL}));
    for (const std::string& url : opened) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_EQ(quits, 0);
    m.Press("Main/Exit");
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(m.engine->quitRequested());
}

TEST(Menu_Player, WithoutItsReferencesEveryButtonStillWorksOrDoesNothing) {
    Menu m({}, MenuScene(true, false));
    for (const char* field : {"GameScene", "PlayerM", "PlayerO", "Volume", "Fade"})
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
    EXPECT_EQ(m.ContentAbout("Menu_Player"), 5) << "said once each, at the load";
}

}  // namespace
