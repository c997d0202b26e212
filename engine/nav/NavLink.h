// A navigation link: a connection agents may take between two points the mesh does not join
// (a gap to jump, a ledge to drop from, a ladder), baked into the mesh.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace hf {

class NavLink : public Component {
    HF_COMPONENT(NavLink)
public:
    static void Describe(TypeBuilder<NavLink>& t);

    // End points, in the object's own space unless worldSpace is set.
    Vec3 start{0, 0, 0};
    Vec3 end{0, 0, 1};
    bool worldSpace = false;
    // Agents may cross from end to start as well.
    bool bidirectional = true;
    // How far from each end point (metres) the link still meets the mesh; at least the
    // agent radius of the bake.
    float width = 0;

    Vec3 worldStart() const;
    Vec3 worldEnd() const;

    // The scene's navigation world must exist for the bake to run at load.
    void EngineAttach() override;
};

}  // namespace hf
