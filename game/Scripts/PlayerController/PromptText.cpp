// What the interaction prompt says for one usable object.
#include "Scripts/PlayerController/PromptText.h"

#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(PromptText, Component)

void PromptText::Describe(TypeBuilder<PromptText>& t) {
    t.HF_FIELD(text).Doc("what the prompt says while the player looks at this object");
}
