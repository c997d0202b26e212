// The stick attack.
#include "Scripts/PlayerController/Gun/PlayerAttack.h"

HF_DEFINE_COMPONENT(PlayerAttack, hf::Component)
