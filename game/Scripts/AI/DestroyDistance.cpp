// Despawning far from the player.
#include "Scripts/AI/DestroyDistance.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

using namespace hf;

HF_DEFINE_COMPONENT(DestroyDistance, Component)

void DestroyDistance::Describe(TypeBuilder<DestroyDistance>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(destroyDistance);
    t.HF_FIELD(player).Doc("the player; the object goes when it is too far from it");
}

void DestroyDistance::OnFrame() {
    player = scene().FindWithTag("Player");
    // Without a player nobody is too far: nothing is removed.
    const GameObject* p = player.get();
    if (!p) return;
    // Exactly at the distance stays.
    if (glm::distance(transform().position(), p->transform().position()) > destroyDistance)
        scene().Remove(gameObject());
}
