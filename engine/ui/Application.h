// The application's own operations for scene hooks: quitting and opening a web address (the
// main menu's buttons bind them).
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {

class Application : public Component {
    HF_COMPONENT(Application)
public:
    static void Describe(TypeBuilder<Application>& t);

    void Quit();
    // Opens the address in the player's browser; no shell, http and https only.
    void OpenURL(const std::string& address);
};

}  // namespace hf
