// Despawning far from the player.
#include "Scripts/AI/DestroyDistance.h"

HF_DEFINE_COMPONENT(DestroyDistance, hf::Component)
