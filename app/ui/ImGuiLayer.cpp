// The headless ImGui frame plus its GL drawing.
#include "app/ui/ImGuiLayer.h"

#include <imgui.h>

#include "app/ui/ImGuiGl.h"
#include "app/ui/UiContext.h"

namespace hf {

struct ImGuiLayer::State {
    State(const std::string& contentDir, float dpScale) : ui(contentDir, dpScale) {}
    UiContext ui;
    ImGuiGl gl;
    int uploadedFonts = -1;
};

ImGuiLayer::ImGuiLayer() = default;
ImGuiLayer::~ImGuiLayer() = default;

bool ImGuiLayer::Init(const std::string& contentDir, float dpScale, std::string& error) {
    state_.reset();
    auto state = std::make_unique<State>(contentDir, dpScale);
    if (!state->gl.Init(error)) return false;
    ImGui::GetIO().BackendRendererName = "hushfall-gl3";
    state_ = std::move(state);
    return true;
}

void ImGuiLayer::Shutdown() {
    if (state_) state_->gl.Shutdown();
    state_.reset();
}

void ImGuiLayer::SetDpScale(float dpScale) {
    if (state_) state_->ui.SetDpScale(dpScale);
}

void ImGuiLayer::HandleEvent(const SDL_Event& event) {
    if (state_) state_->ui.HandleEvent(event);
}

bool ImGuiLayer::WantsPointer() const {
    return state_ && state_->ui.WantsPointer();
}

void ImGuiLayer::BeginFrame(int width, int height, float dt) {
    if (!state_) return;
    state_->ui.EndFrame();  // a frame left open is closed, undrawn
    // A changed dp scale rebuilds the atlas: its pixels go to the GPU again, before the frame
    // takes the texture's id.
    state_->ui.PrepareFonts();
    if (state_->uploadedFonts != state_->ui.fontGeneration()) {
        state_->gl.UploadFonts(state_->ui.fonts());
        state_->uploadedFonts = state_->ui.fontGeneration();
    }
    state_->ui.BeginFrame(width, height, dt);
}

void ImGuiLayer::DrawWidgets(Engine& engine) {
    if (state_) state_->ui.DrawWidgets(engine);
}

ImDrawList* ImGuiLayer::Overlay() {
    return state_ ? state_->ui.Overlay() : nullptr;
}

void ImGuiLayer::DrawPausedSign(bool touchScreen) {
    if (state_) state_->ui.DrawPausedSign(touchScreen);
}

void ImGuiLayer::EndFrame() {
    if (!state_) return;
    if (const ImDrawData* data = state_->ui.EndFrame()) state_->gl.Render(*data);
}

}  // namespace hf
