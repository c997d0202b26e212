// The tape player and its menu.
#include "Scripts/Audio/CassetPlayer.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using namespace hf;

// Ties together a menu object, the player's pause, the cursor and one speaker. Opening and closing
// mirror each other: each switches the menu, then the player's pause, then the cursor's lock and
// visibility, so a change to one needs its counterpart in the other. Play touches none of that
// state and leaves an open menu open.
HF_DEFINE_COMPONENT(CassetPlayer, Component)

void CassetPlayer::Describe(TypeBuilder<CassetPlayer>& t) {
    t.HF_FIELD(Speaker)
        .Doc("the source the tapes play on")
        .Needs("tapes are not played")
        .HF_FIELD(MenuCanvas)
        .Doc("the tape menu with its slots")
        .Needs("the tape menu cannot be shown")
        .HF_OP(Play)
        .Doc("plays the named tape from its start")
        .HF_OP(PauseAndShowMouse)
        .Doc("opens the tape menu and freezes the player")
        .HF_OP(UnPauseAndHideMenu)
        .Doc("closes the tape menu and releases the player");
}

void CassetPlayer::Play(std::string Music) {
    AudioSource* speaker = Speaker.get();
    if (!speaker) {
        if (!reportedSpeaker_) {
            // Set whether or not the load already reported the gap, so later presses return
            // silently.
            reportedSpeaker_ = true;
            if (!ReportedAtLoad("Speaker"))
                Log::Content("CassetPlayer on \"" + gameObject().path() +
                             "\" has no Speaker: tapes are not played");
        }
        return;
    }
    // The clip goes in before Play, so the start applies to the newly chosen tape.
    speaker->SetClip(Music);
    speaker->Play();
}

void CassetPlayer::PauseAndShowMouse() {
    showMenu(true);
    PlayerController::Pause();
    Input& input = engine().input();
    input.SetLockMode(CursorLockMode::None);
    input.SetCursorVisible(true);
}

// Nothing here stops the speaker; closing only undoes what PauseAndShowMouse set.
void CassetPlayer::UnPauseAndHideMenu() {
    showMenu(false);
    PlayerController::UnPause();
    Input& input = engine().input();
    input.SetLockMode(CursorLockMode::Locked);
    input.SetCursorVisible(false);
}

void CassetPlayer::showMenu(bool show) {
    // Without its menu the player is still frozen and freed, so the pair stays balanced.
    if (GameObject* menu = MenuCanvas.get()) {
        menu->SetActive(show);
    } else if (!reportedMenu_) {
        // Separate from the speaker's flag, so each missing reference gets its own report.
        reportedMenu_ = true;
        if (!ReportedAtLoad("MenuCanvas"))
            Log::Content("CassetPlayer on \"" + gameObject().path() +
                         "\" has no MenuCanvas: the tape menu cannot be shown");
    }
}
