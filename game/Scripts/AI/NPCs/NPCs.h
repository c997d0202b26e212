// A wandering character: roams to random places on the navigation mesh, walks toward the
// player while its eye sees the player, and drives its "Walk" and "See" animation flags.
#pragma once

#include "engine/core/Component.h"
#include "engine/nav/NavAgent.h"

namespace hf {
class Animator;
}  // namespace hf
class FieldOfView;

class NPCs : public hf::Component {
    HF_COMPONENT(NPCs)
public:
    static void Describe(hf::TypeBuilder<NPCs>& t);

    hf::Ref<hf::Animator> NPCAnimator;
    hf::Ref<hf::GameObject> playerTransform;  // replaced by the player's object at start
    bool See = false;

    // Farther than this from the player (metres) the character walks with no avoidance and a
    // short neighbour range (FollowDetail).
    static constexpr float kDetailDistance = 15;
    static constexpr float kFarNeighbourRange = 1.2f;
    // The least half-width of the square a roaming point is drawn from around the character;
    // otherwise it is the way the character walks between two roaming steps.
    static constexpr float kRoamingReach = 2;

    void OnStart() override;
    void OnFrame() override;

private:
    hf::Sequence MoveToRandomLocation();
    bool GetRandomPosition(hf::Vec3& position);
    void Walking();
    void FollowDetail();
    static FieldOfView* FindFieldOfViewInChild(const hf::GameObject& root);

    hf::Ref<hf::NavAgent> agent;
    hf::Ref<FieldOfView> fieldOfView;
    hf::Vec3 previousPosition{0, 0, 0};
    // Walking far from the player, and the avoidance it had near the player to take back.
    bool walksFar = false;
    hf::AvoidanceQuality nearQuality = hf::AvoidanceQuality::Medium;
    float nearNeighbourRange = 0;
};
