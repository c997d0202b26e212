// The patrolling enemy's brain: walks between patrol points and performs at each, stops when it
// notices the player, chases and strikes, searches where the player went, then patrols again.
// While it chases it tells the game through PlayerController::playerState.
#pragma once

#include <string>
#include <vector>

#include "Scripts/CustomEnums.h"
#include "engine/core/Component.h"

namespace hf {
class Animator;
class NavAgent;
}  // namespace hf

class FieldOfView;
class PatrolPoint;

class AIController : public hf::Component {
    HF_COMPONENT(AIController)
public:
    static void Describe(hf::TypeBuilder<AIController>& t);

    // Fields in the order scene files and the dump list them.
    AIStates states = AIStates::Nothing;  // read by the ambient music
    std::string PatrolPointsTag;
    float AttackRange = 0;
    hf::Ref<hf::GameObject> TargetPlayer;  // found on creation
    hf::Ref<FieldOfView> fieldOfView;      // found on creation among the descendants
    // The draw bag: points not yet drawn in this round (starts with any stored in the scene).
    std::vector<hf::Ref<PatrolPoint>> patrolPoints;
    // Every point of this enemy; refills the bag when it runs empty.
    std::vector<hf::Ref<PatrolPoint>> patrolPointsTemp;
    hf::Ref<PatrolPoint> ChosenPatrolPoint;
    hf::Ref<hf::NavAgent> navMeshAgent;
    hf::Ref<hf::Animator> anim;
    float PatrolSpeed = 5;
    float ChaseSpeed = 10;
    float SeenAnimationLenght = 0;    // seconds standing still after noticing the player
    float AttackAnimationLenght = 0;  // seconds standing still after a strike
    hf::Vec3 LastPlayerPos{0, 0, 0};  // where the search goes; only x and z count on arrival
    // Voice clips, played once on the sound source of the enemy's own object: as it notices
    // the player, and as it sets off after them. "" for none.
    std::string NoticeSound;
    std::string ChaseSound;

    void OnCreate() override;
    // Its patrol points, and the states it and its points play on its animator.
    void Check(hf::CheckReport& report) const override;
    void OnStart() override;
    void OnFrame() override;

    // The first eye below `parent` in depth-first pre-order (inactive ones too); the parent's
    // own components are not looked at.
    static FieldOfView* FindFieldOfViewInChild(const hf::GameObject& parent);

private:
    // Warns when AttackRange is beyond what the attack volume among the descendants reaches.
    void CheckAttackReach();
    void setState(AIStates next);
    void Patrol();
    void DoSomething();
    void SeenTarget();
    void ChasingPlayer();
    void Attack();
    void LookingLastPlayerPosition();

    hf::Sequence RotateToMatchAndPlayAnimation(hf::Ref<hf::GameObject> objectToRotate,
                                               hf::Ref<hf::GameObject> target);
    hf::Sequence FinishDoingSomethingAfter(float seconds);
    hf::Sequence SeenTimer();
    hf::Sequence AttackTimer();
    hf::Sequence GoToAfterChase();

    bool seen() const;
    void say(const std::string& clipName);

    // Whether this enemy holds ChosenPatrolPoint: set by its claim, cleared when a stop timer
    // lets go. The point's own flag cannot tell, since every enemy that uses the point
    // shares it.
    bool holdsChosenPoint_ = false;
};
