// The pause menu.
#include "Scripts/Pause/PauseGame.h"

#include "engine/core/Registry.h"

HF_DEFINE_COMPONENT(PauseGame, hf::Component)

void PauseGame::Describe(hf::TypeBuilder<PauseGame>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(Cutscene);
}
