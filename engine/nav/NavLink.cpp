// Navigation links declared in scene files.
#include "engine/nav/NavLink.h"

#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace hf {

HF_DEFINE_COMPONENT(NavLink, ::hf::Component)

void NavLink::Describe(TypeBuilder<NavLink>& t) {
    t.Field("start", &NavLink::start);
    t.Field("end", &NavLink::end);
    t.Field("worldSpace", &NavLink::worldSpace);
    t.Field("bidirectional", &NavLink::bidirectional);
    t.Field("width", &NavLink::width, {0, 100});
}

Vec3 NavLink::worldStart() const {
    return worldSpace ? start : transform().TransformPoint(start);
}

Vec3 NavLink::worldEnd() const {
    return worldSpace ? end : transform().TransformPoint(end);
}

void NavLink::EngineAttach() {
    scene().System<NavWorld>();
}

}  // namespace hf
