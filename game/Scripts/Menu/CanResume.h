// Shows the main menu's resume button once a game scene has been entered since the last new
// game ("CanResume" is 1); otherwise the button stays as the scene has it (inactive).
#pragma once

#include "engine/core/Component.h"

class CanResume : public hf::Component {
    HF_COMPONENT(CanResume)
public:
    static void Describe(hf::TypeBuilder<CanResume>& t);

    hf::Ref<hf::GameObject> ResumeButton;
    int Skibidi = 0;  // "CanResume" as read at the start

    void OnStart() override;
};
