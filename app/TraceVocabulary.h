// What the game's trace can say: every event the engine and the game write, and the fields
// whose values come from a fixed list. docs/trace-format.md documents the same events.
#pragma once

#include "engine/input/ScriptedInput.h"

namespace hf {
class Registry;
}

namespace hf::app {

// The state names come from the registry's descriptions of the types that write them, so a
// renamed state cannot leave this list behind.
TraceVocabulary GameTraceVocabulary(const Registry& registry);

}  // namespace hf::app
