// The pause menu: the pause key (Escape) opens and closes it. An open menu freezes the player,
// stops game time, frees and shows the pointer and hides the on-screen touch controls. Also
// holds the pause-key gate the game shares, which cutscenes close while they play.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {
class Canvas;
class Engine;
}  // namespace hf

class PauseGame : public hf::Component {
    HF_COMPONENT(PauseGame)
public:
    static void Describe(hf::TypeBuilder<PauseGame>& t);

    // True while no cutscene runs; the pause key works only while it is true.
    static inline bool Cutscene = true;

    hf::Ref<hf::GameObject> TouchUI;  // the scene's touch controls, hidden while the menu is open
    hf::Ref<hf::Canvas> Canvas;       // the menu itself: its enabled flag is its visibility
    std::string MenuScene = "Menu";   // where the menu's quit button leads

    void OnStart() override;
    void OnFrame() override;

    // Closes the menu (the menu's resume button).
    void ResumeGame();
    // Closes the menu and leaves for MenuScene at the end of the frame (the menu's quit button);
    // the progress stays as the last checkpoint stored it. A MenuScene that is not there keeps
    // the menu open and says why in the log.
    void QuitToMenu();

    // Shows or hides the on-screen touch controls: the input layer's, and the scene object
    // that stands for them when there is one. Shared with cutscenes.
    static void ShowTouchControls(hf::Engine& engine, hf::GameObject* touchUI, bool shown);

private:
    void opened();
    void closed();
    // TouchUI, unless it holds the menu itself (said once).
    hf::GameObject* touchObject();
    bool reportedCanvas_ = false;
    bool reportedTouchUI_ = false;
};
