// One slot of the tape menu: locked (as the scene sets it up) until its tape has been
// collected. It looks at its tape key once, the first time the menu is shown.
#pragma once

#include <string>

#include "engine/core/Component.h"

class CheckMusicAvailable : public hf::Component {
    HF_COMPONENT(CheckMusicAvailable)
public:
    static void Describe(hf::TypeBuilder<CheckMusicAvailable>& t);

    std::string StoreKeyName;       // the tape key of this slot
    std::string MusicImage;         // the picture shown once unlocked
    std::string QuestionMarkImage;  // the locked look; the scene sets it on the slot's Image

    // Unlocks the slot: its Button becomes pressable, then its Image shows MusicImage.
    void Available();

    void OnStart() override;
    // The button and image on its own object.
    void Check(hf::CheckReport& report) const override;

private:
    bool reportedButton_ = false;
    bool reportedImage_ = false;
};
