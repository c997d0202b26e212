// Colliders: the shapes physics, ray casts, trigger volumes and the navigation bake see.
// (Interface sketch; the physics module owns and may extend this file.)
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace hf {

class Collider : public Component {
    HF_COMPONENT(Collider)
public:
    static void Describe(TypeBuilder<Collider>& t);

    bool isTrigger = false;
    // A collider without a rigid body (and not the character capsule) never moves: the world
    // does not update its bounds every step, and the navigation bake uses it.
    bool isStatic() const;

    // The shape in world space as triangles (appends to the lists), for the navigation bake.
    virtual void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
};

}  // namespace hf
