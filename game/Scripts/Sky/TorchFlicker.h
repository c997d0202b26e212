// The torch falters when the player is uneasy: while the stamina bar is low or an enemy is
// near, the player's torch dims in an uneven stutter, the deeper the emptier the bar or the
// closer the enemy. It writes the torch Light's `flicker` every frame (0 when calm); the
// stutter follows game time, so it holds still while the game is paused.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hf {
class Light;
}

class TorchFlicker : public hf::Component {
    HF_COMPONENT(TorchFlicker)
public:
    static void Describe(hf::TypeBuilder<TorchFlicker>& t);

    // The light that flickers; empty: the scene's shadow-casting spot light (the player's torch).
    hf::Ref<hf::Light> Torch;
    // The stamina bar below this share of its range starts the flicker (the run manager's bar).
    float LowStamina = 0.3f;
    // An enemy (an AIController's object) nearer the torch than this, in metres, starts it.
    float EnemyDistance = 10;
    // The deepest share of the light a stutter takes, when the bar is empty or an enemy is at
    // the torch.
    float Depth = 0.7f;

    // How uneasy the player is now: 0 calm, 1 with an empty bar or an enemy at the torch.
    float unease = 0;

    void OnFrame() override;
};
