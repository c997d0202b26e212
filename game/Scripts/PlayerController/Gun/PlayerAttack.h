// The stick attack. Until the swing is built it holds the swing gate the game shares.
#pragma once

#include "engine/core/Registry.h"

class PlayerAttack : public hf::Component {
    HF_COMPONENT(PlayerAttack)
public:
    static void Describe(hf::TypeBuilder<PlayerAttack>&) {}

    // A stick swing may start.
    static inline bool CanAttack = true;
};
