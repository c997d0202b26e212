// The engine's own component types (colliders, agents, sources, widgets...) for scene files.
#pragma once

namespace hf {
class Registry;
void RegisterEngineTypes(Registry& registry);
}  // namespace hf
