// The main menu: new game, resume, credits, quitting, the two panels, the quality and volume
// settings and the studio's community pages. Every scene change goes through the same fade:
// "Mod" is set to 1, and 2 seconds of game time later the target scene is loaded.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {
class Animator;
class Slider;
}  // namespace hf

class Menu_Player : public hf::Component {
    HF_COMPONENT(Menu_Player)
public:
    static void Describe(hf::TypeBuilder<Menu_Player>& t);

    // The studio's community pages, settings of the build (never of a scene).
    static const char* const TelegramAddress;
    static const char* const InstagramAddress;
    static const char* const DiscordAddress;

    std::string GameScene;            // the first game scene
    hf::Ref<hf::GameObject> PlayerM;  // the main panel
    hf::Ref<hf::GameObject> PlayerO;  // the options panel
    hf::Ref<hf::Slider> Volume;       // master volume, 0 to 1; its change action is SoundEdit
    hf::Ref<hf::Animator> Fade;       // int parameter "Mod": 0 shown, 1 faded to black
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
    // The volume slider's change action: the only way the menu's volume reaches the engine.
    void SoundEdit();
    void Telegram();
    void Instagram();
    void Discord();

private:
    void setQuality(int level);
    void setVolumeSlider(float value);
    void setMod(int mod);
    void switchPanels(hf::GameObject* show, hf::GameObject* hide);
    hf::Sequence LoadGameScene();
    hf::Sequence LoadSavedScene();
    hf::Sequence LoadCredits();
};
