// The pause menu.
#include "Scripts/Pause/PauseGame.h"

#include "Scripts/Cutscene/Cutscene.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

using namespace hf;

HF_DEFINE_COMPONENT(PauseGame, Component)

void PauseGame::Describe(TypeBuilder<PauseGame>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(Cutscene);
    t.HF_FIELD(TouchUI)
        .Doc("the touch controls, hidden while the menu is open")
        .Needs("only the input layer's touch controls are hidden")
        .HF_FIELD(Canvas)
        .Doc("the pause menu")
        .Needs("the pause key does nothing")
        .HF_FIELD(MenuScene)
        .Doc("the scene the quit button leads to")
        .HF_OP(ResumeGame)
        .Doc("closes the pause menu")
        .HF_OP(QuitToMenu)
        .Doc("closes the pause menu and loads MenuScene");
}

void PauseGame::ShowTouchControls(Engine& engine, GameObject* touchUI, bool shown) {
    engine.input().SetTouchControlsVisible(shown);
    if (touchUI) touchUI->SetActive(shown);
}

void PauseGame::OnStart() {
    // A cutscene flag left behind by a scene that was left mid-cutscene (the player's death)
    // is cleared here. A cutscene of this scene that already plays (one that opens the scene)
    // keeps the pause key off, whichever of the two started first.
    Cutscene = PlayerController::HeldBy() == PlayerController::Hold::None;
}

void PauseGame::OnFrame() {
    if (!engine().input().GetKeyDown(KeyCode::Escape) || !Cutscene) return;
    hf::Canvas* menu = Canvas.get();
    // Without a menu there is nothing to open, and an invisible pause could not be told apart
    // from a frozen game: the key does nothing.
    if (!menu) {
        if (!reportedCanvas_)
            if (!ReportedAtLoad("Canvas"))
                Log::Content("PauseGame on \"" + gameObject().path() +
                             "\" has no Canvas (the pause menu): the pause key does nothing");
        reportedCanvas_ = true;
        return;
    }
    menu->SetEnabled(!menu->enabled);
    if (menu->enabled)
        opened();
    else
        closed();
}

void PauseGame::ResumeGame() {
    if (hf::Canvas* menu = Canvas.get()) menu->SetEnabled(false);
    closed();
}

void PauseGame::QuitToMenu() {
    std::string why;
    if (!engine().HasScene(MenuScene, &why)) {
        Log::Error(why);
        return;
    }
    ResumeGame();
    engine().LoadScene(MenuScene);
}

void PauseGame::opened() {
    PlayerController::Pause();
    engine().SetTimeScale(0);
    Input& input = engine().input();
    input.SetLockMode(CursorLockMode::None);
    input.SetCursorVisible(true);
    ShowTouchControls(engine(), touchObject(), false);
}

void PauseGame::closed() {
    // A cutscene or the death that began while the menu was open keeps the player, and the
    // touch controls, until it gives them back; time and the pointer come back now.
    PlayerController::UnPause();
    engine().SetTimeScale(1);
    Input& input = engine().input();
    input.SetLockMode(CursorLockMode::Locked);
    input.SetCursorVisible(false);
    ::Cutscene::ShowTouchControlsWhenFree(scene(), touchObject());
}

GameObject* PauseGame::touchObject() {
    GameObject* touch = TouchUI.get();
    if (!touch && !reportedTouchUI_) {
        if (!ReportedAtLoad("TouchUI"))
            Log::Content("PauseGame on \"" + gameObject().path() +
                         "\" has no TouchUI: only the input layer's touch controls are hidden");
        reportedTouchUI_ = true;
    }
    // Hiding an object that holds the menu itself would stop the pause key from closing it.
    bool holdsMenu = false;
    for (const GameObject* o = &gameObject(); o && touch; o = o->parent())
        holdsMenu = holdsMenu || o == touch;
    if (holdsMenu) {
        if (!reportedTouchUI_)
            Log::Content("PauseGame on \"" + gameObject().path() + "\": TouchUI \"" +
                         touch->path() +
                         "\" holds the pause menu itself; it is left showing so the pause key "
                         "can close the menu");
        reportedTouchUI_ = true;
        return nullptr;
    }
    return touch;
}
