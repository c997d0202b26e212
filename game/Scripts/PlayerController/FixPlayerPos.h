// The position guard: holds its object at one of two offsets from its parent, by crouching.
#pragma once

#include "engine/core/Component.h"

class FixPlayerPos : public hf::Component {
    HF_COMPONENT(FixPlayerPos)
public:
    static void Describe(hf::TypeBuilder<FixPlayerPos>&) {}
    void OnFrame() override;
};
