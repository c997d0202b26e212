// Makes every component type, the engine's and the game's, known to scene files.
#pragma once

namespace hf {
class Registry;
}

namespace game {
// Registers every type and every class-wide value once; later calls do nothing.
void RegisterAll(hf::Registry& registry);
}  // namespace game
