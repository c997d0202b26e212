// The pause menu.
#include "Scripts/Pause/PauseGame.h"

HF_DEFINE_COMPONENT(PauseGame, hf::Component)
