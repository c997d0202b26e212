// The pause menu. Until the menu itself is built it holds the pause-key gate the game shares.
#pragma once

#include "engine/core/Component.h"

class PauseGame : public hf::Component {
    HF_COMPONENT(PauseGame)
public:
    static void Describe(hf::TypeBuilder<PauseGame>& t);

    // True while no cutscene runs; the pause key works only while it is true.
    static inline bool Cutscene = true;
};
