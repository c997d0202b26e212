// Removes its object when it is too far from the player. Holds the despawn distance the game
// shares (the spawner and cutscenes set it).
#pragma once

#include "engine/core/Component.h"

class DestroyDistance : public hf::Component {
    HF_COMPONENT(DestroyDistance)
public:
    static void Describe(hf::TypeBuilder<DestroyDistance>& t);

    // Distance from the player beyond which a despawning object removes itself.
    static inline float destroyDistance = 150;

    hf::Ref<hf::GameObject> player;  // found again every frame

    void OnFrame() override;
};
