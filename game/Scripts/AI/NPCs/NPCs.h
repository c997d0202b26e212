// A wandering character: roams to random places on the navigation mesh, walks toward the
// player while its eye sees the player, and drives its "Walk" and "See" animation flags.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Animator;
class NavAgent;
}  // namespace hf
class FieldOfView;

class NPCs : public hf::Component {
    HF_COMPONENT(NPCs)
public:
    static void Describe(hf::TypeBuilder<NPCs>& t);

    hf::Ref<hf::Animator> NPCAnimator;
    hf::Ref<hf::GameObject> playerTransform;  // replaced by the player's object at start
    bool See = false;

    void OnStart() override;
    void OnFrame() override;

private:
    hf::Sequence MoveToRandomLocation();
    bool GetRandomPosition(hf::Vec3& position);
    void Walking();
    static FieldOfView* FindFieldOfViewInChild(const hf::GameObject& root);

    hf::Ref<hf::NavAgent> agent;
    hf::Ref<FieldOfView> fieldOfView;
    hf::Vec3 previousPosition{0, 0, 0};
};
