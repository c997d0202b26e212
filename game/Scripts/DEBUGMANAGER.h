// The debug overlay. Until its keys are built it holds the two text displays the game shares.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Text;
}

class DEBUGMANAGER : public hf::Component {
    HF_COMPONENT(DEBUGMANAGER)
public:
    static void Describe(hf::TypeBuilder<DEBUGMANAGER>& t);

    // The overlay's two text displays.
    static hf::Ref<hf::Text> t;
    static hf::Ref<hf::Text> t2;
};
