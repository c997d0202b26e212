// Quitting and web addresses from scene hooks.
#include "engine/ui/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace hf {

HF_DEFINE_COMPONENT(Application, Component)

void Application::Describe(TypeBuilder<Application>& t) {
    t.HF_OP(Quit).HF_OP(OpenURL);
}

void Application::Quit() {
    engine().Quit();
}

void Application::OpenURL(const std::string& address) {
    engine().OpenURL(address);
}

}  // namespace hf
