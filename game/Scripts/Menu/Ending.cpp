// The end of the game.
#include "Scripts/Menu/Ending.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

using namespace hf;

// Offers a single operation that asks the engine for the credits scene directly, with no fade
// first.
HF_DEFINE_COMPONENT(Ending, Component)

void Ending::Describe(TypeBuilder<Ending>& t) {
    t.HF_OP(EndGame).Doc("loads the credits");
}

void Ending::EndGame() {
    engine().LoadScene("Credits");
}
