// What the interaction prompt says while the player looks at this object ("Take the key").
#pragma once

#include <string>

#include "engine/core/Component.h"

class PromptText : public hf::Component {
    HF_COMPONENT(PromptText)
public:
    static void Describe(hf::TypeBuilder<PromptText>& t);

    std::string text;
};
