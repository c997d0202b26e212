// The debug overlay, a development aid on a user-interface object whose first two children
// carry text widgets: it publishes those two widgets for any code to write debug text to, the
// J key freezes the player and the K key releases it, and DebugMessage writes to the game's log.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {
class Text;
}

class DEBUGMANAGER : public hf::Component {
    HF_COMPONENT(DEBUGMANAGER)
public:
    static void Describe(hf::TypeBuilder<DEBUGMANAGER>& t);

    // The overlay's two text displays: the text widgets of the first and second child. They
    // point at the last scene's overlay until a new one starts.
    static hf::Ref<hf::Text> t;
    static hf::Ref<hf::Text> t2;

    void OnStart() override;
    void OnFrame() override;
    // The two texts it writes, on its first and second child.
    void Check(hf::CheckReport& report) const override;

    // Writes `message` to the game's own log, as it is.
    void DebugMessage(std::string message);
};
