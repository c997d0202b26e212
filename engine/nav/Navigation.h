// What a component asks of a scene's navigation mesh. Agents (NavAgent.h) walk it; the mesh,
// the crowd and their bookkeeping stay inside engine/nav.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace hf {

class Scene;

namespace Navigation {
// The mesh point nearest `around` within `radius`, placed on the ground; false when there is
// none (no mesh, nothing that close).
bool SamplePosition(Scene& scene, Vec3 around, float radius, Vec3& found);
// The box that holds the whole mesh (lowest and highest corner); false when there is no mesh.
bool Bounds(Scene& scene, Vec3& lo, Vec3& hi);
// A random point reachable from the mesh near `center`, within about `radius`; false when
// there is no mesh there.
bool RandomPointAround(Scene& scene, Vec3 center, float radius, Vec3& found);
// The shortest way over the mesh from `from` to `to` as the corners to walk through, pulled
// tight: it starts at the mesh point nearest `from` and ends at the one nearest `to` (or, when
// `to` cannot be reached, at the nearest reachable point). False, with `points` empty, when
// there is no mesh or either end is not near it.
bool FindPath(Scene& scene, Vec3 from, Vec3 to, std::vector<Vec3>& points);
}  // namespace Navigation

}  // namespace hf
