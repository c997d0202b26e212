// The one table that names every component type of the game for scene files, and the game's
// class-wide values for the dump.
#include "register.h"

#include "engine/EngineTypes.h"
#include "engine/core/Registry.h"

namespace game {

void RegisterAll(hf::Registry& r) {
    static bool done = false;
    if (done) return;
    done = true;
    hf::RegisterEngineTypes(r);
}

}  // namespace game
