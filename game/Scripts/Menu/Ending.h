// The end of the game: loads the credits.
#pragma once

#include "engine/core/Component.h"

class Ending : public hf::Component {
    HF_COMPONENT(Ending)
public:
    static void Describe(hf::TypeBuilder<Ending>& t);

    // Loads the scene "Credits" at the end of the frame.
    void EndGame();
};
