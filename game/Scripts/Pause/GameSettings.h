// The pause menu's settings: the volume slider and the quality buttons, as the main menu's work,
// kept in the store under the same keys.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Slider;
}

class GameSettings : public hf::Component {
    HF_COMPONENT(GameSettings)
public:
    static void Describe(hf::TypeBuilder<GameSettings>& t);

    hf::Ref<hf::Slider> Volume;  // its change action is SoundEdit

    // Shows the chosen volume, without calling the slider's change action.
    void OnStart() override;
    void SoundEdit();
    void Low();
    void Normal();
    void High();
};
