// The tape player: opens and closes the tape menu (freezing the player and freeing the pointer
// while it is open) and plays the tape whose slot was pressed on its speaker.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {
class AudioSource;
}

class CassetPlayer : public hf::Component {
    HF_COMPONENT(CassetPlayer)
public:
    static void Describe(hf::TypeBuilder<CassetPlayer>& t);

    hf::Ref<hf::AudioSource> Speaker;
    hf::Ref<hf::GameObject> MenuCanvas;  // the tape menu with its slots

    // Puts `Music` on the speaker and plays it from its start, replacing what played.
    void Play(std::string Music);
    // Opens the menu: shows it, freezes the player, unlocks and shows the pointer.
    void PauseAndShowMouse();
    // Closes the menu: hides it, releases the player, locks and hides the pointer.
    void UnPauseAndHideMenu();

private:
    void showMenu(bool show);
    bool reportedSpeaker_ = false;
    bool reportedMenu_ = false;
};
