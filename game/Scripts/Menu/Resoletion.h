// The options panel's resolution list: filled at the start from the screen's supported
// resolutions ("1920 x 1080"), in the platform's order; choosing one sets the screen to it,
// keeping the full-screen flag, and stores it. The next start sets the stored choice again and
// shows it; with none stored the list starts at its first option.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Dropdown;
}

class Resoletion : public hf::Component {
    HF_COMPONENT(Resoletion)
public:
    static void Describe(hf::TypeBuilder<Resoletion>& t);

    hf::Ref<hf::Dropdown> resolutionDropdown;

    void OnStart() override;

    // The list's change action (the component registers it itself at the start).
    void OnResolutionChanged(int index);
};
