// The one list of the engine's own component types that scene files may name.
#include "engine/EngineTypes.h"

#include "engine/core/Registry.h"
// -- engine piece headers --

namespace hf {

void RegisterEngineTypes(Registry& r) {
    (void)r;
    // -- engine piece types --
}

}  // namespace hf
