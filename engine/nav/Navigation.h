// What a component asks of a scene's navigation mesh. Agents (NavAgent.h) walk it; the mesh,
// the crowd and their bookkeeping stay inside engine/nav.
#pragma once

#include "engine/core/Math.h"

namespace hf {

class Scene;

namespace Navigation {
// The mesh point nearest `around` within `radius`, placed on the ground; false when there is
// none (no mesh, nothing that close).
bool SamplePosition(Scene& scene, Vec3 around, float radius, Vec3& found);
// A random point reachable from the mesh near `center`, within about `radius`; false when
// there is no mesh there.
bool RandomPointAround(Scene& scene, Vec3 center, float radius, Vec3& found);
}  // namespace Navigation

}  // namespace hf
