// Quitting and web addresses from scene hooks.
#include "engine/ui/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace hf {

// Passes two scene-hook operations, quitting and opening a web address, straight on to the engine
// once Describe has registered them by name; the component keeps no state itself.
HF_DEFINE_COMPONENT(Application, Component)

void Application::Describe(TypeBuilder<Application>& t) {
    t.HF_OP(Quit)
        .Doc("ends the game at the end of the frame")
        .HF_OP(OpenURL)
        .Doc("opens a web address in the player's browser (http and https only)");
}

void Application::Quit() {
    engine().Quit();
}

void Application::OpenURL(const std::string& address) {
    engine().OpenURL(address);
}

}  // namespace hf
