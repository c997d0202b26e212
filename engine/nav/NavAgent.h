// A navigation agent: walks its object over the scene's navigation mesh toward a destination,
// steering around other agents, and turns it to face where it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace hf {

class NavWorld;

class NavAgent : public Component {
    HF_COMPONENT(NavAgent)
public:
    static void Describe(TypeBuilder<NavAgent>& t);

    float speed = 3.5f;          // metres per second at full pace
    float angularSpeed = 120;    // degrees per second the object turns toward its motion
    float acceleration = 8;      // metres per second squared
    float stoppingDistance = 0;  // arrive this far from the destination
    float radius = 0.4f;         // kept clear of other agents
    float height = 2;
    // Where the agent is going; assigning it (or SetDestination) sends the agent there.
    Vec3 destination{0, 0, 0};
    // A stopped agent holds its place and keeps its destination for when it resumes.
    bool isStopped = false;

    // Heads for the mesh point nearest `target`. False when no mesh point is near it (or the
    // agent is not on a mesh); an agent waiting for its scene's first bake accepts it.
    bool SetDestination(Vec3 target);
    void ResetPath();
    // Moves the agent at once to the mesh point nearest `position`, keeping its destination.
    bool Warp(Vec3 position);

    bool isOnNavMesh() const;
    // True while the agent crosses a navigation link.
    bool isOnOffMeshLink() const;
    bool hasPath() const;
    bool pathPending() const;
    // Along the path to the destination; 0 with no path.
    float remainingDistance() const;
    Vec3 velocity() const;

    void EngineAttach() override;
    void EngineDetach() override;
    void EngineActiveChanged() override;

private:
    friend class NavWorld;
    void moveTo(GameObject* target);

    NavWorld* world_ = nullptr;
    int crowdIndex_ = -1;
    bool wantsPath_ = false;  // a destination is set and not reached or reset
    bool requested_ = false;  // the crowd holds this agent's current move request
    Vec3 lastDestination_{0, 0, 0};
    bool lastStopped_ = false;
    float lastSpeed_ = -1, lastAcceleration_ = -1, lastRadius_ = -1, lastHeight_ = -1;
    Vec3 lastWritten_{0, 0, 0};
    bool warnedOffMesh_ = false;
    bool placeFailed_ = false;  // not near the mesh: no retry until moved or re-activated
    // Crossing a link: the points still to pass, and the velocity of the crossing.
    bool onLink_ = false;
    std::vector<Vec3> linkPath_;
    std::size_t linkNext_ = 0;
    Vec3 linkPos_{0, 0, 0};
    Vec3 linkVelocity_{0, 0, 0};
};

}  // namespace hf
