// The main menu.
#include "Scripts/Menu/Menu_Player.h"

#include "Scripts/Menu/PlayerSettings.h"
#include "engine/anim/Animator.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Widgets.h"

// The community addresses come from the build (CMake cache variables of the same names).
#if !defined(HUSHFALL_TELEGRAM_URL) || !defined(HUSHFALL_INSTAGRAM_URL) || \
    !defined(HUSHFALL_DISCORD_URL)
#error \
    "the build must define HUSHFALL_TELEGRAM_URL, HUSHFALL_INSTAGRAM_URL and HUSHFALL_DISCORD_URL"
#endif

using namespace hf;

HF_DEFINE_COMPONENT(Menu_Player, Component)

const char* const Menu_Player::NewGameFailed = "The game could not be started.";
const char* const Menu_Player::ResumeFailed = "The saved game could not be loaded.";
const char* const Menu_Player::CreditsFailed = "The credits could not be played.";

const char* const Menu_Player::TelegramAddress = HUSHFALL_TELEGRAM_URL;
const char* const Menu_Player::InstagramAddress = HUSHFALL_INSTAGRAM_URL;
const char* const Menu_Player::DiscordAddress = HUSHFALL_DISCORD_URL;

void Menu_Player::Describe(TypeBuilder<Menu_Player>& t) {
    t.HF_FIELD(GameScene)
        .Doc("the first scene of a new game")
        .Needs("a new game goes nowhere")
        .HF_FIELD(PlayerM)
        .Doc("the main panel")
        .Needs("the menu steps that need it are skipped")
        .HF_FIELD(PlayerO)
        .Doc("the options panel")
        .Needs("the menu steps that need it are skipped")
        .HF_FIELD(Volume)
        .Doc("the master volume slider, 0 to 1")
        .Needs("the menu steps that need it are skipped")
        .HF_FIELD(Fade)
        .Doc("the screen fade, whose int Mod is 1 when faded to black")
        .Needs("the menu steps that need it are skipped")
        .HF_FIELD(LoadMessage)
        .Doc("the text that says a scene could not be loaded")
        .Needs("a load that fails is not explained on screen")
        .HF_FIELD(QualityKeeper)
        .Doc("the quality setting kept across a new game's erase")
        .HF_OP(startGame)
        .Doc("starts a new game, erasing the saved progress")
        .HF_OP(ResumeGame)
        .Doc("resumes the saved game at its last checkpoint")
        .HF_OP(Credit)
        .Doc("plays the credits")
        .HF_OP(BackToMenu)
        .Doc("loads the main menu")
        .HF_OP(ExitGame)
        .Doc("quits the game")
        .HF_OP(GoToOption)
        .Doc("shows the options panel")
        .HF_OP(GoToMenu)
        .Doc("shows the main panel")
        .HF_OP(Low)
        .Doc("chooses low quality")
        .HF_OP(noraml)
        .Doc("chooses normal quality")
        .HF_OP(Hight)
        .Doc("chooses high quality")
        .HF_OP(SoundEdit)
        .Doc("applies the volume slider's value to the game")
        .HF_OP(Telegram)
        .Doc("opens the studio's Telegram channel")
        .HF_OP(Instagram)
        .Doc("opens the studio's Instagram page")
        .HF_OP(Discord)
        .Doc("opens the studio's Discord server");
}

void Menu_Player::OnStart() {
    // Said once here; the steps that need a missing piece skip it quietly later.
    std::string missing;
    if (GameScene.empty() && !ReportedAtLoad("GameScene")) missing += " GameScene";
    if (!PlayerM && !ReportedAtLoad("PlayerM")) missing += " PlayerM";
    if (!PlayerO && !ReportedAtLoad("PlayerO")) missing += " PlayerO";
    if (!Volume && !ReportedAtLoad("Volume")) missing += " Volume";
    if (!Fade && !ReportedAtLoad("Fade")) missing += " Fade";
    if (!LoadMessage && !ReportedAtLoad("LoadMessage")) missing += " LoadMessage";
    if (!missing.empty())
        Log::Content("Menu_Player on \"" + gameObject().path() + "\" misses" + missing +
                     ": the steps that need them are skipped");

    Store& store = engine().store();
    // "Quality" is the level + 1, so a missing key (0) is told apart and means High.
    if (const int quality = store.GetInt("Quality"); quality != 0)
        setQuality(quality - 1);
    else
        Hight();
    setVolumeSlider(store.GetFloat("AudioListener"));
    setMod(0);
    if (store.GetInt("First Time") == 0) {
        // First run (a fresh installation): full volume.
        store.SetFloat("AudioListener", 1.0f);
        setVolumeSlider(store.GetFloat("AudioListener"));
        store.SetInt("First Time", 1);
    }
    // The slider's change action only hears a change: a stored volume equal to what the slider
    // already showed (a muted player's 0 on a fresh slider) would otherwise never be applied.
    engine().SetMasterVolume(store.GetFloat("AudioListener"));
}

void Menu_Player::startGame() {
    if (!sceneThere(GameScene, "GameScene", NewGameFailed)) return;
    QualityKeeper = engine().store().GetInt("Quality");
    setMod(1);
    // Nothing is erased yet: the progress goes with the load, once the first scene is there.
    StartSequence("LoadGameScene", LoadGameScene(true));
}

void Menu_Player::ResumeGame() {
    if (!sceneThere(engine().store().GetString("SavedScene"), nullptr, ResumeFailed)) return;
    setMod(1);
    StartSequence("LoadSavedScene", LoadSavedScene());
}

void Menu_Player::Credit() {
    if (!sceneThere("Credits", nullptr, CreditsFailed)) return;
    setMod(1);
    StartSequence("LoadCredits", LoadCredits());
}

void Menu_Player::BackToMenu() {
    if (!sceneThere(GameScene, "GameScene", NewGameFailed)) return;
    setMod(1);
    StartSequence("LoadGameScene", LoadGameScene(false));
}

void Menu_Player::ExitGame() {
    engine().Quit();
}

void Menu_Player::GoToOption() {
    switchPanels(PlayerO.get(), PlayerM.get());
}

void Menu_Player::GoToMenu() {
    switchPanels(PlayerM.get(), PlayerO.get());
}

void Menu_Player::ChooseQuality(Engine& engine, int level) {
    RenderSettings::Of(engine).SetQualityLevel(level);
    engine.store().SetInt("Quality", level + 1);
}

void Menu_Player::ChooseVolume(Engine& engine, float volume) {
    engine.SetMasterVolume(volume);
    engine.store().SetFloat("AudioListener", volume);
}

void Menu_Player::Low() {
    ChooseQuality(engine(), 0);
}

void Menu_Player::noraml() {
    ChooseQuality(engine(), 1);
}

void Menu_Player::Hight() {
    ChooseQuality(engine(), 2);
}

void Menu_Player::SoundEdit() {
    const Slider* slider = Volume.get();
    if (!slider) return;
    ChooseVolume(engine(), slider->value);
}

void Menu_Player::Telegram() {
    engine().OpenURL(TelegramAddress);
}

void Menu_Player::Instagram() {
    engine().OpenURL(InstagramAddress);
}

void Menu_Player::Discord() {
    engine().OpenURL(DiscordAddress);
}

void Menu_Player::setQuality(int level) {
    RenderSettings::Of(engine()).SetQualityLevel(level);
}

void Menu_Player::setVolumeSlider(float value) {
    // A real set, not a quiet one: the slider's change action must hear it.
    if (Slider* slider = Volume.get()) slider->SetValue(value);
}

void Menu_Player::setMod(int mod) {
    if (Animator* fade = Fade.get()) fade->SetInt("Mod", mod);
    // A new fade clears what an earlier failure said.
    if (mod == 1) showLoadMessage("");
}

bool Menu_Player::sceneThere(const std::string& scene, const char* field, const char* message) {
    std::string why;
    if (engine().HasScene(scene, &why)) return true;
    showLoadMessage(message);
    if (!field) {
        Log::Error(why);  // the store's saved scene, or the credits the game ships
        return false;
    }
    // A scene named in the menu's own field is content; an empty one was named at the start,
    // and a misspelt one was named by the load's check already.
    if (!scene.empty() && !ReportedAtLoad(field))
        Log::Content(gameObject().scene().file + ": object \"" + gameObject().path() +
                     "\", component Menu_Player, field \"" + field + "\": " + why);
    return false;
}

void Menu_Player::loadFailed(const char* message) {
    // The engine logged why; the player sees the menu again, with the store as it was.
    setMod(0);
    showLoadMessage(message);
}

void Menu_Player::showLoadMessage(const char* message) {
    if (Text* text = LoadMessage.get()) text->SetText(message);
}

void Menu_Player::switchPanels(GameObject* show, GameObject* hide) {
    if (show) show->SetActive(true);
    if (hide) hide->SetActive(false);
}

// Each load happens at the end of the frame; one that works replaces the menu and ends the
// sequence with it, so a sequence still running the next frame means the load failed.
Sequence Menu_Player::LoadGameScene(bool newGame) {
    co_await Seconds(2);
    if (!newGame) {
        engine().LoadScene(GameScene);
    } else {
        // A new game forgets the progress and keeps the player's settings, in one commit. The
        // erase travels with the load: it runs once the first scene has been read, before any of
        // its objects starts, so the level starts on a fresh store, and a scene that turns out
        // not to load (a broken file) costs the player nothing.
        engine().LoadScene(GameScene, [&engine = engine()] {
            engine.store().DeleteAllBut(PlayerSettings::IsSetting);
        });
    }
    co_await NextFrame();
    loadFailed(NewGameFailed);
}

Sequence Menu_Player::LoadSavedScene() {
    co_await Seconds(2);
    // Read when the fade is over, not when the button was pressed.
    engine().LoadScene(engine().store().GetString("SavedScene"));
    co_await NextFrame();
    loadFailed(ResumeFailed);
}

Sequence Menu_Player::LoadCredits() {
    co_await Seconds(2);
    engine().LoadScene("Credits");
    co_await NextFrame();
    loadFailed(CreditsFailed);
}

void Menu_Player::Check(CheckReport& report) const {
    if (!GameScene.empty() && !engine().HasScene(GameScene))
        report.Add(*this, "GameScene",
                   "no scene \"" + GameScene + "\" to load: a new game goes nowhere");
}
