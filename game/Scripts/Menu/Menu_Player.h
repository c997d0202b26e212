// The main menu: new game, resume, credits, quitting, the two panels, the quality and volume
// settings and the studio's community pages. Every scene change goes through the same fade:
// "Mod" is set to 1, and 2 seconds of game time later the target scene is loaded. A scene that
// is not there is never faded to; a load that fails all the same fades the menu back in. A new
// game erases the progress only once its first scene has loaded.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {
class Engine;
class Animator;
class Slider;
class Text;
}  // namespace hf

class Menu_Player : public hf::Component {
    HF_COMPONENT(Menu_Player)
public:
    static void Describe(hf::TypeBuilder<Menu_Player>& t);

    // What LoadMessage says when the scene of a new game, a resume or the credits is not there
    // (then nothing fades and nothing is erased) or fails to load (the menu fades back in).
    static const char* const NewGameFailed;
    static const char* const ResumeFailed;
    static const char* const CreditsFailed;

    // The studio's community pages, settings of the build (never of a scene).
    static const char* const TelegramAddress;
    static const char* const InstagramAddress;
    static const char* const DiscordAddress;

    std::string GameScene;            // the first game scene
    hf::Ref<hf::GameObject> PlayerM;  // the main panel
    hf::Ref<hf::GameObject> PlayerO;  // the options panel
    hf::Ref<hf::Slider> Volume;       // master volume, 0 to 1; its change action is SoundEdit
    hf::Ref<hf::Animator> Fade;       // int parameter "Mod": 0 shown, 1 faded to black
    hf::Ref<hf::Text> LoadMessage;    // says so when the scene a button leads to cannot load
    int QualityKeeper = 0;            // "Quality" held across a new game's erase

    void OnStart() override;
    // The first game scene it loads.
    void Check(hf::CheckReport& report) const override;

    void startGame();
    void ResumeGame();
    void Credit();
    void BackToMenu();
    void ExitGame();
    void GoToOption();
    void GoToMenu();
    void Low();
    void noraml();
    void Hight();
    // The volume slider's change action: the player's moves reach the engine and the store.
    void SoundEdit();
    void Telegram();
    void Instagram();
    void Discord();

    // What the quality buttons and the volume slider do, wherever they are (the menu, the pause
    // menu's settings): play at `level` (0 Low to 2 High) and keep it as "Quality" (the level
    // + 1); play at `volume` and keep it as "AudioListener".
    static void ChooseQuality(hf::Engine& engine, int level);
    static void ChooseVolume(hf::Engine& engine, float volume);

private:
    void setQuality(int level);
    void setVolumeSlider(float value);
    void setMod(int mod);
    // Whether `scene` can be loaded; if not, says so on the menu and in the log (a scene field
    // of the menu, `field`, on the content channel).
    bool sceneThere(const std::string& scene, const char* field, const char* message);
    // The load a fade ended in failed and the menu is still here: back in, and says so.
    void loadFailed(const char* message);
    void showLoadMessage(const char* message);
    void switchPanels(hf::GameObject* show, hf::GameObject* hide);
    // `newGame`: the progress is erased once the scene has loaded, and only then.
    hf::Sequence LoadGameScene(bool newGame);
    hf::Sequence LoadSavedScene();
    hf::Sequence LoadCredits();
};
