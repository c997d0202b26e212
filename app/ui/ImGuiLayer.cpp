#include "app/ui/ImGuiLayer.h"

namespace hf {

struct ImGuiLayer::State {};

ImGuiLayer::ImGuiLayer() = default;
ImGuiLayer::~ImGuiLayer() = default;

bool ImGuiLayer::Init(const std::string&, float, std::string&) {
    state_ = std::make_unique<State>();
    return true;
}
void ImGuiLayer::Shutdown() { state_.reset(); }
void ImGuiLayer::SetDpScale(float) {}
void ImGuiLayer::HandleEvent(const SDL_Event&) {}
bool ImGuiLayer::WantsPointer() const { return false; }
void ImGuiLayer::BeginFrame(int, int, float) {}
void ImGuiLayer::DrawWidgets(Engine&) {}
ImDrawList* ImGuiLayer::Overlay() { return nullptr; }
void ImGuiLayer::EndFrame() {}

}  // namespace hf
