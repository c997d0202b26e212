// A navigation agent: walks its object over the scene's navigation mesh toward a destination,
// steering around other agents, and turns it to face where it goes.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"

namespace hf {

// How carefully an agent looks for a way around the others: none only keeps its distance
// (agents may brush through each other), the rest sample ever more candidate velocities.
enum class AvoidanceQuality : int { None = 0, Low = 1, Medium = 2, Good = 3, High = 4 };

template <>
struct EnumNames<AvoidanceQuality> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<AvoidanceQuality, const char*>>& names();
};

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
    AvoidanceQuality avoidanceQuality = AvoidanceQuality::Medium;
    // 0 (most important) to 99: of two agents in each other's way, the less important one
    // steers aside more.
    int avoidancePriority = 50;
    // How far around it the agent looks for others to steer around and keep apart from,
    // metres; 0 is twelve times its radius.
    float neighbourRange = 0;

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
    void moveTo(GameObject* target);
};

}  // namespace hf
