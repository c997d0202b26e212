// Navigation links declared in scene files.
#include "engine/nav/NavLink.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace hf {

// Keeps a link's end points as plain fields and turns them into world positions on each call, so
// object-space points follow the object's current transform. The crossing itself is run elsewhere,
// by NavWorld.
HF_DEFINE_COMPONENT(NavLink, ::hf::Component)

void NavLink::Describe(TypeBuilder<NavLink>& t) {
    t.HF_FIELD(start).Doc("first end point, in the object's space unless worldSpace");
    t.HF_FIELD(end).Doc("second end point, in the object's space unless worldSpace");
    t.HF_FIELD(worldSpace).Doc("the end points are world positions");
    t.HF_FIELD(bidirectional).Doc("agents may also cross from end to start");
    t.HF_FIELD(width, {0, 100})
        .Doc("width of the crossing, metres; 0 uses the bake's agent radius");
}

Vec3 NavLink::worldStart() const {
    return worldSpace ? start : transform().TransformPoint(start);
}

Vec3 NavLink::worldEnd() const {
    return worldSpace ? end : transform().TransformPoint(end);
}

// Called only for its side effect: asking the scene for the system, with the result dropped.
void NavLink::EngineAttach() {
    scene().System<NavWorld>();
}

}  // namespace hf
