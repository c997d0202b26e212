// The credits: holding any key or on-screen button runs them faster (game time at SkipSpeed),
// and EndCredit leaves for the next scene at normal speed.
#pragma once

#include <string>

#include "engine/core/Component.h"

class Credits : public hf::Component {
    HF_COMPONENT(Credits)
public:
    static void Describe(hf::TypeBuilder<Credits>& t);

    std::string SceneName = "Menu";  // loaded when the credits end
    float SkipSpeed = 5;             // the time scale while a key is held
    bool CanSkip = true;             // false once the credits have ended

    void OnFrame() override;
    // The scene it loads at the end.
    void Check(hf::CheckReport& report) const override;

    // Ends the credits: normal speed, no more skipping, and the scene named SceneName loads
    // at the end of the frame.
    void EndCredit();
};
